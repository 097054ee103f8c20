"""Killed at any moment, the program leaves every data file whole: the real
binary on 1,000,000 entries is sent SIGKILL at random moments (fixed seed)
during a re-sort, an insertion, a deletion and a macro play, started again
each time, and the entry file must hold exactly the entries of before or of
after one whole change. Killed during a change of two files (a category's
code changed with its entries, a category removed with its entries), once
started again the program has both files as before or both as after."""
import os
import random
import shutil
import struct
import time

from terminal import Terminal, binary, check, run, settings, write_file

BINARY = binary()
RECORD = 58
COUNT = int(os.environ.get("PW_KILL_ENTRIES", "1000000"))
random.seed(20261222)


def key(record):
    """The order key: year, month, day digits, then the two code characters in decimal."""
    digits = "".join(chr(c) if 48 <= c <= 57 else "0" for c in (record[6], record[7], record[0], record[1],
                                                               record[3], record[4]))
    return int(digits + str(record[8]) + str(record[9]))


def records_of(data):
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def insert(data, record):
    """The file after one new entry: before the first record whose key is not greater."""
    k = key(record)
    for i in range(0, len(data), RECORD):
        if key(data[i:i + RECORD]) <= k:
            return data[:i] + record + data[i:]
    return data + record


def entry(date, code, amount, note):
    return date.encode() + code.encode() + struct.pack("<q", amount) + note.encode().ljust(40)[:40]


def make_folder():
    folder = os.path.join(os.environ.get("TMPDIR", "/tmp"), "pwkills.%d" % os.getpid())
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    rng = random.Random(1)
    codes = ["A%s" % chr(65 + i) for i in range(20)] + ["B%s" % chr(65 + i) for i in range(20)]
    entries = []
    for i in range(COUNT):
        month, day = rng.randint(1, 12), rng.randint(1, 28)
        entries.append(entry("%02d-%02d-26" % (month, day), rng.choice(codes), rng.randint(-500000, 500000) * 100,
                             "entry %d" % i))
    data = b"".join(entries)
    with open(os.path.join(folder, "unsorted.dat"), "wb") as f:
        f.write(data)
    ordered = sorted(records_of(data), key=key, reverse=True)  # Python's sort is stable, as the passes are
    with open(os.path.join(folder, "sorted.dat"), "wb") as f:
        f.write(b"".join(ordered))
    with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
        f.write(b"".join(c.encode() + ("Category " + c).encode().ljust(16) for c in sorted(codes)))
    # settings: reminders never, so the main screen comes at once
    write_file(folder, "PERSONAL.DAT", settings(reminders=(), mode=1))
    shutil.copy(os.path.join(os.path.dirname(__file__), "..", "..", "share", "standard.mcr"), folder)
    return folder


def categories_of(data):
    return [data[i:i + 18] for i in range(0, len(data), 18)]


def recoded(data, old, new):
    """The entry file with every entry of code `old` given `new`."""
    out = bytearray(data)
    for i in range(8, len(out), RECORD):
        if out[i:i + 2] == old:
            out[i:i + 2] = new
    return bytes(out)


def without(data, code):
    """The entry file without the entries of a code."""
    return b"".join(r for r in records_of(data) if r[8:10] != code)


def read(folder, name="2026PWL.DAT"):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def started(folder, what, timeout=30):
    """The program started on the folder, at its main screen; what it completes of a change cut off is done then."""
    t = Terminal(BINARY, folder=folder)
    try:
        t.wait_for("records for all categories", row=24, timeout=timeout)
    except AssertionError:
        exit_status = open(t.exit_file).read() if os.path.exists(t.exit_file) else None
        why = "%s: the program did not start: pid %s, stderr %r, exit %r, files %s" % (
            what, t.program_pid(), t.stderr(), exit_status, sorted(os.listdir(folder)))
        t.stop()
        raise AssertionError(why)
    return t


def trial(folder, keys, states, longest, what, signal=9):
    """Starts the program on the data, presses the keys, and at a random moment
    kills it (SIGKILL) or ends it (SIGTERM, SIGHUP)."""
    signal = random.choice([9, 9, 15, 1])
    what = "%s (signal %d)" % (what, signal)
    t = started(folder, what)
    try:
        t.keys(*keys)
        time.sleep(random.uniform(0, longest))
        pid = t.program_pid()
        if pid:
            os.kill(pid, signal)
        t.wait_exit(timeout=30)
        if signal != 9:
            check(t.flag("alternate_on") == "0", "%s: the terminal is given back" % what)
            left = [n for n in os.listdir(folder) if n.endswith(".$$$") and n != "tempmac.$$$"]
            check(not left, "%s: no half-written scratch file is left: %s" % (what, left))
    finally:
        t.stop()
    data = read(folder)
    check(len(data) % RECORD == 0, "%s: a whole number of records (%d bytes)" % (what, len(data)))
    matched = [i for i, s in enumerate(states) if data == s]
    check(bool(matched), "%s: the entry file is as before or as after a whole change" % what)
    started(folder, what + ", again").stop()  # started again, it shows the year
    return matched[0] if matched else -1


