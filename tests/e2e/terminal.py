"""Drives the real program in tmux at 80 x 25 under a fixed date, and reads
back the rows, characters, colours and bells the terminal shows; with the
checks, the runner and the small year files every end-to-end script shares."""
import atexit
import glob
import itertools
import os
import re
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time
import traceback
from decimal import Decimal

FIXED_TIME = "2026-12-22 10:00:00"
TODAY = "12-22-2026"
# libfaketime preloaded directly: its wrapper command leaves a semaphore behind
# when the program is killed, which a later start with the same pid trips on.
def _faketime_library():
    """Where Debian put libfaketime: in the folder of the machine's
    architecture (x86_64-linux-gnu, aarch64-linux-gnu ...)."""
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                    "/usr/local/lib/faketime/libfaketime.so.1", "/usr/local/lib/*/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    sys.exit("libfaketime is not installed (Debian's package faketime)")


FAKETIME_LIBRARY = _faketime_library()
ANSI_TO_DOS = [0, 4, 2, 6, 1, 5, 3, 7]
# the sixteen colours on a terminal of 24-bit colour, in DOS order
CGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
       (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85),
       (255, 255, 255)]
# the files the program ships for its users
SHARE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "share"))
# The colours of a new settings file, slot by slot.
DEFAULT_COLOURS = (4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14)
MAIN = (15, 1)        # main screen
MAIN_BAR = (4, 7)     # main function bar
ALT_BAR = (0, 7)      # alternate function bar
POPUP = (11, 1)       # pop-up screen
INFO = (15, 5)        # information box
WARN = (15, 4)        # warning box
SHADOW = (7, 0)
POSITIVE, NEGATIVE, HIGHLIGHT1, HIGHLIGHT2 = 15, 12, 7, 14
# twenty categories: more than a page of the panel and the browsers
CATEGORIES = [("AU", "Automobile"), ("BO", "Books"), ("CL", "Clothing"), ("DI", "Dining out"),
              ("EL", "Electricity"), ("FO", "Food"), ("GI", "Gifts"), ("HO", "Household"), ("IN", "Insurance"),
              ("JO", "Job expenses"), ("KI", "Kids"), ("LE", "Leisure"), ("ME", "Medical"), ("PH", "Phone"),
              ("RE", "Rent"), ("SA", "Salary"), ("TA", "Taxes"), ("TR", "Travel"), ("UT", "Utilities"),
              ("VA", "Vacation")]

_sessions = itertools.count()
failures = []
# the terminals not yet closed, whose servers go when the script ends
_open_terminals = set()


def remove_tree(path):
    """Removes a folder and all below it, also the folders a test made read-only."""
    def writable_again(function, failed, _):
        os.chmod(os.path.dirname(failed), stat.S_IRWXU)
        if os.path.isdir(failed) and not os.path.islink(failed):
            os.chmod(failed, stat.S_IRWXU)
        function(failed)
    if os.path.lexists(path):
        shutil.rmtree(path, onerror=writable_again)


# Every scratch file and folder of a script, the tmux servers' sockets
# included, is made in one folder that goes when the script ends, however it
# ends: tempfile's folders land there, and so do those of the programs the
# script starts.
SCRATCH = tempfile.mkdtemp(prefix="pwe2e.")
os.chmod(SCRATCH, 0o755)  # some tests run the program as another user
tempfile.tempdir = SCRATCH
os.environ["TMPDIR"] = SCRATCH
# the stand-ins for an editor, which the programs find by name
COMMANDS = os.path.join(SCRATCH, "bin")
os.mkdir(COMMANDS)
os.environ["PATH"] = COMMANDS + os.pathsep + os.environ.get("PATH", os.defpath)


@atexit.register
def _end():
    for t in list(_open_terminals):
        t.stop()
    remove_tree(SCRATCH)


# a signal that ends the script ends it through exit, so that its scratch goes too
for _sig in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_sig, lambda number, _: sys.exit(128 + number))


def binary():
    return os.path.abspath(sys.argv[1])


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)
    return condition


def _too_long(number, frame):
    raise AssertionError("ran past its time limit")


