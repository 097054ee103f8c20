"""The tools in a real terminal, row by row: help, the file browser on the
manual with its paging and port choice, a missing file, the macro menu and a
play, the editor for a macro, the calculator, backup; setup with every line,
the colour configuration, and the sign-in with the passcode set there."""
import os
import stat
import tempfile
import time

from terminal import (ALT_BAR, DOCS, INFO, MAIN, MAIN_BAR, NEGATIVE, POPUP, POSITIVE, WARN, Terminal, binary, box, check,
                      coloured, entry, new_folder, read_file, run, shows, write_file, write_year)

BINARY = binary()
HELP_ROWS = {
    4: "Select items on screen by pointing with this cursor ►. Use the Up and",
    5: "Down arrow keys to move cursor up and down. Use the Page Up and Page",
    6: "Down keys to switch to the next or previous screenful of data. Press",
    7: "the ENTER key to select the item or execute the function that the",
    8: "cursor is pointing to.",
    10: "Always see the top line of the screen for available functions. Note",
    11: "the arrow key indicator  │←↕→│. This indicates which of the keys work",
    12: "at a particular screen. For instance, press the right arrow (→) to",
    13: "activate the category system from the main screen. Once you are in the",
    14: "category system, the right arrow is no longer shown as an option │←↕ │",
    15: "because it does not do anything there.",
    17: "Not noted on screen: Pressing <F5> at the main screen re-sorts the ",
    18: "data file. Pressing the space bar activates a small calculator. Press",
    19: "the letter h to quickly hide the screen.",
    21: "         PLEASE READ THE MANUAL FOR ADDITIONAL INFORMATION!",
}
MACRO = "' two bills\r\nut\r\n-62.5\r\n  power bill\r\n\r\n' and money back\r\nsa\r\n100\r\nrefund\r\n"


def manual():
    with open(os.path.join(DOCS, "pwl.man"), encoding="cp437") as f:
        lines = f.read().split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines[0], [line.rstrip("\r")[:80].ljust(80) for line in lines[1:]]


def page(s, body, top, what):
    """Rows 2 to 23 show body lines top to top + 21."""
    for row in range(2, 24):
        i = top + row - 2
        shows(s, row, 1, body[i - 1] if i <= len(body) else " " * 80, "%s, row %d" % (what, row))


def wait_page(t, body, top):
    """Waits until rows 2 to 23 show body lines top to top + 21."""
    expected = [body[i - 1].rstrip() if i <= len(body) else "" for i in range(top, top + 22)]
    deadline = time.time() + 10
    while time.time() < deadline and [r.rstrip() for r in t.text()[1:23]] != expected:
        time.sleep(0.05)
    return t.snap()


def main_screen(t):
    t.wait_for("<TAB>OPTIONS", row=1)
    t.wait_for("records for all categories", row=24)


def editor_script():
    """A stand-in for the editor: it says what it was given and waits for a line."""
    script = os.path.join(tempfile.mkdtemp(prefix="pweditor."), "editor.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nprintf 'EDITOR [%s]\\n' \"$*\"\nread answer\n")
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    return script


