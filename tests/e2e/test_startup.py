"""The real program in a terminal: start-up, the reminders, the main screen's
glyphs and colours, function keys, a lone ESC, resizing, and the terminal
given back at every way out."""
import os
import re
import shutil
import subprocess
import tempfile

from terminal import Terminal, binary, check, new_folder, read_file, run, settings, write_file, write_year

BINARY = binary()
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def test_first_start_and_main_screen():
    t = Terminal(BINARY)
    try:
        t.wait_for("Don't Forget...", row=4)
        check(t.row(6).startswith("         ║   00-00-0000 your mom's birthday (for example)"), "reminder 1 on row 6")
        check(t.row(17).startswith("         ╚══ Today is: 12-22-2026 "), "today on the reminder box")
        check("No editor specified on command line. Will try: C:\\DOS\\EDIT" in t.row(20), "the editor line")
        check(t.colour(6, 14) == (15, 1), "reminders in the main-screen colours: %r" % (t.colour(6, 14),))
        check(t.colour(18, 11)[0] == 7 and t.row(18)[10] == "░", "the box's shadow")
        t.press("x", until="records for all categories", row=24)
        check(t.row(1).startswith(" <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>EDIT│<TAB>OPTIONS"),
              "the main bar: %r" % t.row(1))
        check(t.row(25) == "███████████████████ Purseworth 1.2(E) ♦ Today is: 12-22-2026████████████████████",
              "the title line: %r" % t.row(25))
        check(t.row(3).startswith("║ ►") and "♦ categories ♦" in t.row(3), "the pointer and the panel heading")
        check(t.row(24).startswith("        0  2026 records for all categories  (Totaling $          0.00)"),
              "the status line: %r" % t.row(24))
        check(t.colour(1, 2) == (4, 7), "the bar red on grey: %r" % (t.colour(1, 2),))
        check(t.colour(3, 3) == (14, 1), "the pointer yellow on blue: %r" % (t.colour(3, 3),))
        check(t.colour(5, 64) == (7, 1), "the category panel: %r" % (t.colour(5, 64),))
        check(t.colour(24, 50) == (14, 1), "the status line's highlight: %r" % (t.colour(24, 50),))
        data = open(os.path.join(t.folder, "PERSONAL.DAT"), "rb").read()
        check(len(data) == 640 and data[630:] == b"12-22-2026", "the settings file stamped with the date")
        check(os.path.getsize(os.path.join(t.folder, "2026PWL.DAT")) == 0, "an empty entry file")

        # function keys as xterm sends them, and Tab
        t.press("Tab", until="<F3>MACROS", row=1)
        t.press("F2", until="<TAB>OPTIONS", row=1)
        t.press("F5", until="<TAB>OPTIONS", row=1)
        # the Linux console's F2 and an rxvt Home are keys too: they only redraw
        t.raw(b"\x1b[[B")
        t.raw(b"\x1b[7~")
        t.wait_for("<TAB>OPTIONS", row=1)
        # a lone ESC
        t.press("Escape", until="Really Quit (Y/n)", row=13)
        t.press("n", until="║ ►", row=3)
        check("Really Quit" not in t.row(13), "n stays on the main screen")

        # too small, then larger: centred
        t.resize(70, 20)
        t.wait_for("needs a terminal of at least 80 x 25")
        t.resize(40, 10)  # the message wrapped within the width, the two sizes readable
        t.wait_for("this one is 40 x 10.")
        check("at least" in t.row(1) and t.row(2).startswith("80 x 25;"), "the message wrapped: %r" % t.text()[:3])
        t.resize(100, 31)
        t.wait_for("Purseworth 1.2(E)", row=28)
        check(t.row(6)[10:13] == "║ ►", "centred in a larger terminal: %r" % t.row(6))
        t.resize(80, 25)
        t.wait_for("Purseworth 1.2(E)", row=25)

        t.press("Escape", until="Really Quit (Y/n)")
        t.keys("y")
        check(t.wait_exit() == 0, "exit status 0")
        check(t.flag("alternate_on") == "0", "the terminal's own screen is back")
        check(t.flag("cursor_flag") == "1", "the cursor is shown again")
    finally:
        t.close()


def test_reminders_of_a_given_editor_and_a_signal():
    t = Terminal(BINARY, args="nano")
    try:
        t.wait_for("Don't Forget...")
        check("No editor specified" not in "\n".join(t.text()), "no editor line when one is given")
        t.press("x", until="records for all categories")
        os.kill(t.program_pid(), 15)
        t.wait_exit()
        check(t.flag("alternate_on") == "0", "SIGTERM gives the terminal back")
        check(t.flag("cursor_flag") == "1", "SIGTERM shows the cursor again")
    finally:
        t.close()