def run(*tests, limit=300):
    """Runs each test, counting its failed checks and a wait that timed out, and
    exits. A test that runs past `limit` seconds fails there, whatever it
    waits for, and the next test runs."""
    started = time.time()
    signal.signal(signal.SIGALRM, _too_long)
    for test in tests:
        signal.alarm(limit)
        try:
            test()
        except AssertionError as e:
            failures.append(str(e))
            print("FAILED:", test.__name__, e)
        except Exception as e:  # a process that did not end in its time, a fault of the script
            failures.append(repr(e))
            print("FAILED:", test.__name__)
            traceback.print_exc()
        finally:
            signal.alarm(0)
    print("%d failure(s) in %.1f s" % (len(failures), time.time() - started))
    sys.exit(1 if failures else 0)


# --- checks of a snapshot of the screen ---

def shows(s, row, column, text, what=None):
    """The text stands at the row and column, blanks included."""
    actual = s.at(row, column, len(text))
    return check(actual == text, "%s: row %d, column %d shows %r, not %r" % (
        what or text.strip(), row, column, actual, text))


def rows_show(s, column, rows):
    """Each (row, text) of `rows` stands at the column of its row."""
    for row, text in rows:
        shows(s, row, column, text)


def coloured(s, row, first, last, colour, what):
    """Columns first to last of the row are all in the colour (fg, bg)."""
    seen = s.colours(row, first, last)
    return check(seen == {colour}, "%s: row %d, columns %d-%d in %s, not %s" % (
        what, row, first, last, sorted(seen, key=str), colour))


def box(s, top, left, bottom, right, style, colour, shadow, what):
    """A box's corners in its style (1 single, 2 double) and colour, and its shadow when it has one."""
    corners = {1: "┌┐└┘", 2: "╔╗╚╝"}[style]
    cells = [(top, left), (top, right), (bottom, left), (bottom, right)]
    got = "".join(s.at(r, c, 1) for r, c in cells)
    check(got == corners, "%s: the corners %r, not %r" % (what, got, corners))
    check({s.colour(r, c) for r, c in cells} == {colour},
          "%s: corners in %s, not %s" % (what, {s.colour(r, c) for r, c in cells}, colour))
    if shadow:
        below = s.at(bottom + 1, left + 1, right - left)
        beside = "".join(s.at(r, right + 1, 1) for r in range(top + 1, bottom + 2))
        check(below == "░" * (right - left) and beside == "░" * (bottom - top + 1),
              "%s: the shadow %r and %r" % (what, below, beside))
        check(s.colours(bottom + 1, left + 1, right + 1) == {SHADOW}, "%s: the shadow's colours" % what)


# --- the files of a year and the settings, as the program writes them ---

def entry(date, code, amount, note):
    """One 58-byte entry; the amount in currency units (a number or a text)."""
    units = int((Decimal(str(amount)) * 10000).to_integral_value())
    return date.encode() + code.encode().ljust(2) + struct.pack("<q", units) + note.encode("cp437").ljust(40)[:40]


def category(code, name):
    return code.encode().ljust(2) + name.encode("cp437").ljust(16)[:16]


def settings(name="Your Name (run SETUP)", passcode=0, currency="$", reminders=(("00-00-0000",
             "your mom's birthday (for example)"),), mode=0, last_start=TODAY, colours=DEFAULT_COLOURS):
    """The 640-byte settings record; `passcode` is stored as an earlier version stored it, as its plain number."""
    record = name.encode().ljust(28) + bytes(3) + struct.pack("<h", passcode) + b" " * 60 + b"\0" + \
        currency.encode("cp437") + b"\0" + b"".join(struct.pack("<h", c) for c in colours)
    for date, text in reminders:
        record += date.encode().ljust(10) + text.encode("cp437").ljust(40)
    record += bytes(50 * (10 - len(reminders))) + struct.pack("<h", mode) + last_start.encode()
    assert len(record) == 640
    return record


def new_folder(shipped=False):
    folder = tempfile.mkdtemp(prefix="pwe2e.")
    if shipped:
        for name in os.listdir(SHARE):
            shutil.copy(os.path.join(SHARE, name), folder)
    return folder


