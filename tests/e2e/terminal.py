"""Drives the real program in tmux at 80 x 25 under a fixed date, and reads
back the rows, characters and colours the terminal shows."""
import os
import re
import shutil
import subprocess
import tempfile
import time

FIXED_TIME = "2026-12-22 10:00:00"
# libfaketime preloaded directly: its wrapper command leaves a semaphore behind
# when the program is killed, which a later start with the same pid trips on.
FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
ANSI_TO_DOS = [0, 4, 2, 6, 1, 5, 3, 7]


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
    def __init__(self, binary, args="", folder=None, width=80, height=25, env=None, wrapper=""):
        self.socket = "pwtest%d" % os.getpid() + str(id(self))
        self.folder = folder or tempfile.mkdtemp(prefix="pwe2e.")
        self.exit_file = os.path.join(tempfile.mkdtemp(prefix="pwexit."), "status")
        self.stderr_file = self.exit_file + ".err"
        # faketime preloads its library; a sanitizer build must accept that
        _clear_stale_faketime()
        settings = {"COLORTERM": "", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                    "ASAN_OPTIONS": "verify_asan_link_order=0",
                    "LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": "@" + FIXED_TIME,
                    "FAKETIME_DONT_FAKE_MONOTONIC": "1"}
        settings.update(env or {})
        environment = "env " + " ".join("%s='%s'" % kv for kv in settings.items())
        self.config = self.exit_file + ".conf"
        with open(self.config, "w") as conf:
            conf.write("set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n")
        # the wrapper (another user, a limit) comes first, so that what it does as
        # itself is not under the preloaded clock
        command = "cd %s && %s %s %s %s 2>%s; echo $? > %s; sleep 600" % (
            self.folder, wrapper, environment, binary, args, self.stderr_file, self.exit_file)
        subprocess.run(["tmux", "-L", self.socket, "-f", self.config, "new-session", "-d", "-x", str(width),
                        "-y", str(height), "-s", "pw", command], check=True)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, *args], capture_output=True, text=True).stdout

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.folder, ignore_errors=True)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "pw", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", "pw", "-l", text)

    def raw(self, data):
        """Sends bytes exactly (hex), as a terminal would for one key."""
        self.tmux("send-keys", "-t", "pw", "-H", *["%02x" % b for b in data])

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "pw").split("\n")

    def row(self, n):
        rows = self.text()
        return rows[n - 1] if n - 1 < len(rows) else ""

    def wait_for(self, needle, row=None, timeout=10.0):
        """Waits until the text appears (on the row, when given); fails after the timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            screen = self.text()
            where = [screen[row - 1]] if row and row - 1 < len(screen) else screen
            if any(needle in line for line in where):
                return
            time.sleep(0.05)
        raise AssertionError("waited for %r; the screen shows:\n%s" % (needle, "\n".join(self.text())))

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
        out = self.tmux("capture-pane", "-p", "-e", "-t", "pw")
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

    def colour(self, row, column):
        """(fg, bg) of one cell, 1-based."""
        cells = self.cells()
        cell = cells[row - 1][column - 1]
        return cell[1], cell[2]


def _sgr(params, fg, bg, bold):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, bold = 7, 0, False
        elif c == 1:
            bold = True
        elif c == 22:
            bold = False
        elif 30 <= c <= 37:
            fg = ANSI_TO_DOS[c - 30]
        elif 90 <= c <= 97:
            fg = ANSI_TO_DOS[c - 90] + 8
        elif c == 39:
            fg = 7
        elif 40 <= c <= 47:
            bg = ANSI_TO_DOS[c - 40]
        elif 100 <= c <= 107:
            bg = ANSI_TO_DOS[c - 100] + 8
        elif c == 49:
            bg = 0
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            n = codes[i + 2]
            value = ANSI_TO_DOS[n] if n < 8 else ANSI_TO_DOS[n - 8] + 8 if n < 16 else -1
            if c == 38:
                fg = value
            else:
                bg = value
            i += 2
        i += 1
    return fg, bg, bold
