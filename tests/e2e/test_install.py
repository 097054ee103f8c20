"""make run, make install and make uninstall as users and packagers run them:
from a checkout whose path holds a blank, a quote and a dollar sign, into a
prefix and ledger folders named so too. The installed manual pages, read with
man -l, name the shipped files under the prefix they were installed for and
warn of nothing; the uninstall of one DESTDIR leaves another install whole."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from terminal import Terminal, check, folder_files, run

BINARY = os.path.abspath(sys.argv[1])
BUILD = os.path.dirname(BINARY)
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# what every path of these tests holds
ODD = "pw x'$y"
PROGRAM_FILES = ["bin/purseworth", "bin/purseworth-tool", "share/man/man1/purseworth.1",
                 "share/man/man1/purseworth-tool.1"] + \
                ["share/purseworth/" + f for f in ("pwl.man", "aboutpwl.txt", "template.mcr", "standard.mcr")]


def odd_folder(name):
    """A new folder `name` in a folder named ODD."""
    folder = os.path.join(tempfile.mkdtemp(), ODD, name)
    os.makedirs(folder)
    return folder


def make(*args, cwd=SOURCE, build=os.path.relpath(BUILD, SOURCE)):
    """make with the arguments (a $ written as make wants it) and this build,
    named as from the checkout (make takes a blank in it for two targets),
    installing no package, apart from any make that runs the tests."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    args = (["BUILD=" + build] if build else []) + list(args)
    return subprocess.run(["make", "-s", "RUN_PACKAGES=", "TEST_PACKAGES="] + [a.replace("$", "$$") for a in args],
                          cwd=cwd, env=env, capture_output=True, text=True, timeout=240)


def version():
    return re.search(r"project\(purseworth VERSION (\S+)", open(os.path.join(SOURCE, "CMakeLists.txt")).read())[1]


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, files in os.walk(folder) for n in files)


def test_make_run_from_a_checkout_with_an_odd_name():
    checkout = odd_folder("checkout")
    shutil.copy(os.path.join(SOURCE, "Makefile"), checkout)
    shutil.copytree(os.path.join(SOURCE, "share"), os.path.join(checkout, "share"))
    os.symlink(BUILD, os.path.join(checkout, "build"))  # the build in the checkout, as make builds it
    done = make("run", "ARGS=--version", cwd=checkout, build=None)
    check(done.returncode == 0 and done.stdout.endswith("purseworth %s\n" % version()),
          "make run in %r: %r %r" % (checkout, done.stdout, done.stderr))
    ledger = os.path.join(checkout, "ledger-data")
    made = [re.sub(r"^\d{4}", "YYYY", n) for n in folder_files(ledger)] if os.path.isdir(ledger) else None
    check(made == ["YYYYCATS.DAT", "YYYYPWL.DAT", "aboutpwl.txt", "pwl.man", "standard.mcr", "template.mcr"],
          "make run made its ledger folder, this year's: %r" % made)


def test_make_install_into_a_prefix_with_an_odd_name():
    prefix = odd_folder("prefix")
    done = make("install", "PREFIX=" + prefix)
    try:
        check(done.returncode == 0, "make install: %s" % done.stderr)
        installed_as_it_should(prefix)
    finally:
        done = make("uninstall", "PREFIX=" + prefix)  # however the checks went: the build keeps no manifest of it
    check(done.returncode == 0, "make uninstall: %s" % done.stderr)
    left = [os.path.join(d, n) for d, folders, files in os.walk(prefix) for n in folders + files]
    check(left == [], "make uninstall leaves the prefix as it was: %r" % left)


