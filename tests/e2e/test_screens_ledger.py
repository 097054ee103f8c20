"""The ledger's screens in a real terminal, row by row: sign-in with a passcode
and three strikes, the reminders always and on a new month, the main screen
and its paging, Tab, hide, the re-sort, quitting; the new-entry form, the entry
editor, the note search and year switching."""
from decimal import Decimal

from terminal import (ALT_BAR, CATEGORIES, HIGHLIGHT1, HIGHLIGHT2, INFO, MAIN, MAIN_BAR, NEGATIVE, POSITIVE, WARN,
                      Terminal, amount_field, binary, box, check, coloured, entry, new_entry, new_entry_picker,
                      new_folder, read_file, rows_show, run, settings, shows, write_file, write_year)

BINARY = binary()
# 45 entries newest first, income and expense in turn, notes longer than the main list shows
ENTRIES = [("%02d-%02d-26" % (12 - i // 4, 28 - i % 4 * 5), CATEGORIES[i % 20][0],
            Decimal(i * 1234 + 50) / 100 * (-1) ** i, "note %d of a year that runs long" % i) for i in range(45)]
MAIN_BAR_TEXT = " <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>EDIT│<TAB>OPTIONS█"
ALTERNATE_BAR_TEXT = " <ESC>│←↕→│<F1>HELP│<F3>MACROS│<F4>REPORTS│<F7>BACKUP│<F9>YEAR│<F10>SETUP│<TAB>█"
SOLID = "█" * 80


def entry_row(s, row, e, what):
    """An entry of the main list: date, currency and amount coloured by sign, code, the note's first 24."""
    date, code, amount, note = e
    shows(s, row, 5, date + " $" + amount_field(amount) + "  " + code + "  " + note[:24] + " ║", what)
    coloured(s, row, 5, 14, MAIN, what + ", the date")
    coloured(s, row, 15, 28, (NEGATIVE if amount < 0 else POSITIVE, 1), what + ", the amount")
    coloured(s, row, 29, 34, (HIGHLIGHT1, 1), what + ", the code")
    coloured(s, row, 35, 58, MAIN, what + ", the note")


def sign_in(t, passcode):
    t.wait_for("passcode please", row=12, column=26)
    if passcode:
        t.literal(passcode)
    t.keys("Enter")


def test_sign_in_main_screen_paging_tab_hide_resort_and_quit():
    folder = new_folder()
    write_year(folder, CATEGORIES, ENTRIES)
    # a passcode as an earlier version stored it, and a second reminder
    write_file(folder, "PERSONAL.DAT", settings(passcode=4321, reminders=(
        ("00-00-0000", "your mom's birthday (for example)"), ("01-15-2027", "dentist at nine"))))
    t = Terminal(BINARY, folder=folder)
    try:
        t.wait_for("passcode please", row=12, column=26)
        s = t.snap()
        coloured(s, 12, 26, 40, (7, 0), "the passcode prompt")
        bells = t.bells()
        t.type("12", until="12", row=12, column=41)
        check(t.colour(12, 41) == (0, 0), "the passcode typed cannot be seen: %r" % (t.colour(12, 41),))
        t.press("Enter", until="Invalid passcode. Try again.", row=14, column=20)
        t.wait_bell(bells)
        check(t.colour(14, 20) == (7, 0), "the refusal in grey on black")
        t.type("4321", "Enter")

        # the reminders, all ten, whatever their dates
        t.wait_for(" Don't Forget... ", row=4, column=13)
        s = t.snap()
        box(s, 4, 10, 17, 68, 2, MAIN, True, "the reminder box")
        shows(s, 7, 14, "01-15-2027 dentist at nine".ljust(51), "the second reminder")
        for row in range(8, 16):
            shows(s, row, 14, " " * 51, "an empty reminder on row %d" % row)
        shows(s, 22, 21, " Press F10 at main screen to run SETUP ")
        shows(s, 23, 21, "   Press any key to clear this screen  ")
        t.keys("x")

        # the main screen
        t.wait_for("records for all categories", row=24)
        s = t.snap()
        box(s, 2, 1, 23, 60, 2, MAIN, False, "the ledger panel")
        box(s, 2, 61, 23, 80, 1, (HIGHLIGHT1, 1), False, "the category panel")
        for k in range(20):
            entry_row(s, 3 + k, ENTRIES[k], "entry %d" % (k + 1))
        shows(s, 3, 64, "♦ categories ♦")
        for k in range(18):
            shows(s, 4 + k, 64, CATEGORIES[k][0] + " " + CATEGORIES[k][1][:10].ljust(10), "category %d" % (k + 1))
        shows(s, 22, 63, " (MORE...)      ")
        coloured(s, 4, 62, 79, (HIGHLIGHT1, 1), "the category panel's rows")
        total = sum(e[2] for e in ENTRIES)
        status = " 45  2026 records for all categories  (Totaling $" + amount_field(total) + ")"
        shows(s, 24, 1, " " * 7 + status + " " * (73 - len(status)), "the status line")
        coloured(s, 24, 1, 44, MAIN, "the status line's count")
        coloured(s, 24, 45, 56, (HIGHLIGHT2, 1), "the status line's (Totaling $")
        coloured(s, 24, 57, 70, (POSITIVE if total >= 0 else NEGATIVE, 1), "the status line's total")
        coloured(s, 24, 71, 71, (HIGHLIGHT2, 1), "the status line's )")
        coloured(s, 24, 72, 80, MAIN, "the status line's end")

        # paging: 21-40, 26-45 with a bell, 6-25, 1-20 with a bell, End 26-45 without
        for key, first, bell in [("PageDown", 21, False), ("PageDown", 26, True), ("PageUp", 6, False),
                                 ("PageUp", 1, True), ("End", 26, False)]:
            bells = t.bells()
            t.press(key, until=ENTRIES[first - 1][3][:24], row=3, column=35)
            if bell:
                t.wait_bell(bells)
            else:
                check(t.bells() == bells, "%s to entry %d without a bell" % (key, first))
        s = t.snap()
        entry_row(s, 22, ENTRIES[first + 18], "the last entry of the last page")
        shows(s, 24, 8, status, "the status line after paging")

        # Tab keeps the page and puts the pointer back on row 3
        t.press("Down", "Tab", until=ALTERNATE_BAR_TEXT, row=1)
        s = t.snap()
        coloured(s, 1, 2, 72, MAIN_BAR, "the alternate bar")
        entry_row(s, 3, ENTRIES[25], "the page kept by Tab")
        shows(s, 3, 3, "►", "the pointer back on row 3")
        shows(s, 4, 3, " ", "the pointer gone from row 4")
        t.press("Tab", until=MAIN_BAR_TEXT, row=1)
        # Home only redraws: the first page again
        t.press("Home", until=ENTRIES[0][3][:24], row=3, column=35)

        # the hide key, in capitals too: a blank screen, then the passcode and the reminders again
        t.press("H", until="any key...", row=12, column=35)
        s = t.snap()
        check(all(s.row(r).strip() == "" for r in range(1, 26) if r != 12), "the screen hidden:\n" + s.text())
        coloured(s, 12, 1, 80, (7, 0), "the hidden screen")
        t.keys("x")
        sign_in(t, "4321")
        t.wait_for(" Don't Forget... ", row=4, column=13)
        t.press("x", until=MAIN_BAR_TEXT, row=1)

        # the re-sort, with its boxes, the last pass and a bell
        bells = t.bells()
        t.press("F5", until=" DONE! ", row=20, column=37)
        s = t.snap()
        box(s, 12, 18, 14, 62, 2, INFO, False, "the re-sort's first box")
        box(s, 16, 18, 18, 62, 2, INFO, False, "the re-sort's second box")
        shows(s, 13, 22, "Hold on while file is re-sorted...")
        shows(s, 14, 26, " <ESC> to stop at next pass ")
        shows(s, 17, 22, "pass number  45  of  45 ")
        t.wait_bell(bells)
        t.wait_for(MAIN_BAR_TEXT, row=1)
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in ENTRIES), "an ordered file stays")

        # the Left arrow asks to quit as ESC does; ENTER ends the program
        t.press("Left", until="Really Quit (Y/n)", row=13, column=32)
        box(t.snap(), 12, 30, 14, 50, 2, WARN, True, "the quit question")
        t.keys("Enter")
        check(t.wait_exit() == 0, "ENTER at the quit question ends the program")
    finally:
        t.close()