def test_a_folder_that_cannot_be_written():
    if os.geteuid() != 0:
        return  # made as root: the folder is then someone else's
    folder = tempfile.mkdtemp(prefix="pwro.")
    os.chmod(folder, 0o555)
    # the checkout may lie in a folder that other users cannot enter: the program runs from a copy they can reach
    reachable = tempfile.mkdtemp(prefix="pwbin.")
    os.chmod(reachable, 0o755)
    program = shutil.copy(BINARY, reachable)
    t = Terminal(program, folder=folder, wrapper="setpriv --reuid=65534 --regid=65534 --clear-groups")
    try:
        status = t.wait_exit()
        check(status == 1, "exit status 1 for a folder that cannot be written: %d" % status)
        check("Permission denied: PERSONAL.DAT" in t.stderr(), "the error and the file: %r" % t.stderr())
        check(t.flag("alternate_on") == "0", "the terminal is given back after the error")
    finally:
        t.close()
        shutil.rmtree(reachable)


def test_a_data_file_that_cannot_be_written():
    # its bits forbid writing, though its folder would let a rename over it pass
    if os.geteuid() != 0:
        return  # made as root: the files are then given to another user
    reachable = tempfile.mkdtemp(prefix="pwbin.")
    os.chmod(reachable, 0o755)
    program = shutil.copy(BINARY, reachable)
    try:
        # the settings at the sign-in; the entry file at F5, two entries out of date order
        for name, keys in (("PERSONAL.DAT", []), ("2026PWL.DAT", ["F5"])):
            folder = new_folder()
            write_file(folder, "PERSONAL.DAT", settings(reminders=(), mode=1))
            write_year(folder, [("AB", "Alpha")], [("01-01-26", "AB", 1, "older"), ("02-01-26", "AB", 2, "newer")])
            for path in [folder] + [os.path.join(folder, n) for n in os.listdir(folder)]:
                os.chown(path, 65534, 65534)
            os.chmod(os.path.join(folder, name), 0o444)
            before = read_file(folder, name)
            t = Terminal(program, folder=folder, wrapper="setpriv --reuid=65534 --regid=65534 --clear-groups")
            try:
                if keys:
                    t.wait_for("records for all categories", row=24)
                    t.keys(*keys)
                status = t.wait_exit()
                check(status == 1, "%s read-only: exit status 1, not %d" % (name, status))
                check(t.stderr().strip() == "purseworth: Permission denied: " + name,
                      "%s read-only: the error and the file: %r" % (name, t.stderr()))
                check(t.flag("alternate_on") == "0", "%s read-only: the terminal is given back" % name)
                check(read_file(folder, name) == before and os.stat(os.path.join(folder, name)).st_mode & 0o777 == 0o444,
                      "%s read-only: unchanged" % name)
                check(not any(n.endswith(".$$$") for n in os.listdir(folder)), "%s read-only: no scratch file" % name)
            finally:
                t.close()
    finally:
        shutil.rmtree(reachable)


def test_help_and_version_change_nothing():
    version = re.search(r"project\(purseworth VERSION (\S+)", open(os.path.join(SOURCE, "CMakeLists.txt")).read())[1]
    for option, text in (("--help", "Usage: purseworth [EDITOR-COMMAND]"), ("--version", "purseworth " + version)):
        folder = tempfile.mkdtemp(prefix="pwopt.")
        r = subprocess.run([BINARY, option], capture_output=True, text=True, cwd=folder)
        check(r.returncode == 0 and r.stdout.startswith(text + "\n") and r.stderr == "",
              "%s without a terminal: %r %r" % (option, r.stdout[:60], r.stderr))
        if option == "--help":
            check("current folder" in r.stdout and "man purseworth" in r.stdout, "the usage: %r" % r.stdout)
        t = Terminal(BINARY, args=option, folder=folder)
        try:
            status = t.wait_exit()
            check(status == 0 and any(text in row for row in t.text()), "%s on a terminal: status %d" % (option, status))
            check(os.listdir(folder) == [], "%s leaves the folder empty: %r" % (option, os.listdir(folder)))
        finally:
            t.close()


def test_standard_output_not_a_terminal():
    r = subprocess.run([BINARY], capture_output=True, text=True, cwd=tempfile.mkdtemp())
    check(r.returncode == 1 and "not a terminal" in r.stderr and r.stderr.count("\n") == 1,
          "one line of error and status 1: %r" % r.stderr)


def test_standard_input_not_a_terminal():
    # keys from a file or a pipe would act on screens no one sees: the folder stays untouched
    folder = new_folder()
    t = Terminal(BINARY, folder=folder, wrapper="sh -c 'exec \"$0\" \"$@\" </dev/null'")
    try:
        status = t.wait_exit()
        check(status == 1 and t.stderr() == "purseworth: standard input is not a terminal\n",
              "one line of error and status 1: %d %r" % (status, t.stderr()))
        check(os.listdir(folder) == [], "nothing written: %r" % os.listdir(folder))
    finally:
        t.close()


run(test_first_start_and_main_screen, test_reminders_of_a_given_editor_and_a_signal,
    test_a_folder_that_cannot_be_written, test_a_data_file_that_cannot_be_written, test_help_and_version_change_nothing,
    test_standard_output_not_a_terminal, test_standard_input_not_a_terminal)
