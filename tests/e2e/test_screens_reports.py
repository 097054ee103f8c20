"""The report options and reports in a real terminal, row by row: the dialog's
boxes, the category picker and the selected panel, the month refusals, the
destinations, a summary into a file, a full report with a note on the
screen, a file that cannot be opened, and ESC at each question; on a terminal
of eight colours."""
import os

from terminal import (CATEGORIES, HIGHLIGHT1, INFO, MAIN, MAIN_BAR, Terminal, another, binary, box, check, coloured,
                      new_folder, pick, read_file, report_months, report_options, run, run_report, shows, write_year)

BINARY = binary()
ENTRIES = [("12-20-26", "FO", -150, "groceries"), ("12-01-26", "RE", -450, "rent"), ("11-30-26", "SA", 2000, "salary"),
           ("11-10-26", "FO", -50, "market"), ("10-05-26", "SA", 1000, "bonus")]
OPTIONS_BAR = " <ESC>│   │ Specify report parameters...".ljust(80, "█")
DESTINATIONS = ["Printer Port LPT1", "Printer Port LPT2", "Printer Port LPT3", "Display on SCREEN", "FILE"]


def test_report_options_and_reports():
    folder = new_folder()
    write_year(folder, CATEGORIES, ENTRIES)
    # on a terminal of eight colours: bright ones are bold
    t = Terminal(BINARY, folder=folder, env={"TERM": "xterm"})
    try:
        t.past_reminders()
        report_options(t)
        s = t.snap()
        shows(s, 1, 1, OPTIONS_BAR, "the dialog's bar")
        coloured(s, 1, 1, len(OPTIONS_BAR.rstrip("█")), MAIN_BAR, "the dialog's bar")
        coloured(s, 10, 36, 60, INFO, "the screen cleared in the information colours")
        box(s, 2, 1, 4, 35, 1, MAIN, False, "the scope question")
        box(s, 2, 61, 23, 80, 1, (HIGHLIGHT1, 1), False, "the category panel")
        shows(s, 3, 64, "♦ categories ♦")
        shows(s, 4, 64, "AU Automobile")

        # picked categories: one, the same again (a bell, not added), one from the second page, ESC adds nothing
        t.keys("x", "s")  # other keys than the answers are ignored
        pick(t, [])
        s = t.snap()
        box(s, 2, 37, 23, 59, 1, MAIN, False, "the selected panel")
        shows(s, 3, 39, "    Selected ")
        box(s, 2, 61, 23, 80, 2, MAIN, False, "the picker")
        shows(s, 4, 65, "AU Automobile")
        shows(s, 22, 63, " (MORE...)      ")
        check(s.colour(4, 63) == MAIN, "the picker's pointer")
        t.press("PageDown", until="CL Clothing", row=4, column=65)
        t.press("PageUp", until="AU Automobile", row=4, column=65)
        t.keys("Down", "Down", "Down", "Down", "Down", "Enter")
        another(t)
        s = t.snap()
        shows(s, 5, 39, "FO Food            ", "the first pick")
        shows(s, 3, 64, "♦ categories ♦", "the panel after a pick")
        box(s, 5, 1, 7, 35, 1, MAIN, False, "the question for another")
        bells = t.bells()
        t.keys("y")
        pick(t, ["Down", "Down", "Down", "Down", "Down", "Enter"])
        another(t)
        t.wait_bell(bells)
        t.keys("y")
        pick(t, ["PageDown"] + ["Down"] * 12 + ["Enter"])
        t.wait_for("RE Rent            ", row=6, column=39)
        another(t)
        t.keys("y")
        pick(t, ["Escape"])
        another(t)
        s = t.snap()
        shows(s, 6, 39, "RE Rent            ", "the second pick")
        shows(s, 7, 39, " " * 19, "nothing added by ESC")
        t.keys("n")

        # the months: 13 refused, then a last month before the first asks both again
        report_months(t, "13")
        t.wait_for("  ", row=9, column=28)
        report_months(t, "11", "10")
        t.wait_for("Begin with month number    ", row=9, column=4)
        t.wait_for("  ", row=9, column=28)
        check(t.bells() >= bells + 3, "a bell for each refused month")
        report_months(t, "11", "12")
        t.wait_for("(S)ummary or (F)ull report ?", row=15, column=4)
        s = t.snap()
        shows(s, 9, 4, "Begin with month number 11")
        shows(s, 12, 4, "...through month number 12")
        box(s, 8, 1, 10, 35, 1, MAIN, False, "the first month")
        box(s, 11, 1, 13, 35, 1, MAIN, False, "the last month")
        box(s, 14, 1, 16, 35, 1, MAIN, False, "the kind")
        t.keys("s")

        # the destinations; FILE asks for a name, again when none is typed
        t.wait_for(" Send to... ", row=17, column=6)
        s = t.snap()
        box(s, 17, 1, 23, 35, 1, MAIN, False, "the destinations")
        for row, text in enumerate(DESTINATIONS, 18):
            shows(s, row, 7, text)
        shows(s, 18, 5, "►")
        check(s.colour(18, 5) == MAIN, "the destination pointer")
        t.keys("Up", "Enter")
        # the name field: the main colours reversed (a bright background shows as its dark one)
        t.wait_colour(24, 3, (1, 7))
        coloured(t.snap(), 24, 3, 62, (1, 7), "the file name field")
        t.press("Enter", bell=True)
        t.type("out.txt", "Enter", until="Add one-line note to top of report? (y/N)", row=12, column=10)
        box(t.snap(), 11, 8, 13, 52, 2, INFO, True, "the note question")
        t.keys("Enter")
        t.main_screen()
        report = read_file(folder, "out.txt").split(b"\r\n")
        check(report[2] == b"For the period 11/26 through 12/26, inclusive.", "the period: %r" % report[2])
        for line in [b"Food            $        200.00 ( 30.77 %) " + b"|" * 15,
                     b"Rent            $        450.00 ( 69.23 %) " + b"|" * 34,
                     b" Total Money OUT -> $        650.00", b" Total Money IN ->  $          0.00",
                     b" a DEFICIT of    $        650.00"]:
            check(line in report, "the summary has %r:\n%s" % (line, b"\n".join(report).decode()))
        check(not any(b"Line items" in line for line in report), "a summary has no line items")

        # all categories, December only, in full, with a note, on the screen
        report_options(t)
        t.press("a", until="* All Categories are Selected *", row=6, column=3)
        box(t.snap(), 5, 1, 7, 35, 1, MAIN, False, "all categories")
        report_months(t, "12")
        t.wait_for("...through month number 12", row=12, column=4)  # not asked
        t.press("f", until="Display on SCREEN", row=21, column=7)
        t.press("Down", "Down", "Down", "Enter", until="Add one-line note to top of report? (y/N)", row=12, column=10)
        t.press("y", until=" Enter Your Note... ", row=1, column=3)
        s = t.snap()
        box(s, 1, 1, 3, 80, 2, INFO, False, "the note")
        coloured(s, 2, 3, 78, INFO, "the note's field")
        t.type("Year end", "Enter", until="Thistlegrange FILE BROWSER", row=24)
        s = t.snap()
        shows(s, 1, 1, ("Cashflow Record for " + "Your Name (run SETUP)".ljust(28) + "           Printed: 12-22-2026")
              .ljust(80), "the report's heading")
        coloured(s, 1, 1, 80, MAIN_BAR, "the heading")
        shows(s, 2, 1, "-" * 78 + "  ")
        shows(s, 3, 1, "For the period 12/26 through 12/26, inclusive.")
        shows(s, 6, 1, "Year end".ljust(80), "the note")
        coloured(s, 6, 1, 80, MAIN, "the report's body")
        shows(s, 8, 1, " --- Summary of money that went OUT ---")
        check(any(s.row(r).startswith("Rent            $        450.00 ( 75.00 %) " + "▒" * 34) for r in range(2, 24)),
              "a shaded bar on the screen:\n" + s.text())
        t.press("End", until="Report created with the Thistlegrange Purseworth Program", row=22)
        s = t.snap()
        shows(s, 23, 1, "-" * 78, "the report's last line")
        check(" 12-20-26  $        150.00  groceries" in s.text(), "the line items:\n" + s.text())
        t.keys("Escape")
        t.main_screen()
        left = [n for n in os.listdir(folder) if n.endswith(".$$$")]
        check(not left, "the report's scratch files are gone: %r" % left)

        # a file that cannot be opened: the error's description and the name, then the main screen
        run_report(t, months=("12",), name="no/such/folder.txt", done=False)
        t.wait_for("Path not found: no/such/folder.txt", row=12, column=20)
        t.main_screen()

        # ESC at the first question, at the kind, and the Left arrow in the destinations leave the dialog
        for keys in [["Escape"], ["a", "5", "Enter", "5", "Enter", "Escape"],
                     ["a", "5", "Enter", "5", "Enter", "s", "Left"]]:
            report_options(t)
            t.keys(*keys)
            t.main_screen()
        t.quit()
    finally:
        t.close()


run(test_report_options_and_reports)