def pair_trial(folder, keys, states, longest, what, wait_for_intent=False):
    """Starts the program, presses the keys and kills it (SIGKILL) at a random moment (after the
    change's intent record is written, when asked); started again, the category and entry files
    must be one of the pairs in `states`."""
    entries = os.path.join(folder, "2026PWL.DAT")
    size = os.path.getsize(entries)
    t = started(folder, what)
    try:
        pid = t.program_pid()  # found before: finding it takes a while
        for k in keys:
            if isinstance(k, tuple):  # (text, row): wait for it first
                t.wait_for(k[0], row=k[1], timeout=30)
            else:
                t.keys(k)
        if wait_for_intent:
            # from here on the change must go through: its intent record is written
            deadline = time.time() + 30
            while not os.path.exists(os.path.join(folder, "purseworth.intent")) and time.time() < deadline:
                if os.path.getsize(entries) != size:
                    break  # done already
            check(time.time() < deadline, "%s: no intent record was written" % what)
        time.sleep(random.uniform(0, longest))
        os.kill(pid, 9)
        t.wait_exit(timeout=30)
    finally:
        t.stop()
    left = os.path.exists(os.path.join(folder, "purseworth.intent"))
    started(folder, what + ", again", timeout=60).stop()
    now = (read(folder, "2026CATS.DAT"), read(folder))
    matched = [i for i, s in enumerate(states) if now == s]
    check(bool(matched), "%s: the category and entry files agree, both as before or both as after" % what)
    check(not os.path.exists(os.path.join(folder, "purseworth.intent")), "%s: the intent record is gone" % what)
    return (matched[0] if matched else -1), left


def pair_trials(folder, outcomes):
    """Kills during a recode and during a category's removal with its entries."""
    cats = read(folder, "2026CATS.DAT")
    ordered = read(folder, "sorted.dat")
    first = categories_of(cats)[0]
    recoded_cats = b"".join(sorted(categories_of(cats)[1:] + [b"XY" + first[2:]], key=lambda r: r[:2].upper()))
    removed_cats = cats[18:]
    recode = [(cats, ordered), (recoded_cats, recoded(ordered, first[:2], b"XY"))]
    # once its intent record is written, the removal goes through: as before is no outcome then
    removal = [None, (removed_cats, without(ordered, first[:2]))]
    for name, keys, states, wait_for_intent in [
            # the first category given the code XY, its name kept
            ("recode", ["Right", "F3", "Enter", "Enter", "X", "Y", "Enter"], recode, False),
            # the first category removed, and with both answers y its entries
            ("removal", ["Right", "DC", "Enter", ("records? (y/N)", 12), "y", ("ARE YOU SURE? (y/N)", 15), "y"],
             removal, True)]:
        for n in range(4):
            write_file(folder, "2026CATS.DAT", cats)
            shutil.copy(os.path.join(folder, "sorted.dat"), os.path.join(folder, "2026PWL.DAT"))
            outcome, left = pair_trial(folder, keys, states, 0.3, "%s, kill %d" % (name, n), wait_for_intent)
            outcomes.setdefault(name, []).append(outcome)
            outcomes.setdefault(name + ", completed at the restart", []).append(left)
    write_file(folder, "2026CATS.DAT", cats)
    return 8


def main():
    folder = make_folder()
    unsorted, ordered = read(folder, "unsorted.dat"), read(folder, "sorted.dat")
    outcomes = {}
    kills = 0
    # the re-sort
    for n, signal in enumerate([9] * 15 + [15, 1]):
        shutil.copy(os.path.join(folder, "unsorted.dat"), os.path.join(folder, "2026PWL.DAT"))
        outcome = trial(folder, ["F5"], [unsorted, ordered], 0.6, "re-sort, kill %d" % n, signal)
        outcomes.setdefault("re-sort", []).append(outcome)
        kills += signal == 9
    # a macro play: six entries, each placed in order, each a whole change
    states = [ordered]
    macro = [("RE", -8500000), ("UT", -625000), ("UT", -382000), ("PH", -450000), ("IN", -279000), ("SA", 24000000)]
    notes = ["rent for the flat", "electricity", "water and sewage", "phone and internet", "household insurance",
             "monthly salary"]
    for (code, amount), note in zip(macro, notes):
        states.append(insert(states[-1], entry("12-22-26", code, amount, note)))
    for n, signal in enumerate([9] * 15 + [15, 1]):
        shutil.copy(os.path.join(folder, "sorted.dat"), os.path.join(folder, "2026PWL.DAT"))
        # F3, Play a Macro, the name "standard", today's date, Continue
        outcome = trial(folder, ["F3", "Enter", "Enter", "Enter", "Enter"], states, 3.0, "macro play, kill %d" % n,
                        signal)
        outcomes.setdefault("macro play", []).append(outcome)
        kills += signal == 9
    # a new entry: an expense of 12 in the first category, today, no note
    added = insert(ordered, entry("12-22-26", "AA", -120000, ""))
    for n, signal in enumerate([9] * 10 + [15]):
        shutil.copy(os.path.join(folder, "sorted.dat"), os.path.join(folder, "2026PWL.DAT"))
        keys = ["Insert", "e", "Enter", "Enter", "1", "2", "Enter", "Enter", "Enter"]
        outcome = trial(folder, keys, [ordered, added], 0.6, "new entry, kill %d" % n, signal)
        outcomes.setdefault("new entry", []).append(outcome)
        kills += signal == 9
    # the newest entry deleted from the entry editor
    for n, signal in enumerate([9] * 10 + [1]):
        shutil.copy(os.path.join(folder, "sorted.dat"), os.path.join(folder, "2026PWL.DAT"))
        outcome = trial(folder, ["Enter", "DC", "y"], [ordered, ordered[RECORD:]], 0.4, "deletion, kill %d" % n,
                        signal)
        outcomes.setdefault("deletion", []).append(outcome)
        kills += signal == 9
    kills += pair_trials(folder, outcomes)
    for name, seen in outcomes.items():
        print("%s: %d ends, outcomes (changes made) %s" % (name, len(seen), sorted(set(seen))))
    shutil.rmtree(folder, ignore_errors=True)
    print("%d kills with SIGKILL, the others by SIGTERM or SIGHUP" % kills)


run(main, limit=800)
