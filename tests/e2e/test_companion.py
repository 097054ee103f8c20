"""purseworth-tool as a user runs it: Debian's hledger and ledger (and
beancount's checker) read its exported journals and come to the program's own
figures; its report is byte for byte the one the interactive program writes
into a file; an import killed at any moment leaves the entry file as before
or with every row."""
import csv
import io
import os
import random
import shutil
import struct
import signal
import subprocess
import sys
import tempfile
import time

from terminal import FIXED_TIME, Terminal, check, run, run_report, sanitized

BINARY = os.path.abspath(sys.argv[1])
BUILD = os.path.dirname(BINARY)
TOOL = os.path.join(BUILD, "purseworth-tool")

CATEGORIES = [("AU", "Auto"), ("CA", "Caf\x82s"), ("FO", "Food"), ("GI", "Gifts"), ("PA", "Paycheck"),
              ("RE", "Rent"), ("b1", "lower case code")]
NOTES = ["groceries; the market", "*starred", "(in parentheses)", "!bang", 'say "cheese"', "back\\slash",
         "caf\x82 au lait", "", "tab\tand more", "semi ; colon  ;; twice", "a,b,c"]


def process(args, folder, **kw):
    return subprocess.run(args, cwd=folder, capture_output=True, **kw)


def need(program):
    if shutil.which(program) is None:
        raise AssertionError("%s is missing: make test installs it (make deps)" % program)


def write_year(folder):
    """A year of 400 entries over the categories, a code of no category and a zero amount among them."""
    rng = random.Random(7)
    with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
        for code, name in CATEGORIES:
            f.write(code.encode("latin-1") + name.ljust(16).encode("latin-1"))
    entries = []
    for i in range(400):
        code = rng.choice([c for c, _ in CATEGORIES] + ["QQ"])
        cents = rng.randint(0, 300000)
        amount = cents if code in ("PA", "GI") else -cents
        if i == 17:
            amount = 0
        date = "%02d-%02d-26" % (rng.randint(1, 12), rng.randint(1, 28))
        entries.append((date, code, amount * 100, rng.choice(NOTES)))
    entries.sort(key=lambda e: (e[0][6:8] + e[0][0:2] + e[0][3:5], e[1]), reverse=True)
    with open(os.path.join(folder, "2026PWL.DAT"), "wb") as f:
        for date, code, amount, note in entries:
            f.write(date.encode() + code.encode() + struct.pack("<q", amount) +
                    note.replace("\t", " ").encode("latin-1").ljust(40))
    return entries


def cents(text):
    """"-1,234.50" or "$-1234.5" as whole cents."""
    text = "".join(c for c in text if c in "-0123456789.")
    whole, _, fraction = text.partition(".")
    sign = -1 if whole.startswith("-") else 1
    return sign * (abs(int(whole or "0")) * 100 + int((fraction + "00")[:2]))


def report_figures(folder):
    """The program's own figures: per category code the report's signed sub total, and both totals."""
    report = process([TOOL, "report", "--year", "2026", "--from", "1", "--to", "12", "--kind", "summary"], folder)
    check(report.returncode == 0, "the report runs: %r" % report.stderr)
    code_of = {name: code for code, name in CATEGORIES}
    figures, section = {}, None
    for line in report.stdout.decode("latin-1").split("\r\n"):
        if "went OUT" in line:
            section = -1
        elif "came IN" in line:
            section = 1
        elif " %) " in line:
            figures[code_of[line[:16].rstrip()]] = section * cents(line[17:31])
        elif line.startswith(" Total Money"):
            figures["OUT" if "OUT" in line else "IN"] = cents(line[20:])
    return figures


# the accounts --accounts names gives the categories, for hledger and ledger and for beancount
NAMED = {code: name for code, name in CATEGORIES}
NAMED["CA"] = "Cafés"
BEAN_NAMED = dict(NAMED, CA="Cafes", b1="Lower-case-code")


def account_code(account, named=None):
    part = account.split(":", 1)[1]
    if named is not None:
        # a code of no category keeps its code; any other account is not the category's name
        return {name: code for code, name in named.items()}.get(part, part if part == "QQ" else "not named: " + part)
    return "b1" if part == "X6231" else part