def test_help_browser_macros_calculator_backup():
    folder = new_folder(docs=True)
    write_year(folder, [("SA", "Salary"), ("UT", "Utilities")], [("12-10-26", "SA", 1000, "pay")])
    write_file(folder, "two.mcr", MACRO.encode())
    script = editor_script()
    t = Terminal(BINARY, args=script, folder=folder)
    try:
        t.wait_for("Don't Forget...", row=4)
        t.keys("x")
        main_screen(t)

        # help
        t.keys("F1")
        t.wait_for(" Navigation ", row=3, column=6)
        s = t.snap()
        shows(s, 1, 1, " <ESC>│   │<M>READ MANUAL│<A>ABOUT".ljust(80, "█"), "the help bar")
        shows(s, 24, 1, "█" * 17 + "General Help  (PRESS M *NOW* TO READ MANUAL)" + "█" * 19, "the help title")
        coloured(s, 24, 18, 61, MAIN_BAR, "the help title")
        box(s, 3, 4, 22, 77, 2, MAIN, False, "the help box")
        for row in range(4, 22):
            shows(s, row, 6, HELP_ROWS.get(row, "").ljust(71), "help row %d" % row)

        # the manual in the file browser
        heading, body = manual()
        t.keys("m")
        t.wait_for("Thistlegrange FILE BROWSER", row=24)
        s = t.snap()
        shows(s, 1, 1, heading.ljust(80), "the manual's heading")
        coloured(s, 1, 1, 80, MAIN_BAR, "the heading")
        page(s, body, 1, "the manual's first page")
        coloured(s, 2, 1, 80, MAIN, "the manual's body")
        shows(s, 24, 1, "                          Thistlegrange FILE BROWSER".ljust(80))
        shows(s, 25, 1, "           PGUP - PGDN - ARROWS - HOME - END - ESC - P PRINT - E EDIT ".ljust(80))
        coloured(s, 24, 1, 80, MAIN_BAR, "the browser's row 24")
        coloured(s, 25, 1, 80, MAIN_BAR, "the browser's row 25")
        n = len(body)
        for key, top in [("PageDown", 23), ("Down", 24), ("Up", 23), ("End", n - 21), ("PageUp", n - 43),
                         ("Home", 1), ("Up", 1)]:
            t.keys(key)
            page(wait_page(t, body, top), body, top, "after %s" % key)
        # the port choice, left with ESC: nothing printed, the same page
        t.keys("PageDown", "p")
        t.wait_for("LPT1", row=12, column=9)
        s = t.snap()
        box(s, 11, 5, 15, 22, 2, INFO, False, "the port choice")
        for row, port in [(12, "LPT1"), (13, "LPT2"), (14, "LPT3")]:
            shows(s, row, 9, port)
        check(s.colour(12, 7) == (NEGATIVE, 5), "the port pointer: %r" % (s.colour(12, 7),))
        t.keys("Escape")
        page(wait_page(t, body, 23), body, 23, "the page after the port choice")
        # E hands the file to the editor, then views it afresh from the top
        t.keys("e")
        t.wait_for("starting external editor %s ..." % script, row=12, column=20)
        t.wait_for("EDITOR [pwl.man]")
        t.keys("Enter")
        page(wait_page(t, body, 1), body, 1, "the manual after the editor")
        # H hides the screen and signs in again, then views it afresh
        t.keys("PageDown", "H")
        t.wait_for("any key...", row=12, column=35)
        t.keys("x")
        t.wait_for("Don't Forget...", row=4)
        t.keys("x")
        page(wait_page(t, body, 1), body, 1, "the manual after hiding")
        t.keys("Left")
        t.wait_for(" Navigation ", row=3, column=6)

        # a missing about file: a bell and the error, then help again
        os.remove(os.path.join(folder, "aboutpwl.txt"))
        bells = t.bells()
        t.keys("a")
        t.wait_for("File not found: aboutpwl.txt", row=12, column=20)
        t.wait_bell(bells)
        t.wait_for(" Navigation ", row=3, column=6)
        t.keys("Escape")
        main_screen(t)

        # the macro menu
        t.keys("F3")
        t.wait_for(" Purseworth Macro Menu ", row=7, column=9)
        s = t.snap()
        box(s, 7, 4, 11, 35, 2, (14, 1), True, "the macro menu")
        for row, text in [(8, "Play a Macro"), (9, "Edit a Macro"), (10, "Make New Macro")]:
            shows(s, row, 10, text)
        check(all(s.at(r, 3, 2) == "  " for r in range(3, 23) if r not in range(7, 12)), "the pointer strip blanked")
        shows(s, 8, 8, "►")
        check(s.colour(8, 8) == (15, 1), "the menu's pointer")
        t.keys("Up")
        t.wait_for("►", row=10, column=8)
        t.keys("Down", "Enter")
        t.wait_for("Macro Name? standard.mcr", row=14, column=7)
        box(t.snap(), 13, 4, 15, 35, 2, INFO, True, "the macro name")
        t.literal("xx")
        t.keys(*["Delete"] * 6, "Enter")
        t.wait_for(" File not found ", row=14, column=19)
        check(t.colour(14, 20) == (14, 5), "not found in the secondary highlight")
        t.wait_for("►", row=8, column=8)  # the menu again after two seconds
        t.keys("Enter")
        t.wait_for("Macro Name? standard.mcr", row=14, column=7)
        t.literal("two")
        t.keys(*["Delete"] * 5, "Enter")
        t.wait_for("Date?    12-22-26", row=18, column=7)
        box(t.snap(), 17, 4, 19, 35, 2, INFO, True, "the macro's date")
        t.keys("Enter")
        t.wait_for("       Continue? (Y/n)", row=22, column=7)
        box(t.snap(), 21, 4, 23, 35, 2, WARN, True, "the go-ahead")
        t.keys("N")
        main_screen(t)
        check(not os.path.exists(os.path.join(folder, "tempmac.$$$")), "n makes no scratch file")
        # ESC in the name field leaves the menu
        t.keys("F3", "Enter")
        t.wait_for("Macro Name? standard.mcr", row=14, column=7)
        t.keys("Escape")
        main_screen(t)
        t.keys("F3", "Enter")
        t.wait_for("Macro Name? standard.mcr", row=14, column=7)
        t.literal("two")
        t.keys(*["Delete"] * 5, "Enter")
        t.wait_for("Date?", row=18, column=7)
        t.literal("1201")
        t.wait_for("12-01-26", row=18, column=16)
        t.keys("Escape", "y")  # ESC takes the date shown
        t.wait_for("12-01-26 UT -62.5    power bill", row=9, column=10)
        box(t.snap(), 8, 8, 10, 72, 2, INFO, False, "the entry being posted")
        t.wait_for("12-01-26 SA  100  refund", row=9, column=10)
        t.wait_for(" 3  2026 records", row=24)
        check(read_file(folder, "2026PWL.DAT") == entry("12-10-26", "SA", 1000, "pay") +
              entry("12-01-26", "UT", "-62.5", "  power bill") + entry("12-01-26", "SA", 100, "refund"),
              "the macro's entries in date order")
        check(not os.path.exists(os.path.join(folder, "tempmac.$$$")), "the macro's scratch file is gone")
        # Edit a Macro: the reminder of the extension, the editor without a file
        t.keys("F3", "Down", "Enter")
        t.wait_for("remember, macro files must have extension .MCR", row=10, column=16)
        shows(t.snap(), 12, 20, "starting external editor %s ..." % script)
        t.wait_for("EDITOR []")
        t.keys("Enter")
        main_screen(t)

        # the calculator: its box, an operator stepped, Again, a zero that starts over, an overflow
        t.keys("Space")
        t.wait_for("  RevuRure  ", row=2, column=64)
        s = t.snap()
        box(s, 2, 61, 6, 78, 2, (POSITIVE, 7), True, "the calculator")
        t.literal("1250")
        t.keys("Enter")
        t.wait_for(" (DN Arrow) ", row=6, column=64)
        s = t.snap()
        shows(s, 3, 65, "    1,250.00")
        shows(s, 4, 63, "-")
        t.keys("Down", "Down")
        t.wait_for("*", row=4, column=63)
        t.keys("Enter")
        t.literal("2.5")
        t.keys("Enter")
        t.wait_for(" Again? (y/N) ", row=6, column=63)
        s = t.snap()
        shows(s, 4, 63, "*         2.50")
        shows(s, 5, 63, "=     3,125.00")
        coloured(s, 5, 63, 76, (NEGATIVE, 7), "the result")
        t.keys("y")
        t.wait_for("    3,125.00", row=3, column=65)
        shows(t.snap(), 4, 63, "*", "Again keeps the operator")
        t.keys("Enter")
        t.literal("0")
        t.keys("Enter")  # a zero second operand: a fresh box and "-"
        t.wait_gone("3,125.00", row=3)
        t.literal("99999999")
        t.keys("Enter", "Down", "Down", "Enter")
        t.literal("99999999")
        t.keys("Enter")
        t.wait_for("Overflow", row=5, column=63)
        check(t.colour(5, 63) == (NEGATIVE, 7), "the overflow in the result's colour")
        t.wait_for(" Again? (y/N) ", row=6, column=63)
        t.keys("x")
        main_screen(t)

        # backup: keys other than letters and ESC are passed over; ESC copies nothing
        t.keys("F7")
        t.wait_for("target drive? (A, B, etc.) (ESC to abort) ", row=9, column=1)
        s = t.snap()
        for row, text in enumerate(["", "this will copy all .DAT and .MCR files to the target drive for backup", "",
                                    "any existing backup .DAT and .MCR files on the target drive will be ",
                                    "over-written without warning", "",
                                    "insert a floppy disk in the target drive, and press the drive letter...", "",
                                    "target drive? (A, B, etc.) (ESC to abort) "], 1):
            shows(s, row, 1, text.ljust(80), "backup row %d" % row)
        check(all(s.row(r).strip() == "" for r in range(10, 26)), "the screen cleared for backup")
        coloured(s, 2, 1, 80, (14, 1), "backup in the colours current when it starts")
        t.keys("1", "Space", "F2", "Enter", "Escape")
        main_screen(t)
        drive = next(d for d in "qjkvwxyz" if not os.path.exists("/mnt/" + d))
        t.keys("F7")
        t.wait_for("target drive?", row=9)
        t.keys(drive)
        t.wait_for("Done!", row=14, column=1)
        s = t.snap()
        shows(s, 11, 1, "working...  ")
        for row in (12, 13):
            shows(s, row, 1, "Invalid drive - %s: (/mnt/%s)" % (drive.upper(), drive), "the missing drive")
        main_screen(t)
        t.quit()
    finally:
        t.close()


