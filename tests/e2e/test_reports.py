"""The real program in a terminal: F4, a report shown on the screen with its
shaded bars, and a report into a file."""
import os

from terminal import (Terminal, binary, check, folder_files, new_folder, read_file, report_answers, report_options, run,
                      run_report, write_year)

BINARY = binary()


def test_reports_on_the_screen_and_into_a_file():
    folder = new_folder()
    write_year(folder, [("FO", "Food"), ("RE", "Rent"), ("SA", "Salary")],
               [("12-20-26", "FO", -150, "groceries"), ("12-01-26", "RE", -450, "rent"),
                ("11-30-26", "SA", 2000, "salary")])
    t = Terminal(BINARY, folder=folder)
    try:
        t.past_reminders()
        report_options(t)
        check(t.row(1).startswith(" <ESC>│   │ Specify report parameters..."), "the dialog's bar: %r" % t.row(1))
        report_answers(t, months=("11", "12"), kind="f", to="SCREEN")
        t.wait_for("Cashflow Record for", row=1)
        screen = t.text()
        check("Rent            $        450.00 ( 75.00 %) " + "▒" * 34 in [l.rstrip() for l in screen],
              "the shaded bar of the largest share:\n%s" % "\n".join(screen))
        check("Food            $        150.00 ( 25.00 %) " + "▒" * 11 in [l.rstrip() for l in screen], "a shorter bar")
        t.press("Escape", until="records for all categories", row=24)
        check(folder_files(folder) == ["2026CATS.DAT", "2026PWL.DAT", "PERSONAL.DAT"],
              "the scratch files are gone: %r" % os.listdir(folder))

        run_report(t, months=("12",), to="FILE", name="december.txt", note="Year end")
        report = read_file(folder, "december.txt")
        check(report.split(b"\r\n")[5] == b"Year end".ljust(76), "the note line: %r" % report.split(b"\r\n")[5])
        check(b"Rent            $        450.00 ( 75.00 %) " + b"|" * 34 + b"\r\n" in report, "the bar in a file")
        check(report.endswith(b"\r\n\f\r\n"), "a form feed at the end")
    finally:
        t.close()


run(test_reports_on_the_screen_and_into_a_file)
