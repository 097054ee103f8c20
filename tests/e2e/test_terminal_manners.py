"""The real program as a Linux full-screen program: Ctrl-Z and SIGTSTP give the
terminal back and stop it, `fg` brings back the very screen it left; a terminal
that cannot move its cursor is refused before any file is touched; a terminal
without colours gets reverse video instead; a locale that is not UTF-8 gets its
own characters, and ASCII stand-ins for those it lacks."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import termios
import time

from terminal import Terminal, binary, check, new_folder, run, settings, write_file, write_year

BINARY = binary()


class JobShell(Terminal):
    """An interactive shell with job control in tmux at 80 x 25, in which the
    program is started as a job (the plain Terminal runs it where no shell
    could stop it or bring it back). The shell is dash, which leaves the
    terminal's modes as a stopped job left them (bash would put its own back)."""

    def __init__(self, folder):
        self.width = 80
        self.folder = folder
        self.own = tempfile.mkdtemp(prefix="pwshell.")  # its socket and files, as a Terminal's
        self.socket = os.path.join(self.own, "tmux")
        config = os.path.join(self.own, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n")
        self.tmux("-f", config, "new-session", "-d", "-x", "80", "-y", "25", "-s", "pw", "-c", folder,
                  "env PS1='$ ' ENV= dash -i", check=True)
        self.wait_for("$")
        self.start_line = "env COLORTERM= LANG=C.UTF-8 LC_ALL=C.UTF-8 %s 2>%s" % (
            shlex.quote(BINARY), shlex.quote(os.path.join(self.own, "stderr")))

    def start(self):
        self.type(self.start_line, "Enter")

    def modes(self):
        """The pane's terminal modes (lflag)."""
        fd = os.open(self.flag("pane_tty"), os.O_RDONLY | os.O_NOCTTY)
        try:
            return termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)

    def shown(self):
        """What the terminal shows: characters and colours, and the cursor."""
        cursor = self.tmux("display-message", "-p", "-t", "pw", "#{cursor_flag} #{cursor_x} #{cursor_y}").split()
        # where a hidden cursor was left is not shown
        return self.tmux("capture-pane", "-p", "-e", "-N", "-t", "pw"), cursor if cursor[0] == "1" else cursor[0]


