"""purseworth-tool undo as a user runs it: killed at any moment (SIGKILL, at
random moments from a fixed seed), it leaves the entry file as before the
undo or as after it, and the history with the undo's step whole or without
it, cleaned of what the kill left by the next command; two undos started at
once are made one after the other."""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

from terminal import HISTORY, check, run, settings, write_file, write_year

BINARY = os.path.abspath(sys.argv[1])
TOOL = os.path.join(os.path.dirname(BINARY), "purseworth-tool")
COUNT = 200000
random.seed(20261222)


def tool(folder, *args):
    return subprocess.run([TOOL] + list(args), cwd=folder, capture_output=True, text=True)


def read(folder, name="2026PWL.DAT"):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def steps(folder):
    """The step numbers the history's folder holds records of, and every name in it."""
    names = sorted(os.listdir(os.path.join(folder, HISTORY)))
    return sorted(int(n.split(".")[0]) for n in names if n.endswith(".step")), names


def make_template():
    """A year of COUNT entries and a statement imported into it: step 1."""
    folder = tempfile.mkdtemp(prefix="pwhistory.")
    rng = random.Random(1)
    entries = [("%02d-%02d-26" % (12 - i * 12 // COUNT, rng.randint(1, 28)), "AB", rng.randint(-5000, 5000),
                "entry %d" % i) for i in range(COUNT)]
    write_year(folder, [("AB", "Alpha"), ("MI", "Other")], entries)
    write_file(folder, "PERSONAL.DAT", settings(reminders=(), mode=1))
    with open(os.path.join(folder, "march.csv"), "w") as f:
        for day in range(1, 29):
            f.write("2026-03-%02d,MARKET %d,-%d.25\n" % (day, day, day))
    before = read(folder)
    done = tool(folder, "import", "-y", "2026", "--csv", "march.csv", "--date-column", "1", "--note-column", "2",
                "--amount-column", "3", "--code", "MI")
    check(done.returncode == 0, "the import: %s" % done.stderr)
    return folder, before, read(folder)


def fresh(template, folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(template, folder)  # times kept: the kept files stay known by their length and time


def kills(template, before, imported):
    folder = template + ".kill"
    fresh(template, folder)
    started = time.time()
    tool(folder, "undo")
    longest = (time.time() - started) * 1.5
    outcomes = {}
    for n in range(24):
        what = "undo killed, trial %d" % n
        fresh(template, folder)
        undo = subprocess.Popen([TOOL, "undo"], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0, longest))
        undo.kill()
        undo.wait()
        listed = tool(folder, "history")  # the next command completes or cleans what the kill left
        check(listed.returncode == 0, "%s: history runs: %s" % (what, listed.stderr))
        data = read(folder)
        check(data in (before, imported), "%s: the entry file as before the undo or as after it" % what)
        check(not os.path.exists(os.path.join(folder, "purseworth.intent")), "%s: no intent record left" % what)
        numbers, names = steps(folder)
        check(numbers in ([1], [1, 2]), "%s: the steps %s" % (what, numbers))
        check(all(n.split(".")[0] in [str(k) for k in numbers] or n == "keep" for n in names),
              "%s: nothing in the history but its steps: %s" % (what, names))
        if numbers == [1, 2]:
            check(data == before, "%s: with the undo's step, the files as it left them" % what)
            check("undo of step 1" in listed.stdout, "%s: the step named: %s" % (what, listed.stdout))
        outcome = "undone, in its step" if numbers == [1, 2] else "undone, no step" if data == before else "not undone"
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        # and the history goes on from there
        again = tool(folder, "undo")
        check(again.returncode == 0, "%s: an undo after it: %s" % (what, again.stderr))
        check(read(folder) == (imported if numbers == [1, 2] else before), "%s: the undo after it" % what)
    print("undo killed: %s" % outcomes)
    check(len(outcomes) > 1, "the kills fell before and after the undo's change: %s" % outcomes)
    shutil.rmtree(folder, ignore_errors=True)


def two_at_once(template, before, imported):
    folder = template + ".two"
    for args, ends, names in [(["undo"], imported, ["undo of step 1", "undo of step 2"]),
                              (["undo", "1"], before, ["undo of step 1", "undo of step 1"])]:
        what = "two of %s at once" % " ".join(args)
        fresh(template, folder)
        both = [subprocess.Popen([TOOL] + args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for _ in range(2)]
        for p in both:
            out, err = p.communicate()
            check(p.returncode == 0, "%s: each is made: %s" % (what, err))
        check(read(folder) == ends, "%s: the files as after one and then the other" % what)
        numbers, _ = steps(folder)
        check(numbers == [1, 2, 3], "%s: two steps more: %s" % (what, numbers))
        listed = tool(folder, "history").stdout
        check(all(name in listed for name in names), "%s: %s" % (what, listed))
    shutil.rmtree(folder, ignore_errors=True)


TEMPLATE, BEFORE, IMPORTED = make_template()


def test_an_undo_killed_at_any_moment():
    check(BEFORE != IMPORTED, "the import added its rows")
    kills(TEMPLATE, BEFORE, IMPORTED)


def test_two_undos_at_once():
    two_at_once(TEMPLATE, BEFORE, IMPORTED)


run(test_an_undo_killed_at_any_moment, test_two_undos_at_once)
