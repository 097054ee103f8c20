"""Errors the program cannot handle end it cleanly: a file grown past the
file-size limit in the middle of a change (as a full disk would) ends it with the error and the file name on standard error, exit
status 1, the terminal given back and the data file as it was; a signal at
any screen, or a crash, gives the terminal back and leaves the files whole."""
import os
import shutil
import struct
import tempfile

from terminal import SHARE, Terminal, binary, check, run, run_report, sanitized

BINARY = binary()


def year_folder(entries):
    folder = tempfile.mkdtemp(prefix="pwerr.")
    settings = bytearray(b"Your Name (run SETUP)".ljust(28) + bytes(3) + bytes(2) + b" " * 60 + b"\0$\0")
    for c in (4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14):
        settings += struct.pack("<h", c)
    settings += bytes(500) + struct.pack("<h", 1) + b"12-22-2026"
    with open(os.path.join(folder, "PERSONAL.DAT"), "wb") as f:
        f.write(settings)
    data = b"".join(("11-%02d-26" % (1 + i % 28)).encode() + b"AB" + struct.pack("<q", i * 100) +
                    ("entry %d" % i).encode().ljust(40) for i in range(entries))
    with open(os.path.join(folder, "2026PWL.DAT"), "wb") as f:
        f.write(data)
    with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
        f.write(b"ABAlpha".ljust(18))
    return folder, data


def test_a_file_size_limit_during_a_re_sort():
    folder, data = year_folder(5000)  # 290,000 bytes, out of date order
    # the scratch copy cannot grow past 100 KiB
    t = Terminal(BINARY, folder=folder, wrapper="sh -c 'ulimit -f 100; exec \"$0\" \"$@\"'")
    try:
        t.wait_for("records for all categories", row=24)
        t.keys("F5")
        status = t.wait_exit()
        check(status == 1, "exit status 1 after the limit: %d" % status)
        check(t.stderr().strip() == "purseworth: File too large: 2026PWL.DAT",
              "the error and the file: %r" % t.stderr())
        check(t.flag("alternate_on") == "0", "the terminal is given back")
        check(t.flag("cursor_flag") == "1", "the cursor is shown again")
        with open(os.path.join(folder, "2026PWL.DAT"), "rb") as f:
            check(f.read() == data, "the entry file is as it was")
        check(not any(n.endswith(".$$$") for n in os.listdir(folder)), "no scratch file is left")
    finally:
        t.close()


def test_out_of_memory_in_a_report():
    # a full report's places of its entries do not fit: the error ends the program as a file error does
    if sanitized(BINARY):
        return  # AddressSanitizer cannot run under a limit of memory
    folder, _ = year_folder(0)
    with open(os.path.join(folder, "2026PWL.DAT"), "wb") as f:
        f.write((b"12-01-26AB" + struct.pack("<q", 10000) + b"salary".ljust(40)) * 2000000)  # 116 MB
    # 4 MB of data (the entry file mapped for reading is not counted): the
    # main screen, but not the 8 MB of the report's places of the entries
    t = Terminal(BINARY, folder=folder, wrapper="sh -c 'ulimit -d 4000; exec \"$0\" \"$@\"'")
    try:
        t.wait_for("records for all categories", row=24)
        run_report(t, kind="f", name="out.txt", done=False)  # a full report holds its entries
        status = t.wait_exit(timeout=30)
        check(status == 1, "exit status 1 when memory runs out: %d" % status)
        check(t.stderr() == "purseworth: Out of memory\n", "the error: %r" % t.stderr())
        check(t.flag("alternate_on") == "0", "the terminal is given back")
        check(t.flag("cursor_flag") == "1", "the cursor is shown again")
        check(not any(n.endswith(".$$$") for n in os.listdir(folder)), "no scratch file is left")
    finally:
        t.close()


def test_signals_at_every_kind_of_screen():
    # each signal at a screen waiting for a key: the terminal comes back, the
    # files stay whole, and no scratch file is left (a list, a viewed text, a report's)
    screens = [
        ("the main screen", [], "records for all categories"),
        ("the entry editor", ["Enter"], "SAVE CHANGES"),
        ("the category browser", ["Right"], "SELECT Category"),
        ("a field being typed", ["Insert", "i", "Enter", "Enter"], "Amount"),
        ("the report options", ["F4"], "(A)ll categories"),
        ("setup", ["F10"], "Current User name"),
        ("help", ["F1"], "Navigation"),
        ("the manual", ["F1", "m"], "User's Manual"),
        ("a report on the screen", ["F4", "a", "1", "Enter", "1", "2", "Enter", "s", "Down", "Down", "Down", "Enter",
                                    "n"], "FILE BROWSER"),
    ]
    for signal in (15, 1):
        for name, keys, shown in screens:
            folder, data = year_folder(50)
            shutil.copy(os.path.join(SHARE, "pwl.man"), folder)
            before = {n: open(os.path.join(folder, n), "rb").read() for n in os.listdir(folder)}
            t = Terminal(BINARY, folder=folder)
            try:
                t.wait_for("records for all categories", row=24)
                if keys:
                    t.keys(*keys)
                t.wait_for(shown)
                os.kill(t.program_pid(), signal)
                t.wait_exit()
                what = "signal %d at %s" % (signal, name)
                check(t.flag("alternate_on") == "0", what + ": the terminal is given back")
                check(t.flag("cursor_flag") == "1", what + ": the cursor is shown again")
                for n, b in before.items():
                    if n != "PERSONAL.DAT":  # stamped at the sign-in
                        check(open(os.path.join(folder, n), "rb").read() == b, what + ": %s unchanged" % n)
                check(not any(n.endswith(".$$$") for n in os.listdir(folder)),
                      what + ": no scratch file is left: %r" % os.listdir(folder))
            finally:
                t.close()


def test_a_crash_gives_the_terminal_back():
    # an abort, a bad address and a bus error restore the terminal as SIGTERM does, then end the program by the signal
    for signal in (6, 11, 7):
        folder, _ = year_folder(50)
        t = Terminal(BINARY, folder=folder, wrapper="sh -c 'ulimit -c 0; exec \"$0\" \"$@\"'")
        try:
            t.wait_for("records for all categories", row=24)
            os.kill(t.program_pid(), signal)
            status = t.wait_exit()
            what = "signal %d" % signal
            check(status == 128 + signal, what + ": ended by the signal (status %d)" % status)
            check(t.flag("alternate_on") == "0", what + ": the terminal is given back")
            check(t.flag("cursor_flag") == "1", what + ": the cursor is shown again")
        finally:
            t.close()


run(test_a_file_size_limit_during_a_re_sort, test_out_of_memory_in_a_report, test_signals_at_every_kind_of_screen,
    test_a_crash_gives_the_terminal_back)
