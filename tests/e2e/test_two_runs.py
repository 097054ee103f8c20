"""Two programs on one folder, with the real binaries: two imports at once,
and the program adding entries while imports run, each sent SIGKILL at
random moments (fixed seed). Every change reported as done (an import's
"added", an entry the program shows after saving it) is in the entry file
afterwards; a change cut off is there whole or not at all; nothing else is
lost. A second full-screen program on the folder asks before it signs in,
and a killed program lets go of the folder."""
import collections
import os
import random
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time

from terminal import Terminal, binary, check, read_file, run, settings, write_file

BINARY = binary()
TOOL = os.path.join(os.path.dirname(BINARY), "purseworth-tool")
RECORD = 58
BASE = 100000  # entries already there: each change rewrites them all, long enough for the others to meet it
rng = random.Random(20261223)


def make_folder():
    folder = tempfile.mkdtemp(prefix="pwtwo.")
    write_file(folder, "2026CATS.DAT", b"AAAlpha           BBBravo           ")
    records = [("%02d-%02d-26" % (rng.randint(1, 11), rng.randint(1, 28))).encode() + b"BB" +
               struct.pack("<q", -rng.randint(0, 10 ** 8)) + ("base %d" % i).encode().ljust(40) for i in range(BASE)]
    records.sort(key=lambda r: r[6:8] + r[0:2] + r[3:5], reverse=True)
    write_file(folder, "2026PWL.DAT", b"".join(records))
    write_file(folder, "PERSONAL.DAT", settings(reminders=(), mode=1))
    return folder


def notes(folder):
    data = read_file(folder, "2026PWL.DAT")
    check(len(data) % RECORD == 0, "a whole number of records (%d bytes)" % len(data))
    return collections.Counter(data[i + 18:i + RECORD].rstrip(b" ").decode() for i in range(0, len(data), RECORD))


def check_changes(folder, done, cut, what):
    """Every note of a change reported as done is in the file once; those of a
    change cut off all or none; the entries there at the start all of them."""
    found = notes(folder)
    check(all(n == 1 for n in found.values()), "%s: no entry twice" % what)
    check(sum(found["base %d" % i] for i in range(BASE)) == BASE, "%s: no entry of before is lost" % what)
    for change in done:
        missing = [n for n in change if n not in found]
        check(not missing, "%s: reported as done, yet %d of its %d entries are missing" % (what, len(missing),
                                                                                           len(change)))
    for change in cut:
        present = sum(n in found for n in change)
        check(present in (0, len(change)), "%s: cut off, %d of its %d entries are there" % (what, present,
                                                                                          len(change)))


class Import:
    """An import of `rows` new entries, each with a note of its own."""
    count = 0

    def __init__(self, folder, rng, rows=2000):
        Import.count += 1
        self.notes = ["import %d row %d" % (Import.count, i) for i in range(rows)]
        name = "bank%d.csv" % Import.count
        with open(os.path.join(folder, name), "w") as f:
            for note in self.notes:
                f.write("2026-%02d-%02d,-%d.%02d,%s\n" % (rng.randint(1, 11), rng.randint(1, 28), rng.randint(0, 999),
                                                         rng.randint(0, 99), note))
        self.killed = False
        self.process = subprocess.Popen(
            [TOOL, "import", "--year", "2026", "--csv", name, "--date-column", "1", "--amount-column", "2",
             "--note-column", "3", "--code", "AA"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.killed = True

    def finish(self):
        """Waits for it to end; whether it reported its entries added."""
        try:
            out, err = self.process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            check(False, "an import did not end within a minute")
        check(self.killed or self.process.returncode == 0, "an import fails: %r" % err)
        return b"added 2000 entries" in out


def test_two_imports_at_once():
    folder = make_folder()
    try:
        done, cut = [], []
        for trial in range(12):
            pair = [Import(folder, rng), Import(folder, rng)]
            killed = rng.choice([None, 0, 1])
            if killed is not None:
                time.sleep(rng.uniform(0, 0.1))  # an import takes some 0.04 s, waiting for the other as long
                pair[killed].kill()
            for one in pair:
                (done if one.finish() else cut).append(one.notes)
            check_changes(folder, done, cut, "two imports, trial %d" % trial)
        print("two imports: %d reported done, %d cut off" % (len(done), len(cut)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def start(folder):
    t = Terminal(BINARY, folder=folder)
    t.wait_for("records for all categories", row=24, timeout=30)
    return t


def test_the_program_and_imports():
    folder = make_folder()
    done, cut = [], []
    stop = threading.Event()

    def imports():
        own = random.Random(7)  # the thread's own, for the main thread's draws to stay as they are
        deadline = time.time() + 240  # bounded, should the main thread fail to stop it
        while not stop.is_set() and time.time() < deadline:
            one = Import(folder, own)
            if own.random() < 0.3:
                time.sleep(own.uniform(0, 0.1))
                one.kill()
            (done if one.finish() else cut).append(one.notes)

    worker = threading.Thread(target=imports, daemon=True)
    worker.start()
    t = None
    try:
        t = start(folder)
        for k in range(16):
            note = "program %03d" % k
            # a new expense of 12 in the first category, today, with its note; newest, it shows first
            t.keys("Insert", "e", "Enter", "Enter", "1", "2", "Enter")
            t.type(note, "Enter", "y")
            if k % 4 == 3:
                time.sleep(rng.uniform(0, 0.4))
                os.kill(t.program_pid(), signal.SIGKILL)
                t.wait_exit(timeout=30)
                t.stop()
                cut.append([note])
                t = start(folder)
                continue
            t.wait_for(note, row=3, timeout=30)
            done.append([note])
        stop.set()
        worker.join()
        t.stop()
        t = None
        check_changes(folder, done, cut, "the program and imports")
        print("the program and imports: %d changes reported done, %d cut off" % (len(done), len(cut)))
    finally:
        stop.set()
        if t:
            t.stop()
        shutil.rmtree(folder, ignore_errors=True)


def test_a_second_program_asks_first():
    folder = make_folder()
    first = start(folder)
    try:
        pid = first.program_pid()
        before = {n: read_file(folder, n) for n in os.listdir(folder)}
        second = Terminal(BINARY, folder=folder)
        try:
            second.wait_for("This ledger is open in another Purseworth (process %d)." % pid, row=11)
            second.wait_for("Open it anyway? (y/N)", row=13)
            second.keys("n")
            check(second.wait_exit() == 0, "no: exit status 0")
        finally:
            second.stop()
        check({n: read_file(folder, n) for n in os.listdir(folder)} == before, "no: nothing written")
        os.kill(pid, signal.SIGKILL)
        first.wait_exit()
        third = start(folder)  # nothing asked: the killed program let go
        third.quit()
        third.stop()
    finally:
        first.stop()
        shutil.rmtree(folder, ignore_errors=True)


run(test_two_imports_at_once, test_the_program_and_imports, test_a_second_program_asks_first)
