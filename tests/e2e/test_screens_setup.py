"""Setup and the colour configuration in a real terminal, row by row: the host's
editor named as C:\\DOS\\EDIT, every line of setup with its notes and what it
stores, the colour screen's samples and stepping, and the sign-in with the
passcode set there."""
from terminal import (ALT_BAR, INFO, MAIN, MAIN_BAR, NEGATIVE, POPUP, POSITIVE, WARN, Terminal, binary, box, check,
                      coloured, editor_script, new_folder, read_file, rows_show, run, shows, write_year)

BINARY = binary()


def notes(s, top, bottom, what, rows):
    """A box of notes on setup's line, and the rows of text it holds."""
    box(s, top, 8, bottom, 68, 2, (15, 0), True, what)
    rows_show(s, 12, rows)


def test_host_editor_setup_colours_and_the_passcode_set_there():
    folder = new_folder()
    write_year(folder, [("SA", "Salary")], [("12-10-26", "SA", 1000, "pay")])
    # no editor on the command line: the screens name C:\DOS\EDIT, the host's editor runs
    t = Terminal(BINARY, folder=folder, env={"VISUAL": editor_script()})
    try:
        t.past_reminders()
        t.press("F3", "Up", "Enter", until="starting external editor C:\\DOS\\EDIT ...", row=12, column=20)
        t.wait_for("EDITOR [template.mcr]")
        t.keys("Enter")
        t.main_screen()

        t.press("F10", until="Current User name: ", row=3, column=10)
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

        def back(row, shown):
            """Setup drawn again after the line of `row` changed, so its record is written; the line shows `shown`."""
            t.wait_for("►", row=3, column=8)
            t.wait_for(" ", row=row, column=8)
            t.wait_for(shown, row=row, column=10)

        # the user name, typed with blanks in front
        choose(3)
        t.keys(*["Delete"] * 28)
        t.type("  Ada Lovelace", "Enter", until="Current User name: Ada Lovelace   ", row=3, column=10)
        check(read_file(folder, "PERSONAL.DAT")[:28] == b"Ada Lovelace".ljust(28), "the name stored")
        # the passcode: its notes, digits typed unseen, asterisks after
        choose(5)
        t.wait_for(" NOTE: make passcode of numbers 0 through 9 ONLY.    ", row=7, column=12)
        s = t.snap()
        notes(s, 6, 11, "the passcode's notes", [(9, " NOTE: Set Passcode to <zero> to skip upon start-up. "),
                                                 (10, " If forgotten, delete the file -> PERSONAL.DAT.      ")])
        width = len(" NOTE: make passcode of numbers 0 through 9 ONLY.    ")
        line = s.at(8, 12, width)
        check(line.startswith(" Maximum of 4 characters long, no spaces.") and "(" in line[-12:-5] and
              line[-5:-1].isdigit() and line[-1] == ")", "the second note ends with four digits: %r" % line)
        t.type("2468", until="2468", row=5, column=29)
        coloured(t.snap(), 5, 29, 32, (0, 0), "the passcode typed")
        t.press("Enter", until="Current passcode :  ****", row=5, column=10)
        check(read_file(folder, "PERSONAL.DAT")[31:33] not in (b"\0\0", (2468).to_bytes(2, "little")),
              "a digest is stored, not the passcode")
        # the currency character
        choose(6)
        t.type("£", "Enter")
        back(6, "Currency Character = £")
        check(read_file(folder, "PERSONAL.DAT")[94] == 0x9C, "the pound sign stored in the code page")
        # the scratch path: its notes, a plain line typed, then none again
        choose(9)
        t.wait_for(" This program makes extensive use of temporary files.", row=18, column=12)
        s = t.snap()
        notes(s, 17, 23, "the scratch path's notes", [
            (19, " If you have a RAM drive set up, try using it for    "),
            (20, " handling these Scratch Files. Save wear and tear on "),
            (21, " your hard disk!                                     "),
            (22, " Format: [drive letter]:\\ (ie: D:\\) * See the manual *")])
        t.type("scrx", "BSpace")
        t.type("/", "Enter")
        back(9, "Scratch File Path : scr/")
        check(read_file(folder, "PERSONAL.DAT")[63:93] == b"scr/".ljust(30), "the scratch path stored")
        choose(9)
        t.wait_for(" This program makes", row=18, column=12)
        t.press("Enter", until="Scratch File Path :  ", row=9, column=10)
        t.wait_gone("scr/", row=9)
        # the reminder mode, three steps round
        for mode in ["On New Month", "Never", "Always"]:
            choose(10)
            t.wait_for("Show Reminders on Start-Up? " + mode + " ", row=10, column=10)
        # the second reminder: its notes, a date in digits and hyphens only, a text
        choose(12)
        t.wait_for(" NOTE: Reminder DATE must be in format MM-DD-YYYY    ", row=4, column=12)
        s = t.snap()
        notes(s, 3, 8, "the reminder's notes", [(5, " (however, only the first two characters (month) are "),
                                                (6, " used by the program to remind you of things).       "),
                                                (7, " * See the manual for more information *             ")])
        t.type("ab01-15-2027", "Enter")
        t.type("dentist", "Enter")
        back(12, "Remember: 01-15-2027 dentist ")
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
        t.press(*["Down"] * 5, "Enter", until=" Main Screen BG        2 ", row=9, column=4)
        check(t.colour(3, 40) == (15, 2), "the sample in the new background")
        t.press(*["Down"] * 13, "Enter", until=" Negative Amounts      13", row=17, column=4)
        check(t.colour(5, 35) == (13, 2), "the negative sample in its new colour")
        t.press("Up", "Enter", until=" Main Screen BG        1 ", row=9, column=4)
        shows(t.snap(), 17, 4, " Negative Amounts      12", "the default colours again")
        t.press(*["Down"] * 5, "Enter", until=" Main Screen BG        2 ", row=9, column=4)
        t.press("Up", "Up", "Enter", until="Current User name: Ada Lovelace", row=3, column=10)
        coloured(t.snap(), 3, 10, 40, (7, 0), "setup in its own colours after the colours")
        check(read_file(folder, "PERSONAL.DAT")[106:108] == b"\2\0", "the new background saved")
        t.keys("Escape")
        t.main_screen()
        s = t.snap()
        check(s.colour(3, 5) == (15, 2), "the main screen in the new background")
        shows(s, 3, 13, " £")

        # hidden, then signed in with the passcode set in setup; the new reminder shows
        t.press("h", until="any key...", row=12, column=35)
        t.press("x", until="passcode please", row=12, column=26)
        t.type("2468", "Enter", until=" Don't Forget... ", row=4, column=13)
        shows(t.snap(), 7, 14, "01-15-2027 dentist", "the reminder set in setup")
        t.keys("x")
        t.main_screen()
        t.quit()
    finally:
        t.close()


run(test_host_editor_setup_colours_and_the_passcode_set_there)
