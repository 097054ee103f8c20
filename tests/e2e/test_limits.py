"""purseworth-tool at the limits a user or a system sets: under a file-size
limit (ulimit -f) an import, an export and a report to a file end with "File
too large" and the file's name, exit status 1, no scratch file left and the
year's files as they were; under a limit of memory (ulimit -v) every command
either does its work or ends with "Out of memory" and exit status 1, never
with a signal, whatever allocation it was at."""
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

from terminal import check, run, sanitized

TOOL = os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "purseworth-tool")
ENTRIES = 20000  # 1,160,000 bytes
IMPORT = ["import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
          "--note-column", "3", "--code", "FO", "--date-format", "MM/DD/YYYY"]


def year_folder(root):
    """A ledger folder made by init, its year of ENTRIES entries and a bank's statement to import."""
    folder = os.path.join(root, "ledger")
    made = subprocess.run([TOOL, "init", "--year", "2026", folder], capture_output=True)
    check(made.returncode == 0, "init makes the folder: %r" % made.stderr)
    with open(os.path.join(folder, "2026PWL.DAT"), "wb") as f:
        for i in range(ENTRIES):
            f.write(("%02d-%02d-26" % (12 - i * 12 // ENTRIES, 28 - i % 28)).encode() + b"FO" +
                    struct.pack("<q", -(i + 1) * 10000) + ("entry %d" % i).encode().ljust(40))
    with open(os.path.join(folder, "bank.csv"), "w") as f:
        f.write("".join("12/%02d/2026,-%d.50,shop %d\n" % (1 + i % 28, i, i) for i in range(100)))
    return folder


def year_files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder)) if n.startswith("2026")}


def scratch_files(folder):
    return [n for _, _, names in os.walk(folder) for n in names if n.endswith(".$$$")]


def tool(args, folder, limit=None, size=None):
    """The tool run in the folder under a limit of address space and of file size (bytes)."""
    def limits():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        if size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return subprocess.run([TOOL] + args, cwd=folder, capture_output=True, preexec_fn=limits)


def test_a_file_size_limit_ends_a_command_with_its_words():
    root = tempfile.mkdtemp(prefix="pwlimits.")
    try:
        folder = year_folder(root)
        before = year_files(folder)
        for args, name in ((IMPORT, "2026PWL.DAT"),
                           (["export", "--year", "2026", "--format", "csv", "-o", "out.csv"], "out.csv"),
                           (["report", "--year", "2026", "--kind", "full", "-o", "report.txt"], "report.txt")):
            done = tool(args, folder, size=256 * 1024)
            what = " ".join(args[:1] + args[-2:])
            check(done.returncode == 1, "%s: exit status 1 past the file-size limit, not %d" % (what, done.returncode))
            check(done.stderr == b"purseworth-tool: File too large: %s\n" % name.encode(),
                  "%s: the error and the file: %r" % (what, done.stderr))
            check(scratch_files(folder) == [], "%s: no scratch file is left: %s" % (what, scratch_files(folder)))
            check(year_files(folder) == before, "%s: the year's files are as they were" % what)
    finally:
        shutil.rmtree(root)


def smallest_limit(folder):
    """The smallest address space (to 64 KiB) in which the tool starts and ends; None when none up to 1 GiB does."""
    low, high = 1 << 20, 1 << 30
    if tool(["--version"], folder, limit=high).returncode != 0:
        return None
    while high - low > 64 * 1024:
        middle = (low + high) // 2
        if tool(["--version"], folder, limit=middle).returncode == 0:
            high = middle
        else:
            low = middle
    return high


def test_every_command_ends_with_out_of_memory_or_its_work():
    if sanitized(TOOL):
        print("skipped: AddressSanitizer cannot run under a limit of address space")
        return
    root = tempfile.mkdtemp(prefix="pwlimits.")
    try:
        folder = year_folder(root)
        base = smallest_limit(folder)
        if not check(base is not None, "the tool starts in 1 GiB of address space"):
            return
        commands = [IMPORT, ["export", "--year", "2026", "--format", "csv", "-o", "out.csv"],
                    ["report", "--year", "2026", "--kind", "summary"],
                    ["report", "--year", "2026", "--kind", "full", "-o", "report.txt"],
                    ["chart", "--year", "2026", "-o", "chart.svg"], ["check", "--year", "2026"],
                    ["init", "--year", "2026", "NEW"], ["help", "import"]]
        out_of_memory = re.compile(rb"purseworth-tool: Out of memory(: \S+)?\n\Z")
        runs = 0
        for args in commands:
            what = " ".join(args[:3])
            # from the least the tool starts in up, a little more each time, until the command does its work
            limit, ran_out, number = base, 0, 0
            while True:
                number += 1
                place = [a.replace("NEW", "new%d" % number) for a in args]
                before = year_files(folder)
                done = tool(place, folder, limit=limit)
                runs += 1
                if done.returncode != 1 or not out_of_memory.match(done.stderr):
                    break
                ran_out += 1
                check(scratch_files(folder) == [], "%s in %d KiB: no scratch file is left" % (what, limit >> 10))
                check(year_files(folder) == before, "%s in %d KiB: the year's files are as they were" % (what, limit >> 10))
                if not check(limit < base + (1 << 30), "%s: done in a GiB more than the least" % what):
                    break
                limit += max(64 * 1024, (limit - base) // 4)
            if args[0] == "help":
                continue  # it needs no more than the least
            check(ran_out > 0, "%s: ran out of memory in %d KiB" % (what, base >> 10))
            check(done.returncode in (0, 1) and (done.returncode == 0 or args[0] == "check") and done.stderr == b"",
                  "%s in %d KiB: done, or out of memory, not %d %r" % (what, limit >> 10, done.returncode,
                                                                       done.stderr[-300:]))
        print("%d runs under limits from %d KiB up" % (runs, base >> 10))
    finally:
        shutil.rmtree(root)


run(test_a_file_size_limit_ends_a_command_with_its_words, test_every_command_ends_with_out_of_memory_or_its_work)