def write_file(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# the folder's lock files, which stay once made and hold no data
LOCK_FILES = ("purseworth.lock", "purseworth.pid")
# and its history, which keeps the data files of before
HISTORY = "purseworth.history"


def folder_files(folder):
    """The names of the folder's files, sorted, its lock files and its history left out."""
    return sorted(n for n in os.listdir(folder) if n not in LOCK_FILES and n != HISTORY)


def read_file(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def editor_script(name="pweditor", body="printf 'EDITOR [%s]\\n' \"$*\"\nread answer\n"):
    """A stand-in for the editor, found by its name; by default it says what
    it was given and waits for a line."""
    script = os.path.join(COMMANDS, name)
    with open(script, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(script, 0o755)
    return name


def write_year(folder, categories=(), entries=(), year="2026"):
    """The year's category file from (code, name) pairs and entry file from (date, code, amount, note)."""
    write_file(folder, year + "CATS.DAT", b"".join(category(*c) for c in categories))
    write_file(folder, year + "PWL.DAT", b"".join(entry(*e) for e in entries))


def amount_field(amount):
    """The 14-character amount field of an amount's absolute value."""
    return " " + format(abs(Decimal(str(amount))), ",.2f").rjust(13)


# --- the terminal ---

class Snapshot:
    """One capture of the screen: characters and DOS colours, rows and columns from 1."""

    def __init__(self, cells, width=80):
        self.cells = [row + [(" ", None, None)] * (width - len(row)) for row in cells]

    def row(self, n):
        return "".join(c[0] for c in self.cells[n - 1])

    def at(self, row, column, length):
        return self.row(row)[column - 1:column - 1 + length]

    def colour(self, row, column):
        cell = self.cells[row - 1][column - 1]
        return cell[1], cell[2]

    def colours(self, row, first, last):
        """The set of (fg, bg) over columns first to last of a row."""
        return {self.colour(row, c) for c in range(first, last + 1)}

    def text(self):
        return "\n".join(self.row(n).rstrip() for n in range(1, len(self.cells) + 1))


def sanitized(binary):
    """Whether the program was built with AddressSanitizer: a limit of address
    space stops it, and a debug build of it is too slow for a 2 GB input."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def _clear_stale_faketime():
    """libfaketime keeps a semaphore and a memory segment per process in /dev/shm
    and removes them at exit; a killed program leaves them, and a later process
    given the same pid (as another user) cannot open them."""
    for name in os.listdir("/dev/shm"):
        m = re.match(r"(?:sem\.faketime_sem_|faketime_shm_)(\d+)$", name)
        if m and not os.path.exists("/proc/" + m.group(1)):
            try:
                os.remove(os.path.join("/dev/shm", name))
            except OSError:
                pass


class Terminal:
    """The program in a tmux server of its own. `args` is the program's one
    argument, or a list of them; `wrapper` is shell text put before the
    program (another user, a limit); every path is quoted for the shell."""

    def __init__(self, binary, args=(), folder=None, width=80, height=25, env=None, wrapper="", escape_time=0):
        n = next(_sessions)
        self.width = width
        self.folder = folder or tempfile.mkdtemp(prefix="pwe2e.")
        # the terminal's own files: the server's socket, its configuration, the exit status, stderr and bells
        self.own = tempfile.mkdtemp(prefix="pwterm.")
        self.socket = os.path.join(self.own, "tmux%d" % n)
        self.exit_file = os.path.join(self.own, "status")
        self.stderr_file = self.exit_file + ".err"
        self.bell_file = self.exit_file + ".bells"
        self.sync_file = self.exit_file + ".sync"
        self.syncs = 0
        # faketime preloads its library; a sanitizer build must accept that
        _clear_stale_faketime()
        settings = {"COLORTERM": "", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "ASAN_OPTIONS": "verify_asan_link_order=0",
                    "LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": "@" + FIXED_TIME,
                    "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        settings.update(env or {})
        environment = "env " + " ".join(shlex.quote("%s=%s" % kv) for kv in settings.items())
        arguments = [args] if isinstance(args, str) else list(args)
        program = " ".join(shlex.quote(a) for a in [binary] + [a for a in arguments if a])
        self.config = self.exit_file + ".conf"
        with open(self.config, "w") as conf:
            # escape_time None: tmux's own (500 ms), within which it sends ESC and the next key together
            conf.write("set -g status off\nset -g default-terminal tmux-256color\n" +
                       ("set -g escape-time %d\n" % escape_time if escape_time is not None else "") +
                       "set -g monitor-bell on\nset -g bell-action any\n"
                       "set-hook -g alert-bell %s\n" % _tmux_quote("run-shell %s" % _tmux_quote(
                           "echo >> " + shlex.quote(self.bell_file))))
        # the wrapper comes first, so that what it does as itself is not under the preloaded clock
        command = "cd %s && %s %s %s 2>%s; echo $? > %s; sleep 600" % (
            shlex.quote(self.folder), wrapper, environment, program, shlex.quote(self.stderr_file),
            shlex.quote(self.exit_file))
        _open_terminals.add(self)
        self.tmux("-f", self.config, "new-session", "-d", "-x", str(width), "-y", str(height), "-s", "pw", command,
                  check=True)

    def tmux(self, *args, check=False):
        """A tmux command to this terminal's server; one that does not answer within 10 s fails."""
        try:
            done = subprocess.run(["tmux", "-S", self.socket, *args], capture_output=True, text=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise AssertionError("tmux %s did not answer" % args[0])
        if check and done.returncode != 0:
            raise AssertionError("tmux %s: %s" % (args[0], done.stderr))
        return done.stdout

    def stop(self):
        """Ends the server and the program, and removes the terminal's own files; the folder stays."""
        _open_terminals.discard(self)
        self.tmux("kill-server")
        remove_tree(self.own)

    def close(self):
        self.stop()
        remove_tree(self.folder)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "pw", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", "pw", "-l", "--", text)

    def press(self, *keys, until=None, row=None, column=None, timeout=10.0, bell=False):
        """Sends the keys, then waits for the text `until` (on the row, from the
        column) when one is given, and with `bell` for a bell after the keys."""
        since = self.bells() if bell else 0
        if keys:
            self.keys(*keys)
        if until is not None:
            self.wait_for(until, row=row, timeout=timeout, column=column)
        if bell:
            self.wait_bell(since)

    def type(self, text, *keys, until=None, row=None, column=None, timeout=10.0):
        """Types the text and sends the keys, then waits as press does."""
        self.literal(text)
        self.press(*keys, until=until, row=row, column=column, timeout=timeout)

    def raw(self, data):
        """Sends bytes exactly (hex), as a terminal would for one key."""
        self.tmux("send-keys", "-t", "pw", "-H", *["%02x" % b for b in data])

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "pw").split("\n")

    def row(self, n):
        rows = self.text()
        return rows[n - 1] if n - 1 < len(rows) else ""

    def at(self, row, column, length):
        """The text of `length` columns from `column` of a row, blanks included."""
        return self.row(row).ljust(self.width)[column - 1:column - 1 + length]

    def wait_for(self, needle, row=None, timeout=10.0, column=None):
        """Waits until the text appears (on the row, and from the column, when given); fails after the timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            screen = self.text()
            where = [screen[row - 1]] if row and row - 1 < len(screen) else [] if row else screen
            if column:
                if any(line.ljust(self.width)[column - 1:].startswith(needle) for line in where):
                    return
            elif any(needle in line for line in where):
                return
            time.sleep(0.05)
        raise AssertionError("waited for %r%s; the screen shows:\n%s" % (
            needle, " at row %s, column %s" % (row, column) if row or column else "", "\n".join(self.text())))

    def wait_gone(self, needle, row=None, timeout=10.0):
        """Waits until the text is no longer shown (on the row, when given)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            screen = self.text()
            where = [screen[row - 1]] if row and row - 1 < len(screen) else [] if row else screen
            if not any(needle in line for line in where):
                return
            time.sleep(0.05)
        raise AssertionError("waited for %r to go; the screen shows:\n%s" % (needle, "\n".join(self.text())))

    def wait_colour(self, row, column, colour, timeout=10.0):
        """Waits until the cell shows in the colour (fg, bg)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.colour(row, column) == colour:
                return
            time.sleep(0.05)
        raise AssertionError("waited for row %d, column %d in %s; it is in %s" % (
            row, column, colour, self.colour(row, column)))

    def wait_exit(self, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.exit_file) and open(self.exit_file).read().strip():
                return int(open(self.exit_file).read().strip())
            time.sleep(0.05)
        raise AssertionError("the program did not end; the screen shows:\n%s" % "\n".join(self.text()))

    def stderr(self):
        return open(self.stderr_file).read() if os.path.exists(self.stderr_file) else ""

    def flag(self, name):
        return self.tmux("display-message", "-p", "-t", "pw", "#{%s}" % name).strip()

    def program_pid(self):
        """The program's process: the pane's shell's descendant named purseworth."""
        pending = [self.flag("pane_pid")]
        while pending:
            pid = pending.pop()
            for child in subprocess.run(["pgrep", "-P", pid], capture_output=True, text=True).stdout.split():
                try:
                    name = open("/proc/%s/comm" % child).read().strip()
                except OSError:
                    continue  # a process that has just ended
                if name == "purseworth":
                    return int(child)
                pending.append(child)
        return None

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "pw", "-x", str(width), "-y", str(height))

    def cells(self):
        """The screen as rows of (character, fg, bg) in DOS colour numbers."""
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "pw")
        rows = []
        fg, bg, bold = 7, 0, False  # tmux carries colours on from line to line
        for line in out.split("\n"):
            row = []
            i = 0
            while i < len(line):
                m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
                if m:
                    fg, bg, bold = _sgr(m.group(1), fg, bg, bold)
                    i += m.end()
                    continue
                row.append((line[i], fg + (8 if bold and fg < 8 else 0), bg))
                i += 1
            rows.append(row)
        return rows

    def snap(self):
        return Snapshot(self.cells(), self.width)

    def colour(self, row, column):
        """(fg, bg) of one cell, 1-based."""
        return self.snap().colour(row, column)

    # --- bells: every bell the terminal hears is a line of the bell file ---

    def bells(self):
        """The bells heard so far, once those already rung have been written down."""
        self.syncs += 1
        self.tmux("run-shell", "echo %d >> %s" % (self.syncs, shlex.quote(self.sync_file)))
        deadline = time.time() + 10
        while time.time() < deadline:
            if os.path.exists(self.sync_file) and str(self.syncs) in open(self.sync_file).read().split():
                break
            time.sleep(0.02)
        return open(self.bell_file).read().count("\n") if os.path.exists(self.bell_file) else 0

    def wait_bell(self, since, timeout=10.0):
        """Waits for a bell after `since` bells; fails after the timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.bell_file) and open(self.bell_file).read().count("\n") > since:
                return
            time.sleep(0.05)
        raise AssertionError("waited for a bell; the screen shows:\n%s" % "\n".join(self.text()))

    # --- steps that most scripts take ---

    def past_reminders(self):
        self.wait_for("Don't Forget...", row=4)
        self.keys("x")
        self.wait_for("records for all categories", row=24)

    def main_screen(self):
        """Waits for the main screen with its main bar."""
        self.wait_for("<TAB>OPTIONS", row=1)
        self.wait_for("records for all categories", row=24)

    def quit(self):
        """ESC and y from the main screen; the program must end with status 0."""
        self.keys("Escape")
        self.wait_for("Really Quit (Y/n)", row=13)
        self.keys("y")
        check(self.wait_exit() == 0, "exit status 0")


def _tmux_quote(text):
    """One argument in tmux's configuration language (single quotes; no escapes in them)."""
    return "'" + text.replace("'", "'\\''") + "'"


# --- the dialogues that scripts go through, each from the main screen ---

def new_entry_picker(t, kind):
    """INS and the kind (i an income, any other key an expense): the category picker of a new entry."""
    t.press("Insert", until="Expense or (I)ncome?", row=5, column=13)
    t.press(kind, until=" SELECT Category ", row=3, column=63)


def new_entry(t, kind, moves=(), date=None, amount=None, note=""):
    """A new entry through its form: the kind, the category the picker's moves
    reach, then up to the date prompt; with an amount, on to the last question
    (SAVE? (Y/n)), after the date typed as MMDD (or today's) and the note."""
    new_entry_picker(t, kind)
    t.press(*moves, "Enter", until="Date " + TODAY[:6] + TODAY[8:], row=10, column=13)
    if amount is None:
        return
    if date:
        t.type(date, until="Date %s-%s-26" % (date[:2], date[2:]), row=10, column=13)
    t.keys("Enter")
    t.type(amount, "Enter")
    t.type(note, "Enter", until="SAVE? (Y/n)", row=16, column=22)


def report_options(t):
    """F4, up to the report options' first question."""
    t.press("F4", until="(A)ll categories, or (S)elect ?", row=3, column=3)


def pick(t, moves):
    """The category picker of the report options: waits for it, then the moves."""
    t.wait_for(" SELECT Category ", row=3, column=63)
    t.keys(*moves)


def another(t):
    t.wait_for("Add another category ? (y/n)", row=6, column=3)


def report_months(t, first, last=None):
    """The first month and, when given, the last, each typed once its question is asked with a blank field."""
    t.wait_for("Begin with month number    ", row=9, column=4)
    t.type(first, "Enter")
    if last is not None:
        t.wait_for("...through month number    ", row=12, column=4)
        t.type(last, "Enter")


# the keys from the first destination of a report to each one used
DESTINATION_KEYS = {"SCREEN": ["Down"] * 3, "FILE": ["Up"]}


def run_report(t, **answers):
    """A report through F4's dialogue, given as report_answers takes it."""
    report_options(t)
    report_answers(t, **answers)


def report_answers(t, categories=None, months=("1", "12"), kind="s", to="FILE", name=None, note=None, done=True):
    """The answers to the report options from their first question: all
    categories, or those the picker's moves reach (one list of keys for each);
    the months (12 alone: the last is not asked); a summary or full report
    (kind s or f); to the SCREEN or a FILE of the name; a note, or none.
    Returns once the report is written (the main screen again) or shown (the
    file browser); with done False, once the note is answered."""
    if categories is None:
        t.press("a", until="* All Categories are Selected *", row=6, column=3)
    else:
        t.keys("s")
        for n, moves in enumerate(categories):
            pick(t, list(moves) + ["Enter"])
            another(t)
            t.keys("y" if n + 1 < len(categories) else "n")
    report_months(t, *months)
    if len(months) == 1:
        t.wait_for("...through month number 12", row=12, column=4)
    t.wait_for("(S)ummary or (F)ull report ?", row=15, column=4)
    t.press(kind, until=" Send to... ", row=17, column=6)
    t.keys(*DESTINATION_KEYS[to], "Enter")
    if to == "FILE":
        t.type(name, "Enter")
    t.wait_for("Add one-line note to top of report? (y/N)", row=12, column=10)
    if note is None:
        t.keys("n")
    else:
        t.press("y", until=" Enter Your Note... ", row=1, column=3)
        t.type(note, "Enter")
    if done:
        t.wait_for("Thistlegrange FILE BROWSER" if to == "SCREEN" else "records for all categories", row=24)


def _sgr(params, fg, bg, bold):
    """The colours and boldness after an SGR escape's parameters: 30-39 and
    90-97 set the foreground, 40-49 and 100-107 the background, each by the
    same codes less 30 or 40 (8 a colour of 256 or of 24 bits, 9 the default)."""
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    colours = [fg, bg]
    i = 0
    while i < len(codes):
        c = codes[i]
        layer = 0 if 30 <= c <= 39 or 90 <= c <= 97 else 1 if 40 <= c <= 49 or 100 <= c <= 107 else None
        code = c - 30 - 10 * (layer or 0) if layer is not None else None
        if c == 0:
            colours, bold = [7, 0], False
        elif c in (1, 22):
            bold = c == 1
        elif code == 8 and i + 4 < len(codes) and codes[i + 1] == 2:
            rgb = tuple(codes[i + 2:i + 5])
            colours[layer] = CGA.index(rgb) if rgb in CGA else -1
            i += 4
        elif code == 8 and i + 2 < len(codes) and codes[i + 1] == 5:
            n = codes[i + 2]
            colours[layer] = ANSI_TO_DOS[n] if n < 8 else ANSI_TO_DOS[n - 8] + 8 if n < 16 else -1
            i += 2
        elif code == 9:
            colours[layer] = (7, 0)[layer]
        elif code is not None and code < 8:
            colours[layer] = ANSI_TO_DOS[code]
        elif code is not None and code >= 60:
            colours[layer] = ANSI_TO_DOS[code - 60] + 8
        i += 1
    return colours[0], colours[1], bold