def test_three_strikes():
    folder = new_folder()
    write_file(folder, "PERSONAL.DAT", settings(passcode=4321))
    t = Terminal(BINARY, folder=folder)
    try:
        for typed in ["", "432", "43210"]:  # ENTER on nothing counts; the field takes four characters
            bells = t.bells()
            sign_in(t, typed)
            t.wait_bell(bells)
        t.wait_for(" Sorry. (Three strikes and 'yer OUT!) ", row=12, column=20)
        s = t.snap()
        # a bright background is a blinking one on the text screen: 12 shows as red
        coloured(s, 12, 20, 57, (14, 4), "the three strikes")
        check(s.row(14).strip() == "", "the screen cleared before it")
        t.keys("x")  # ends the pause
        check(t.wait_exit() == 1, "three strikes end the program with status 1")
        check(t.flag("alternate_on") == "0", "the terminal given back")
    finally:
        t.close()


def test_reminders_on_a_new_month():
    folder = new_folder()
    write_file(folder, "PERSONAL.DAT", settings(mode=2, last_start="11-30-2026"))
    t = Terminal(BINARY, folder=folder)
    try:
        t.wait_for(" Don't Forget... ", row=4, column=13)  # the first start of December
        t.keys("x")
        t.main_screen()
        t.press("h", until="any key...", row=12, column=35)
        t.keys("x")  # signed in again in the same month: no reminders, and no passcode is set
        t.main_screen()
        check(read_file(folder, "PERSONAL.DAT")[630:] == b"12-22-2026", "today stamped as the last start")
        t.quit()
    finally:
        t.close()