def test_setup_colours_and_the_passcode_set_there():
    folder = new_folder()
    write_year(folder, [("SA", "Salary")], [("12-10-26", "SA", 1000, "pay")])
    t = Terminal(BINARY, folder=folder)
    try:
        t.past_reminders()
        t.keys("F10")
        t.wait_for("Current User name: ", row=3, column=10)
        s = t.snap()
        check(s.row(1).strip() == "" and s.row(24).strip() == "", "the screen cleared for setup")
        coloured(s, 1, 1, 80, (7, 0), "setup's cleared screen")
        box(s, 2, 6, 21, 72, 2, (7, 0), True, "the setup box")
        rows = {3: "Current User name: " + "Your Name (run SETUP)".ljust(28), 5: "Current passcode :  0",
                6: "Currency Character = $", 7: "Change Screen Colors?", 9: "Scratch File Path : " + " " * 30,
                10: "Show Reminders on Start-Up? Always",
                11: "Remember: 00-00-0000 your mom's birthday (for example)      "}
        rows.update({r: "Remember: " + " " * 51 for r in range(12, 21)})
        for row, text in rows.items():
            shows(s, row, 10, text.ljust(62), "setup row %d" % row)
        coloured(s, 5, 10, 71, (7, 0), "setup's text")
        check(s.colour(3, 8) == (15, 0), "setup's pointer")

        def choose(row):
            t.wait_for("►", row=3, column=8)
            t.keys(*["Down"] * (row - 3), "Enter")

        # the user name, typed with blanks in front
        choose(3)
        t.keys(*["Delete"] * 28)
        t.literal("  Ada Lovelace")
        t.keys("Enter")
        t.wait_for("Current User name: Ada Lovelace   ", row=3, column=10)
        check(read_file(folder, "PERSONAL.DAT")[:28] == b"Ada Lovelace".ljust(28), "the name stored")
        # the passcode: its notes, digits typed unseen, asterisks after
        choose(5)
        t.wait_for(" NOTE: make passcode of numbers 0 through 9 ONLY.    ", row=7, column=12)
        s = t.snap()
        box(s, 6, 8, 11, 68, 2, (15, 0), True, "the passcode's notes")
        width = len(" NOTE: make passcode of numbers 0 through 9 ONLY.    ")
        line = s.at(8, 12, width)
        check(line.startswith(" Maximum of 4 characters long, no spaces.") and "(" in line[-12:-5] and
              line[-5:-1].isdigit() and line[-1] == ")", "the second note ends with four digits: %r" % line)
        shows(s, 9, 12, " NOTE: Set Passcode to <zero> to skip upon start-up. ")
        shows(s, 10, 12, " If forgotten, delete the file -> PERSONAL.DAT.      ")
        t.literal("2468")
        t.wait_for("2468", row=5, column=29)
        coloured(t.snap(), 5, 29, 32, (0, 0), "the passcode typed")
        t.keys("Enter")
        t.wait_for("Current passcode :  ****", row=5, column=10)
        check(read_file(folder, "PERSONAL.DAT")[31:33] not in (b"\0\0", (2468).to_bytes(2, "little")),
              "a digest is stored, not the passcode")
        # the currency character
        choose(6)
        t.literal("£")
        t.keys("Enter")
        t.wait_for("Currency Character = £", row=6, column=10)
        check(read_file(folder, "PERSONAL.DAT")[94] == 0x9C, "the pound sign stored in the code page")
        # the scratch path: its notes, a plain line typed, then none again
        choose(9)
        t.wait_for(" This program makes extensive use of temporary files.", row=18, column=12)
        s = t.snap()
        box(s, 17, 8, 23, 68, 2, (15, 0), True, "the scratch path's notes")
        for row, text in [(19, " If you have a RAM drive set up, try using it for    "),
                          (20, " handling these Scratch Files. Save wear and tear on "),
                          (21, " your hard disk!                                     "),
                          (22, " Format: [drive letter]:\\ (ie: D:\\) * See the manual *")]:
            shows(s, row, 12, text)
        t.literal("scrx")
        t.keys("BSpace")
        t.literal("/")
        t.keys("Enter")
        t.wait_for("Scratch File Path : scr/", row=9, column=10)
        check(read_file(folder, "PERSONAL.DAT")[63:93] == b"scr/".ljust(30), "the scratch path stored")
        choose(9)
        t.wait_for(" This program makes", row=18, column=12)
        t.keys("Enter")
        t.wait_for("Scratch File Path :  ", row=9, column=10)
        t.wait_gone("scr/", row=9)
        # the reminder mode, three steps round
        for mode in ["On New Month", "Never", "Always"]:
            choose(10)
            t.wait_for("Show Reminders on Start-Up? " + mode + " ", row=10, column=10)
        # the second reminder: its notes, a date in digits and hyphens only, a text
        choose(12)
        t.wait_for(" NOTE: Reminder DATE must be in format MM-DD-YYYY    ", row=4, column=12)
        s = t.snap()
        box(s, 3, 8, 8, 68, 2, (15, 0), True, "the reminder's notes")
        for row, text in [(5, " (however, only the first two characters (month) are "),
                          (6, " used by the program to remind you of things).       "),
                          (7, " * See the manual for more information *             ")]:
            shows(s, row, 12, text)
        t.literal("ab01-15-2027")
        t.keys("Enter")
        t.literal("dentist")
        t.keys("Enter")
        t.wait_for("Remember: 01-15-2027 dentist ", row=12, column=10)
        check(read_file(folder, "PERSONAL.DAT")[178:228] == b"01-15-2027" + b"dentist".ljust(40), "the reminder")

        # the colour configuration
        choose(7)
        t.wait_for("Screen Color Configuration", row=24)
        s = t.snap()
        shows(s, 1, 1, " " * 32 + "Main Function Bar " + "█" * 9 + " Alt. Function Bar   ", "the colour screen's row 1")
        coloured(s, 1, 1, 50, MAIN_BAR, "the main bar's sample")
        coloured(s, 1, 60, 80, ALT_BAR, "the alternate bar's sample")
        shows(s, 24, 1, "█" * 26 + "Screen Color Configuration" + "█" * 28)
        box(s, 2, 1, 23, 30, 2, (7, 0), False, "the colour list")
        shows(s, 3, 4, "       ITEM           VAL")
        items = ["Main Function Bar FG", "Main Function Bar BG", "Alt. Function Bar FG", "Alt. Function Bar BG",
                 "Main Screen FG", "Main Screen BG", "Pop-Up Screen FG", "Pop-Up Screen BG", "Information Box FG",
                 "Information Box BG", "Warning Box FG", "Warning Box BG", "Positive Amounts", "Negative Amounts",
                 "Primary Highlight", "Secondary Highlight"]
        values = [4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14]
        for slot, (item, value) in enumerate(zip(items, values)):
            shows(s, 4 + slot, 4, (" " + item.ljust(21) + " " + str(value)).ljust(26), "the item %s" % item)
        shows(s, 21, 4, " Save Colors and EXIT")
        shows(s, 22, 4, " Default Colors")
        check(s.colour(4, 3) == (15, 0), "the colour list's pointer")
        box(s, 2, 31, 23, 59, 2, MAIN, False, "the main screen's sample")
        box(s, 2, 60, 23, 80, 1, POPUP, False, "the pop-up's sample")
        for column, panel in [(34, MAIN), (63, POPUP)]:
            shows(s, 4, column, "£ 100.00 (+)")
            shows(s, 5, column, "£ 100.00 (-)")
            shows(s, 7, column, " Highlight 1 ")
            shows(s, 8, column, " Highlight 2 ")
            check(s.colour(4, column) == panel and s.colour(5, column) == panel, "the currency in the panel's colours")
            coloured(s, 4, column + 1, column + 11, (POSITIVE, panel[1]), "the positive sample")
            coloured(s, 5, column + 1, column + 11, (NEGATIVE, panel[1]), "the negative sample")
            coloured(s, 7, column, column + 12, (7, panel[1]), "the first highlight")
            coloured(s, 8, column, column + 12, (14, panel[1]), "the second highlight")
        box(s, 12, 45, 14, 70, 2, INFO, True, "the information box's sample")
        shows(s, 13, 47, "Information Box")
        box(s, 17, 45, 19, 70, 2, WARN, True, "the warning box's sample")
        shows(s, 18, 47, "Warning Box")
        # values step at once; the defaults come back; then one change saved
        t.keys(*["Down"] * 5, "Enter")
        t.wait_for(" Main Screen BG        2 ", row=9, column=4)
        check(t.colour(3, 40) == (15, 2), "the sample in the new background")
        t.keys(*["Down"] * 13, "Enter")
        t.wait_for(" Negative Amounts      13", row=17, column=4)
        check(t.colour(5, 35) == (13, 2), "the negative sample in its new colour")
        t.keys("Up", "Enter")
        t.wait_for(" Main Screen BG        1 ", row=9, column=4)
        shows(t.snap(), 17, 4, " Negative Amounts      12", "the default colours again")
        t.keys(*["Down"] * 5, "Enter")
        t.wait_for(" Main Screen BG        2 ", row=9, column=4)
        t.keys("Up", "Up", "Enter")
        t.wait_for("Current User name: Ada Lovelace", row=3, column=10)
        coloured(t.snap(), 3, 10, 40, (7, 0), "setup in its own colours after the colours")
        check(read_file(folder, "PERSONAL.DAT")[106:108] == b"\2\0", "the new background saved")
        t.keys("Escape")
        main_screen(t)
        s = t.snap()
        check(s.colour(3, 5) == (15, 2), "the main screen in the new background")
        shows(s, 3, 13, " £")

        # hidden, then signed in with the passcode set in setup; the new reminder shows
        t.keys("h")
        t.wait_for("any key...", row=12, column=35)
        t.keys("x")
        t.wait_for("passcode please", row=12, column=26)
        t.literal("2468")
        t.keys("Enter")
        t.wait_for(" Don't Forget... ", row=4, column=13)
        shows(t.snap(), 7, 14, "01-15-2027 dentist", "the reminder set in setup")
        t.keys("x")
        main_screen(t)
        t.quit()
    finally:
        t.close()


run(test_help_browser_macros_calculator_backup, test_setup_colours_and_the_passcode_set_there)