def wait_until(t, condition, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("waited for %s; the screen shows:\n%s" % (what, "\n".join(t.text())))


def stopped(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def pointer_moved(t):
    t.press("Down", "Down", until="║ ►", row=5)


def pointer_back(t):
    t.press("Up", until="║ ►", row=4)


def search_typed(t):
    t.press("F6", until="Find what?:", row=17)
    t.type("foo", until="Find what?:   foo", row=17)


def search_typed_on(t):
    t.type("d", until="Find what?:   food", row=17)


def test_ctrl_z_and_sigtstp_give_the_terminal_back_and_fg_brings_the_screen_back():
    cases = [
        # how it is stopped, the way to a screen, a key read on it afterwards
        ("Ctrl-Z at the main screen", lambda t, pid: t.keys("C-z"), pointer_moved, pointer_back),
        ("SIGTSTP at a field being typed", lambda t, pid: os.kill(pid, signal.SIGTSTP), search_typed, search_typed_on),
    ]
    for name, stop, reach, go_on in cases:
        t = JobShell(new_folder())
        try:
            t.start()
            t.past_reminders()
            reach(t)
            pid = t.program_pid()
            before = t.shown()
            stop(t, pid)
            wait_until(t, lambda: stopped(pid), name + ": the program stopped")
            t.wait_for("Stopped")
            check(t.flag("alternate_on") == "0", name + ": the main screen buffer is back")
            check(t.flag("cursor_flag") == "1", name + ": the cursor is shown")
            lflag = t.modes()
            check(lflag & termios.ICANON and lflag & termios.ECHO and lflag & termios.ISIG,
                  name + ": the terminal is cooked again")
            t.type("fg", "Enter")
            wait_until(t, lambda: t.shown() == before, name + ": the screen it left, again")
            check(not t.modes() & termios.ICANON, name + ": raw mode again")
            go_on(t)
        finally:
            t.close()


def test_a_terminal_that_cannot_move_its_cursor():
    terminfo = tempfile.mkdtemp(prefix="pwterminfo.")
    try:
        source = os.path.join(terminfo, "nocup.src")
        with open(source, "w") as f:
            f.write("nocup|a terminal without cursor addressing,\n\tam, cols#80, lines#25, bel=^G, cr=\\r, "
                    "cud1=\\n, ind=\\n, clear=\\E[H\\E[2J,\n")
        subprocess.run(["tic", "-o", terminfo, source], check=True, capture_output=True)
        for env in ({"TERM": "dumb"}, {"TERM": "nocup", "TERMINFO": terminfo}):
            folder = new_folder()
            t = Terminal(BINARY, folder=folder, env=env)
            try:
                status = t.wait_exit()
                check(status == 1, "%s: exit status 1, not %d" % (env["TERM"], status))
                check(t.stderr() == "purseworth: this terminal (TERM=%s) cannot move its cursor; purseworth needs a "
                      "terminal that can\n" % env["TERM"], "%s: the one line: %r" % (env["TERM"], t.stderr()))
                check(os.listdir(folder) == [], "%s: no file made: %r" % (env["TERM"], os.listdir(folder)))
            finally:
                t.close()
    finally:
        shutil.rmtree(terminfo)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def reversed_cells(t):
    """Row by row, column by column, whether the screen shows a cell in reverse
    video (tmux carries the attributes of a row's end on to the next row)."""
    rows, reverse = [], False
    for line in t.tmux("capture-pane", "-p", "-e", "-N", "-t", "pw").split("\n"):
        row, i = [], 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                for code in (m.group(1) or "0").split(";"):
                    if code in ("0", "27"):
                        reverse = False
                    elif code == "7":
                        reverse = True
                i = m.end()
                continue
            row.append(reverse)
            i += 1
        rows.append(row + [False] * (80 - len(row)))
    return rows


def colour_codes(capture):
    """The SGR codes of the capture that set a colour (the default colours, 39 and 49, set none)."""
    codes = []
    for m in SGR.finditer(capture):
        params = [p for p in m.group(1).split(";") if p]
        codes += [p for p in params if p in ("38", "48") or 30 <= int(p) <= 37 or 40 <= int(p) <= 47 or
                  90 <= int(p) <= 97 or 100 <= int(p) <= 107]
    return codes


def test_a_terminal_without_colours():
    for term in ("vt100", "xterm-mono"):
        folder = new_folder()
        write_year(folder, [("FO", "Food")], [("12-01-26", "FO", "-12.5", "market")])
        write_file(folder, "PERSONAL.DAT", settings(passcode=4321))
        t = Terminal(BINARY, folder=folder, env={"TERM": term})
        try:
            t.wait_for("passcode please", row=12, column=26)
            t.literal("12")
            wait_until(t, lambda: t.flag("cursor_x") == "42", "the cursor past the digits")
            check("12" not in t.row(12), "%s: the passcode typed is not shown: %r" % (term, t.row(12)))
            t.press("Enter", until="Invalid passcode. Try again.", row=14)
            t.type("4321", "Enter")
            t.past_reminders()
            capture = t.tmux("capture-pane", "-p", "-e", "-N", "-t", "pw")
            check(colour_codes(capture) == [], "%s: no colour sent: %r" % (term, colour_codes(capture)[:10]))
            rows = reversed_cells(t)
            check(all(rows[0][:80]) and all(rows[24][:80]), "%s: the bars in reverse video" % term)
            check(not any(rows[23][:80]), "%s: the status line plain, as the panel" % term)
            check(t.row(25).startswith(" " * 19 + " Purseworth 1.2(E) ♦ Today is: "),
                  "%s: the bars' filling is blank: %r" % (term, t.row(25)))
            check(t.row(3).startswith("║ ►") and not any(rows[2][:60]), "%s: the pointer on the plain panel" % term)
            t.press("Escape", until="Really Quit (Y/n)", row=13)
            check(reversed_cells(t)[12][t.row(13).index("Really Quit")],
                  "%s: the question's box in reverse video" % term)
            t.keys("y")
            check(t.wait_exit() == 0, "%s: exit status 0" % term)
        finally:
            t.close()


def test_a_locale_without_utf8():
    # C and POSIX (ASCII) are on every system: each glyph beyond ASCII becomes its stand-in
    for locale in ("C", "POSIX"):
        t = Terminal(BINARY, env={"LANG": locale, "LC_ALL": locale})
        try:
            t.wait_for("Don't Forget...", row=4)
            check(t.row(4).startswith("         +-- Don't Forget... ---"),
                  "%s: the box's corner: %r" % (locale, t.row(4)))
            check(t.row(18).startswith("          ####"), "%s: the shadow: %r" % (locale, t.row(18)))
            t.press("x", until="records for all categories", row=24)
            check(t.row(1).startswith(" <ESC>|<^>|<F1>HELP|"), "%s: the bar's arrows: %r" % (locale, t.row(1)))
            check(t.row(3).startswith("| >") and "+ categories +" in t.row(3), "%s: the pointer and the panel: %r" % (
                locale, t.row(3)))
            check(t.row(25).startswith("################### Purseworth 1.2(E) + Today is: 12-22-2026"),
                  "%s: the title line: %r" % (locale, t.row(25)))
            check(all(ord(c) < 128 for c in "".join(t.text())), "%s: nothing but ASCII" % locale)
            # keys are read in the locale's character set too: the two bytes of a UTF-8 é are no character of it
            t.press("F6", until="Find what?:", row=17)
            t.raw("é".encode())
            t.type("x", until="Find what?:   x ", row=17)
            t.press("Escape", until="records for all categories", row=24)
            t.quit()
        finally:
            t.close()


run(test_ctrl_z_and_sigtstp_give_the_terminal_back_and_fg_brings_the_screen_back,
    test_a_terminal_that_cannot_move_its_cursor, test_a_terminal_without_colours, test_a_locale_without_utf8)