def installed_as_it_should(prefix):
    """The files of an install, its manual pages, and both programs run from there."""
    check(files_below(prefix) == sorted(PROGRAM_FILES), "installed: %r" % files_below(prefix))
    check(os.access(os.path.join(prefix, "bin/purseworth-tool"), os.X_OK), "the tool can be run")
    shipped = os.path.join(prefix, "share/purseworth")
    for page, heading in [("purseworth", "STARTING A LEDGER FOLDER"), ("purseworth-tool", "EXIT STATUS")]:
        path = os.path.join(prefix, "share/man/man1", page + ".1")
        check(re.match(r'\.TH \S+ 1 "\d{4}-\d\d-\d\d" ', open(path).read()),
              "%s.1 is dated YYYY-MM-DD: %r" % (page, open(path).readline()))
        shown = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True, timeout=60,
                               env=dict(os.environ, MANWIDTH="80", LC_ALL="C", MANPAGER="cat", PAGER="cat"))
        check(shown.returncode == 0 and shown.stderr == "", "man -l %s: %s" % (page, shown.stderr))
        check(shown.stdout.lstrip().startswith(page.upper() + "(1)") and heading in shown.stdout,
              "man -l %s shows the page: %r" % (page, shown.stdout[:200]))
        check(shown.stdout.rstrip().split("\n")[-1].startswith("%s %s" % (page, version())),
              "man -l %s: the programs' version at its foot: %r" % (page, shown.stdout[-80:]))
        check(page != "purseworth" or "cp %s/standard.mcr .\n" % shipped in shown.stdout,
              "purseworth(1) names the shipped files where they are installed:\n%s" % shown.stdout)
    tool = os.path.join(prefix, "bin/purseworth-tool")
    help_text = subprocess.run([tool, "--help"], capture_output=True, text=True, timeout=60)
    check(help_text.returncode == 0 and "export" in help_text.stdout, "the installed tool runs")
    # the installed tool makes a ledger folder with the installed files
    ledger = odd_folder("ledger")
    made = subprocess.run([tool, "init", ledger], capture_output=True, text=True, timeout=60)
    check(made.returncode == 0 and "pwl.man: copied from %s/pwl.man" % shipped in made.stdout,
          "init from the installed files: %r %r" % (made.stdout, made.stderr))
    # in an empty ledger folder the installed program shows the installed manual
    t = Terminal(os.path.join(prefix, "bin/purseworth"), folder=odd_folder("empty"))
    try:
        t.past_reminders()
        t.press("F1", until="Navigation", row=3)
        t.press("m", until="Purseworth 1.2(E) - User's Manual", row=1)
        t.press("Escape", until="Navigation", row=3)
        t.keys("Escape")
        t.quit()
        check(folder_files(t.folder) == ["2026CATS.DAT", "2026PWL.DAT", "PERSONAL.DAT"],
              "the ledger folder holds only its own files: %r" % sorted(os.listdir(t.folder)))
    finally:
        t.close()


def test_make_uninstall_of_one_destdir_leaves_another():
    stages = [odd_folder("stage a"), odd_folder("stage b")]
    try:
        for stage in stages:
            done = make("install", "DESTDIR=" + stage, "PREFIX=/opt/" + ODD)
            check(done.returncode == 0, "make install DESTDIR=%s: %s" % (stage, done.stderr))
        installed = sorted(os.path.join("opt", ODD, f) for f in PROGRAM_FILES)
        done = make("uninstall", "DESTDIR=" + stages[0], "PREFIX=/opt/" + ODD)
        check(done.returncode == 0, "make uninstall DESTDIR=%s: %s" % (stages[0], done.stderr))
        check(os.listdir(stages[0]) == [], "the first stage is as before: %r" % os.listdir(stages[0]))
        check(files_below(stages[1]) == installed, "the other stays whole: %r" % files_below(stages[1]))
        done = make("uninstall", "DESTDIR=" + stages[0], "PREFIX=/opt/" + ODD)
        check(done.returncode != 0 and "nothing was installed" in done.stderr, "a second uninstall: %r" % done.stderr)
        done = make("uninstall", "DESTDIR=" + stages[1], "PREFIX=/opt/" + ODD)
        check(done.returncode == 0 and os.listdir(stages[1]) == [], "the other uninstalled: %r" % done.stderr)
    finally:
        for stage in stages:  # however the checks went: the build keeps no manifest of them
            make("uninstall", "DESTDIR=" + stage, "PREFIX=/opt/" + ODD)


run(test_make_run_from_a_checkout_with_an_odd_name, test_make_install_into_a_prefix_with_an_odd_name,
    test_make_uninstall_of_one_destdir_leaves_another)