SMALL = [("FO", "Food"), ("RE", "Rent"), ("SA", "Salary")]
SMALL_ENTRIES = [("12-20-26", "FO", "-150", "groceries at the market"), ("12-01-26", "RE", "-450", "rent for december"),
                 ("11-30-26", "SA", "2000", "salary (november)"), ("11-15-26", "FO", "-35.5", "market stall")]


def entry_box(s, column, e, name, colours, what):
    """An entry shown in the editor's or the search's box: date, code and name, amount, note."""
    date, code, amount, note = e
    shows(s, 9, column, date, what + ", the date")
    shows(s, 10, column, code + "  " + name.ljust(16), what + ", the code and name")
    shows(s, 11, column, "$" + amount_field(amount), what + ", the amount")
    shows(s, 12, column, note.ljust(40), what + ", the note")
    coloured(s, 11, column + 1, column + 14, (NEGATIVE if Decimal(amount) < 0 else POSITIVE, colours[1]),
             what + ", the amount's colour")
    coloured(s, 12, column, column + 39, colours, what + ", the note's colour")


def test_new_entry_editor_search_and_years():
    folder = new_folder()
    write_year(folder, SMALL, SMALL_ENTRIES)
    t = Terminal(BINARY, folder=folder)
    try:
        t.past_reminders()

        # the new-entry form, left with n at the last question
        t.press("Insert", until="Expense or (I)ncome? (press I for income)", row=5, column=13)
        s = t.snap()
        check(s.row(1) == SOLID, "the new entry's bar is plain: %r" % s.row(1))
        box(s, 4, 10, 6, 58, 2, INFO, True, "the question")
        t.press("x", until=" SELECT Category ", row=3, column=63)
        t.press("Down", "Enter", until="Date 12-22-26", row=10, column=13)
        s = t.snap()
        box(s, 8, 10, 13, 58, 2, INFO, True, "the form")
        shows(s, 9, 13, "RE   Rent            ", "the category")
        bells = t.bells()
        t.literal("1305")  # month 13: a bell and today again
        t.wait_bell(bells)
        t.wait_for("12-22-26", row=10, column=18)
        t.type("1215", until="12-15-26", row=10, column=18)
        t.press("Enter", until="Amount ", row=11, column=13)
        t.literal("ab12.5")  # letters cannot be typed into an amount
        t.wait_for("12.5 ", row=11, column=20)
        t.press("Enter", until="Note", row=12, column=13)
        t.type("rent extra", "Enter", until="SAVE? (Y/n)", row=16, column=22)
        s = t.snap()
        box(s, 8, 10, 13, 58, 2, (HIGHLIGHT2, 1), True, "the finished entry")
        shows(s, 9, 14, "RE  Rent            ")
        shows(s, 10, 14, "12-15-26")
        shows(s, 11, 14, "$" + amount_field("12.5"))
        shows(s, 12, 14, "rent extra".ljust(40))
        coloured(s, 11, 15, 28, (NEGATIVE, 1), "an expense's amount")
        coloured(s, 12, 14, 53, (HIGHLIGHT2, 1), "the finished note")
        box(s, 15, 20, 17, 33, 1, WARN, True, "the save question")
        t.press("n", until=" 4  2026 records", row=24)

        # ESC in the category browser ends the form at once
        new_entry_picker(t, "i")
        t.press("Escape", until=MAIN_BAR_TEXT, row=1)
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in SMALL_ENTRIES), "nothing saved")

        # an income of today saved with ESC at the last question, and the box of its placing
        new_entry(t, "i", amount="10", note="tip")
        coloured(t.snap(), 11, 15, 28, (POSITIVE, 1), "an income's amount")
        t.press("Escape", until="Hold on... placing new record in order...", row=16, column=13)
        box(t.snap(), 15, 10, 17, 58, 2, INFO, True, "the placing")
        t.wait_for(" 5  2026 records", row=24)
        tip = ("12-22-26", "FO", "10", "tip")
        entries = [tip] + SMALL_ENTRIES

        # the entry editor on the newest entry
        t.press("Enter", until="POINT+<ENTER>CHANGE", row=1)
        s = t.snap()
        shows(s, 1, 1, " <ESC>│ ↕ │POINT+<ENTER>CHANGE│<DEL>│<F2>SAVE CHANGES".ljust(80, "█"), "the editor's bar")
        coloured(s, 1, 1, 51, MAIN_BAR, "the editor's bar")
        check(all(s.at(r, 3, 2) == "  " for r in range(3, 23)), "the main list's pointer strip blanked")
        box(s, 8, 10, 13, 58, 2, INFO, True, "the editor")
        entry_box(s, 14, tip, "Food", INFO, "the editor")
        shows(s, 9, 12, "►")
        check(s.colour(9, 12) == INFO, "the editor's pointer in the information colours")
        bells = t.bells()
        t.keys("PageUp")  # the first record: a bell, and it stays
        t.wait_bell(bells)
        t.wait_for("tip", row=12, column=14)
        t.press("PageDown", until="groceries at the market", row=12, column=14)
        # the category: ESC in the browser keeps the code
        t.press("Down", "Enter", until=" SELECT Category ", row=3, column=63)
        t.keys("Escape")  # the browser's panel stays until the editor is left
        t.wait_for("POINT+<ENTER>CHANGE", row=1)
        shows(t.snap(), 10, 14, "FO  Food", "the code kept")
        t.press("Down", "Down", "Enter", until="$" + " " * 15, row=11, column=14)
        coloured(t.snap(), 11, 14, 29, MAIN, "the amount being typed")
        t.type("-99", "Enter", until="$" + amount_field(99), row=11, column=14)
        coloured(t.snap(), 11, 15, 28, (NEGATIVE, 5), "the typed expense")
        t.press("Escape", until="Record has not been changed...", row=16, column=22)
        box(t.snap(), 15, 20, 17, 53, 1, WARN, True, "the unchanged notice")
        t.wait_for(MAIN_BAR_TEXT, row=1)
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in entries), "ESC wrote nothing")

        # a note changed and saved with F2
        t.press("Down", "Enter", until="groceries at the market", row=12, column=14)
        t.keys("Down", "Down", "Down", "Enter", "End")
        t.type(" fresh", "Enter", until="groceries at the market fresh", row=12, column=14)
        t.press("F2", until="Saving changes...", row=16, column=22)
        box(t.snap(), 15, 20, 17, 43, 1, WARN, True, "the saving notice")
        t.wait_for(MAIN_BAR_TEXT, row=1)
        entries[1] = entries[1][:3] + ("groceries at the market fresh",)

        # deletion: ENTER at the question keeps the entry; F10 and y delete it
        t.press("Enter", until="tip", row=12, column=14)
        t.press("Delete", until="DELETE? (N/y)", row=16, column=22)
        box(t.snap(), 15, 20, 17, 38, 1, WARN, True, "the delete question")
        t.press("Enter", until=" 5  2026 records", row=24)
        t.press("Enter", until="tip", row=12, column=14)
        t.press("F10", until="DELETE? (N/y)", row=16, column=22)
        t.press("y", until=" 4  2026 records", row=24)
        entries = entries[1:]
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in entries), "the saved and deleted file")

        # the note search
        t.press("F6", until="Find what?: ", row=17, column=17)
        s = t.snap()
        shows(s, 1, 1, " <ESC>│   │<ENTER>NEXT│<F3>EDIT".ljust(80, "█"), "the search's bar")
        coloured(s, 1, 1, 31, ALT_BAR, "the search's bar")
        coloured(s, 5, 1, 80, MAIN, "the cleared screen")
        box(s, 8, 15, 13, 63, 2, INFO, True, "the search's words")
        box(s, 16, 15, 18, 63, 2, INFO, True, "the search's question")
        rows_show(s, 17, [(9, "This utility will search the note field"),
                          (10, "in all your records to find the group of"),
                          (11, "characters you enter below. You may enter an "),
                          (12, "entire word, or just the first part of a word.")])
        bells = t.bells()
        t.type("market", "Enter", until="Searching For -> MARKET : Looking at record:  1  of  4 ", row=23, column=2)
        t.wait_bell(bells)
        s = t.snap()
        coloured(s, 23, 1, 80, INFO, "the search's status line")
        check(all(s.row(r).strip() == "" for r in list(range(2, 8)) + list(range(15, 23))), "rows 2-22 cleared")
        box(s, 8, 15, 13, 63, 2, INFO, True, "the match")
        entry_box(s, 19, entries[0], "Food", INFO, "the first match")
        t.press("Enter", until="Looking at record:  4  of  4 ", row=23, column=28, bell=True)
        entry_box(t.snap(), 19, entries[3], "Food", INFO, "the second match")
        # F3 edits the match; after it the scan goes on from that entry, so it is found again
        t.press("F3", until="POINT+<ENTER>CHANGE", row=1)
        t.press("Escape", until="Record has not been changed...", row=16, column=22)
        t.wait_for("<ENTER>NEXT", row=1)
        t.wait_for("market stall", row=12, column=19)
        t.press("Enter", until=MAIN_BAR_TEXT, row=1)
        # the second search starts from the first's text; the field's editing keys as the terminal sends them
        t.press("F6", until="MARKET", row=17, column=31)
        t.keys("End", "BSpace", "Home", "Insert")
        t.type("x", "Right", "Delete", until="xMRKE ", row=17, column=31)
        t.press("Home", *["Delete"] * 5, until=" " * 20, row=17, column=31)
        t.literal("november")  # a word after one character matches
        t.press("Enter", until="salary (november)", row=12, column=19)
        entry_box(t.snap(), 19, entries[2], "Salary", INFO, "the match of (november)")
        t.press("Escape", until=MAIN_BAR_TEXT, row=1)

        # year switching: a year looked at and not made, then one made from this year's categories
        t.press("F9", until=" Look at year ->  2026", row=13, column=25)
        s = t.snap()
        box(s, 12, 18, 15, 54, 2, INFO, False, "the year box")
        shows(s, 15, 25, " (use arrows to select) ")
        t.press("Down", until=" Look at year ->  2025", row=13, column=25)
        t.keys("Escape", "Up", "Up")  # ESC does nothing here
        t.wait_for(" Look at year ->  2027", row=13, column=25)
        t.press("Enter", until="you have no records for 2027", row=13, column=22)
        shows(t.snap(), 14, 22, "create new data files? (y/n)")
        t.keys("x")  # neither: the same year again
        t.wait_for(" Look at year ->  2027", row=13, column=25)
        t.press("Enter", until="create new data files? (y/n)", row=14, column=22)
        t.keys("n")  # the system's year again
        t.wait_for(" Look at year ->  2026", row=13, column=25)
        t.press("Up", "Enter", until="create new data files? (y/n)", row=14, column=22)
        t.press("y", until=" 0  2027 records for all categories ", row=24, column=8)
        shows(t.snap(), 5, 64, "RE Rent      ", "the new year's categories")
        check(read_file(folder, "2027CATS.DAT") == read_file(folder, "2026CATS.DAT"), "the categories copied")
        t.press("F9", until=" Look at year ->  2026", row=13, column=25)
        t.press("Enter", until=" 4  2026 records for all categories ", row=24, column=8)
        # ENTER below the last entry only draws the main screen afresh
        t.press(*["Down"] * 6, until="►", row=9, column=3)
        t.press("Enter", until="►", row=3, column=3)
        check(t.at(9, 3, 1) == " " and "POINT+<ENTER>CHANGE" not in t.row(1), "no editor below the last entry")
        t.quit()
    finally:
        t.close()


run(test_sign_in_main_screen_paging_tab_hide_resort_and_quit, test_three_strikes, test_reminders_on_a_new_month,
    test_new_entry_editor_search_and_years)