def test_hledger_ledger_and_beancount_come_to_the_programs_figures():
    for program in ("hledger", "ledger", "bean-check", "bean-query"):
        need(program)
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        entries = write_year(folder)
        figures = report_figures(folder)
        year_total = sum(e[2] for e in entries) // 100
        no_category = sum(e[2] for e in entries if e[1] == "QQ") // 100

        def compare(name, balances, transactions, named=None):
            check(transactions == len(entries), "%s counts %d transactions, not %d" % (name, transactions, len(entries)))
            check(balances.get("assets:cash") == year_total,
                  "%s: assets:cash %r, the year's total %r" % (name, balances.get("assets:cash"), year_total))
            by_code = {}
            for account, value in balances.items():
                if account != "assets:cash" and value != 0:
                    code = account_code(account, named)
                    by_code[code] = by_code.get(code, 0) - value
            check(by_code.pop("QQ", 0) == no_category, "%s: the entries of no category" % name)
            expected = {c: v for c, v in figures.items() if c not in ("IN", "OUT")}
            check(by_code == expected, "%s's balances by category:\n%r\nthe report's:\n%r" % (name, by_code, expected))

        for accounts in ("codes", "names"):
            names = accounts == "names"
            for name in ("hledger", "ledger", "beancount", "csv"):
                done = process([TOOL, "export", "--year", "2026", "--format", name, "--accounts", accounts,
                                "--output", name + ".txt"], folder)
                check(done.returncode == 0 and done.stderr == b"", "export %s: %r" % (name, done.stderr))
            what = " (--accounts %s)" % accounts

            out = process(["hledger", "-f", "hledger.txt", "balance", "-O", "csv", "--no-total"], folder, text=True)
            check(out.returncode == 0, "hledger reads the journal%s: %s" % (what, out.stderr))
            balances = {row[0]: cents(row[1]) for row in csv.reader(io.StringIO(out.stdout)) if row[0] != "account"}
            stats = process(["hledger", "-f", "hledger.txt", "stats"], folder, text=True).stdout
            count = int([l.split(":")[1].split()[0] for l in stats.splitlines()
                         if l.split(":")[0].strip() == "Transactions"][0])
            compare("hledger" + what, balances, count, NAMED if names else None)

            out = process(["ledger", "-f", "ledger.txt", "balance", "--flat", "--no-total", "--empty", "-F",
                           "%(account)\t%(quantity(display_total))\n"], folder, text=True)
            check(out.returncode == 0 and out.stderr == "", "ledger reads the journal%s: %s" % (what, out.stderr))
            balances = {line.split("\t")[0]: cents(line.split("\t")[1]) for line in out.stdout.splitlines()}
            postings = process(["ledger", "-f", "ledger.txt", "csv", "--empty"], folder, text=True).stdout.count("\n")
            compare("ledger" + what, balances, postings // 2, NAMED if names else None)

            out = process(["bean-check", "beancount.txt"], folder, text=True)
            check(out.returncode == 0 and out.stderr == "", "bean-check%s: %s" % (what, out.stderr))
            out = process(["bean-query", "-q", "-f", "csv", "beancount.txt",
                           "select account, sum(number) as total group by account"], folder, text=True)
            balances = {row[0].strip().replace("Assets:Cash", "assets:cash"): cents(row[1])
                        for row in csv.reader(io.StringIO(out.stdout)) if row[0] != "account"}
            postings = process(["bean-query", "-q", "-f", "csv", "beancount.txt", "select count(id)"], folder,
                               text=True)
            compare("beancount" + what, balances, int(postings.stdout.split()[-1]) // 2,
                    BEAN_NAMED if names else None)

        with open(os.path.join(folder, "csv.txt"), encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
        check(rows[0] == ["date", "code", "category", "amount", "note"], "the CSV's heading: %r" % rows[0])
        check(sum(cents(r[3]) for r in rows[1:]) == year_total, "the CSV's amounts add up to the year's total")
        check(["2026-" + entries[-1][0][0:5], "CA", "Cafés"] == rows[1][:3] or rows[1][1] != "CA",
              "the oldest entry first, names in UTF-8: %r" % rows[1])
        check(any(r[4] == 'say "cheese"' for r in rows) and any(r[4] == "a,b,c" for r in rows),
              "notes with quotes and commas come back whole")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_the_chart_shows_the_reports_figures():
    need("rsvg-convert")
    import xml.etree.ElementTree as ElementTree
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        write_year(folder)
        figures = report_figures(folder)
        done = process([TOOL, "chart", "-y", "2026", "-o", "chart.svg"], folder)
        check(done.returncode == 0 and done.stderr == b"", "chart: %r" % done.stderr)
        svg = ElementTree.parse(os.path.join(folder, "chart.svg")).getroot()
        ns = {"svg": "http://www.w3.org/2000/svg"}
        check(svg.get("version") == "1.1", "an SVG 1.1 picture")

        def texts(kind):
            return [t.text for t in svg.iter("{http://www.w3.org/2000/svg}text") if t.get("class") == kind]

        check([cents(t.split("$")[1]) for t in texts("total-in")] == [figures["IN"]], "the chart's money in: %r" % texts("total-in"))
        check([cents(t.split("$")[1]) for t in texts("total-out")] == [figures["OUT"]], "the chart's money out: %r" % texts("total-out"))
        check(sum(cents(t) for t in texts("in-amount")) == figures["IN"] and len(texts("in-amount")) == 12,
              "the twelve months' money in adds up to the report's")
        check(sum(cents(t) for t in texts("out-amount")) == figures["OUT"], "the months' money out adds up")
        code_of = {name: code for code, name in CATEGORIES}
        code_of["Cafés"] = "CA"
        ranked = [(code_of[g.find("svg:text[@class='name']", ns).text], cents(g.find("svg:text[@class='amount']", ns).text))
                  for g in svg.iter("{http://www.w3.org/2000/svg}g") if g.get("class") == "category"]
        expected = sorted(((c, -v) for c, v in figures.items() if c not in ("IN", "OUT") and v < 0),
                          key=lambda cv: -cv[1])[:10]
        check(ranked == expected, "the largest expense categories, the report's sub totals:\n%r\n%r" % (ranked, expected))
        done = process(["rsvg-convert", "chart.svg", "-o", "chart.png"], folder)
        png = open(os.path.join(folder, "chart.png"), "rb").read() if done.returncode == 0 else b""
        check(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">I", png[16:20])[0] == int(svg.get("width")),
              "rsvg-convert draws the chart: %r" % done.stderr)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_the_tools_report_is_the_programs():
    folder = tempfile.mkdtemp(prefix="pwtool.")
    write_year(folder)
    t = Terminal(BINARY, folder=folder)
    try:
        t.past_reminders()
        run_report(t, categories=[["Down", "Down"], []], months=("3", "11"), kind="f", name="program.txt",
                   note="  Spring to autumn")  # FO and AU
        program = open(os.path.join(folder, "program.txt"), "rb").read()
        settings = open(os.path.join(folder, "PERSONAL.DAT"), "rb").read()
        # faketime preloads its library; a sanitizer build must accept that
        tool = process(["faketime", FIXED_TIME, TOOL, "report", "--year", "2026", "--from", "3", "--to", "11",
                    "--kind", "full", "--categories", "FO,AU", "--note", "  Spring to autumn"], folder,
                   env=dict(os.environ, LC_ALL="C.UTF-8", ASAN_OPTIONS="verify_asan_link_order=0"))
        check(tool.returncode == 0, "the tool's report: %r" % tool.stderr)
        check(tool.stdout == program, "the tool's report is the program's, byte for byte:\n%r\n%r" %
              (tool.stdout[:400], program[:400]))
        check(b" Category: Food" in program and b"Spring to autumn" in program, "the report holds what was asked")
        check(open(os.path.join(folder, "PERSONAL.DAT"), "rb").read() == settings, "the tool stamps no date")
    finally:
        t.close()


def test_exit_statuses_of_the_binary():
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        write_year(folder)
        for args, status, where in [([], 2, "stderr"), (["export", "--help"], 0, "stdout"),
                                    (["export", "--year", "1999", "--format", "csv"], 1, "stderr"),
                                    (["check"], 1, "stdout"), (["report", "--year", "2026"], 2, "stderr")]:
            done = process([TOOL] + args, folder)
            check(done.returncode == status, "%r ends with %d, not %d" % (args, done.returncode, status))
            check(getattr(done, where) != b"", "%r says why on %s" % (args, where))
        check(sorted(os.listdir(folder)) == ["2026CATS.DAT", "2026PWL.DAT"], "nothing made: %r" % os.listdir(folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_an_import_killed_at_any_moment_adds_all_rows_or_none():
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        rng = random.Random(3)
        with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
            f.write(b"FOFood            RERent            ")
        records = sorted((("%02d-%02d-26" % (rng.randint(1, 12), rng.randint(1, 28))).encode() + b"FO" +
                          struct.pack("<q", -rng.randint(0, 10 ** 8)) + b"old".ljust(40) for _ in range(300000)),
                         key=lambda r: r[6:8] + r[0:2] + r[3:5] + r[8:10], reverse=True)
        before = b"".join(records)
        with open(os.path.join(folder, "bank.csv"), "w") as f:
            for i in range(50000):
                f.write("2026-%02d-%02d,-%d.%02d,row %d,RE\n" % (rng.randint(1, 12), rng.randint(1, 28),
                                                              rng.randint(0, 999), rng.randint(0, 99), i))
        entry_file = os.path.join(folder, "2026PWL.DAT")
        command = [TOOL, "import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column",
                   "2", "--note-column", "3", "--code-column", "4"]
        with open(entry_file, "wb") as f:
            f.write(before)
        start = time.time()
        check(process(command, folder).returncode == 0, "the import runs")
        whole = time.time() - start
        after = open(entry_file, "rb").read()
        check(len(after) == len(before) + 50000 * 58, "the import adds every row")
        outcomes = set()
        for _ in range(20):
            with open(entry_file, "wb") as f:
                f.write(before)
            tool = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, whole))
            tool.send_signal(signal.SIGKILL)
            tool.wait()
            data = open(entry_file, "rb").read()
            check(data in (before, after), "killed, the entry file is neither as before nor as after")
            outcomes.add(data == after)
        print("import: 20 kills, outcomes (all rows added) %r" % sorted(outcomes))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_standard_input_and_a_line_of_2_gb():
    """A statement piped in as -, and a CSV line of 2 GB (a sparse file) read
    in bounded memory: its row is added, its note cut as every note is."""
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
            f.write(b"FOFood            ")
        entry_file = os.path.join(folder, "2026PWL.DAT")
        open(entry_file, "wb").close()
        csv_args = ["--date-column", "1", "--amount-column", "2", "--note-column", "3", "--code", "fo"]
        done = process([TOOL, "import", "-y", "2026", "--csv", "-"] + csv_args, folder,
                       input=b"2026-01-05,-1.50,from a pipe\n")
        check(done.returncode == 0, "import --csv -: %r" % done.stderr)
        qif = b"!Type:Bank\nD1/6/26\nT-2\nPfrom a pipe too\n^\n"
        done = process([TOOL, "import", "-y", "2026", "--qif", "-", "--code", "FO"], folder, input=qif)
        check(done.returncode == 0, "import --qif -: %r" % done.stderr)
        done = process([TOOL, "import", "-y", "2026", "--csv", "-", "--code", "FO"], folder,
                       input=b"Datum;Verwendungszweck;Betrag\n08.01.2026;by its heading;-4,00\n")
        check(done.returncode == 0 and b"read by its heading on line 1" in done.stdout,
              "import --csv - by its heading: %r %r" % (done.stdout, done.stderr))
        ofx = (b"OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
               b"<CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
               b"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260107<TRNAMT>-3.25<FITID>1<NAME>AT&T from a pipe</STMTTRN>"
               b"</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n")
        done = process([TOOL, "import", "-y", "2026", "--ofx", "-", "--code", "FO"], folder, input=ofx)
        check(done.returncode == 0, "import --ofx -: %r" % done.stderr)
        data = open(entry_file, "rb").read()
        check(data == b"01-08-26FO" + struct.pack("<q", -40000) + b"by its heading".ljust(40) +
              b"01-07-26FO" + struct.pack("<q", -32500) + b"AT&T from a pipe".ljust(40) +
              b"01-06-26FO" + struct.pack("<q", -20000) + b"from a pipe too".ljust(40) +
              b"01-05-26FO" + struct.pack("<q", -15000) + b"from a pipe".ljust(40),
              "the statements read from standard input: %r" % data)
        if sanitized(TOOL):
            return  # a debug build with AddressSanitizer takes minutes over 2 GB
        with open(os.path.join(folder, "long.csv"), "wb") as f:
            f.write(b"2026-02-01,-3.00,")
            f.truncate(2 ** 31 + 100)  # the rest of its one line: zero bytes, never written to disk
        tool = subprocess.Popen([TOOL, "import", "-y", "2026", "--csv", "long.csv"] + csv_args, cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(tool.pid, 0)
        check(os.waitstatus_to_exitcode(status) == 0, "the import of a line of 2 GB: %r" % tool.stderr.read())
        peak = usage.ru_maxrss * 1024
        print("a line of 2 GB read with a peak of %.1f MiB" % (peak / 2 ** 20))
        check(peak < 256 * 2 ** 20, "the line of 2 GB takes %d MiB" % (peak // 2 ** 20))
        check(open(entry_file, "rb").read()[:58] == b"02-01-26FO" + struct.pack("<q", -30000) + b" " * 40,
              "the long line's row is added")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_a_signal_removes_the_scratch_file():
    """SIGINT, SIGTERM and SIGHUP while the import writes its scratch file: the
    file goes with the tool, and the entry file is as before or as after."""
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
            f.write(b"FOFood            ")
        before = b"".join(b"12-01-26FO" + struct.pack("<q", -100) + b"old".ljust(40) for _ in range(1000000))
        entry_file = os.path.join(folder, "2026PWL.DAT")
        with open(entry_file, "wb") as f:
            f.write(before)
        with open(os.path.join(folder, "bank.csv"), "w") as f:
            f.write("2026-03-01,-1.00,row,FO\n")
        scratch = os.path.join(folder, "2026PWL.$$$")
        command = [TOOL, "import", "-y", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
                   "--note-column", "3", "--code-column", "4"]
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            caught = False
            for _ in range(20):  # until a signal lands while the scratch file is there
                tool = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                while tool.poll() is None and not os.path.exists(scratch):
                    pass
                if tool.poll() is None:
                    tool.send_signal(sig)
                status = tool.wait()
                if status == -sig:
                    caught = True
                    check(not os.path.exists(scratch), "%s leaves the scratch file behind" % sig.name)
                    data = open(entry_file, "rb").read()  # the rename may have come just before the signal
                    check(data == before or len(data) == len(before) + 58,
                          "%s: the entry file is as before or as after" % sig.name)
                    break
                with open(entry_file, "wb") as f:
                    f.write(before)
            check(caught, "%s never landed while the import ran" % sig.name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_a_commands_memory_is_bounded_by_its_work():
    """Over a year of 1,000,000 entries each command holds at most 16 MiB and
    8 bytes an entry; the full report's mapped entry file is the system's
    cache, read in place, and is not counted against it."""
    if sanitized(TOOL):
        return  # AddressSanitizer's shadow memory would be counted
    folder = tempfile.mkdtemp(prefix="pwtool.")
    try:
        with open(os.path.join(folder, "2026CATS.DAT"), "wb") as f:
            f.write(b"FOFood            PAPaycheck        ")
        count = 1000000  # in the order of the program's F5, newest first, so that check finds no fault
        with open(os.path.join(folder, "2026PWL.DAT"), "wb") as f:
            # a day at a time: a child's peak counts what its parent held as it started
            for month, day in ((month, day) for month in range(12, 0, -1) for day in (28, 14, 1)):
                f.write((b"%02d-%02d-26PA" % (month, day) + struct.pack("<q", 123400) + b"pay".ljust(40)) *
                        (count // 72))
                f.write((b"%02d-%02d-26FO" % (month, day) + struct.pack("<q", -5600) + b"a note".ljust(40)) *
                        (count // 72 + (count % 72 if month == day == 1 else 0)))
        with open(os.path.join(folder, "bank.csv"), "w") as f:
            f.write("2026-03-01,-1.00,row\n")
        bound = 16 * 2 ** 20 + 8 * count
        mapped = 58 * count
        for args, allowed in [
            (["import", "-y", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
              "--note-column", "3", "--code", "FO"], bound),
            (["check", "-y", "2026"], bound),
            (["report", "-y", "2026", "--kind", "summary", "-o", os.devnull], bound),
            (["report", "-y", "2026", "--kind", "full", "-o", os.devnull], bound + mapped),
            (["history", "-y", "2026"], bound),
            (["undo"], bound),
        ]:
            # A child started by vfork counts the peak of its parent's memory as its own: the
            # parent's peak comes down to what it holds now, far less than the bound
            with open("/proc/self/clear_refs", "w") as f:
                f.write("5")
            tool = subprocess.Popen([TOOL] + args, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            _, status, usage = os.wait4(tool.pid, 0)
            check(os.waitstatus_to_exitcode(status) == 0, "%s: %r" % (args[0], tool.stderr.read()))
            tool.stderr.close()
            peak = usage.ru_maxrss * 1024
            print("%s %s: a peak of %.1f MiB" % (args[0], args[-1], peak / 2 ** 20))
            check(peak <= allowed, "%s holds %.1f MiB, more than %.1f MiB" % (
                " ".join(args[:3]), peak / 2 ** 20, allowed / 2 ** 20))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# the memory test first, while this process holds little: a child started by vfork counts it
run(test_a_commands_memory_is_bounded_by_its_work, test_hledger_ledger_and_beancount_come_to_the_programs_figures, test_the_chart_shows_the_reports_figures,
    test_the_tools_report_is_the_programs,
    test_exit_statuses_of_the_binary, test_an_import_killed_at_any_moment_adds_all_rows_or_none,
    test_standard_input_and_a_line_of_2_gb, test_a_signal_removes_the_scratch_file)
