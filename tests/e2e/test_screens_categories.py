"""The category screens in a real terminal, row by row: the browser and its
pages, a category's entries with their paging, calculator, help, editor and
new entry, a category without entries, and adding, changing and removing
categories with the recoding and removal of their entries; on a terminal of
24-bit colour."""
import os

from terminal import (ALT_BAR, CATEGORIES, HIGHLIGHT2, INFO, MAIN, MAIN_BAR, NEGATIVE, POPUP, POSITIVE, WARN, Terminal,
                      amount_field, binary, box, category, check, coloured, entry, new_entry_picker, new_folder,
                      read_file, rows_show, run, shows, write_year)

BINARY = binary()
FOOD = [("12-%02d-26" % (28 - i), "FO", -(10 + i), ("food of the %d, with a note forty long.." % (28 - i))[:40])
        for i in range(22)]
ENTRIES = sorted(FOOD + [("12-25-26", "RE", -450, "rent paid"), ("12-05-26", "RE", -455, "rent again"),
                         ("11-30-26", "AU", -60, "petrol")], key=lambda e: e[0], reverse=True)
BROWSER_BAR = " <ESC>│←↕ │<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT".ljust(80, "█")
ENTRIES_BAR = " <ESC>│←↕ │<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>EDIT".ljust(80, "█")


def listed(s, first, categories, what):
    """Categories from number `first` on rows 4 to 21 of a panel list, from column 65."""
    for row in range(4, 22):
        k = first + row - 4
        text = (categories[k - 1][0] + " " + categories[k - 1][1][:10]) if k <= len(categories) else ""
        shows(s, row, 65, text.ljust(13), "%s, row %d" % (what, row))


def food_row(s, row, e, what):
    """An entry of a category's list, its whole note shown."""
    date, code, amount, note = e
    shows(s, row, 5, date + " $" + amount_field(amount) + "  " + code + "  " + note.ljust(40), what)
    coloured(s, row, 15, 28, (NEGATIVE, 1), what + ", the amount")


def test_categories():
    folder = new_folder()
    write_year(folder, CATEGORIES, ENTRIES)
    # on a terminal of 24-bit colour: the exact colours of the text screen
    t = Terminal(BINARY, folder=folder, env={"COLORTERM": "truecolor"})
    try:
        t.past_reminders()

        # the browser
        t.press("Right", until=" SELECT Category ", row=3, column=63)
        s = t.snap()
        shows(s, 1, 1, BROWSER_BAR, "the browser's bar")
        coloured(s, 1, 1, len(BROWSER_BAR.rstrip("█")), MAIN_BAR, "the browser's bar")
        check(all(s.at(r, 3, 2) == "  " for r in range(3, 23)), "the main list's pointer strip blanked")
        box(s, 2, 61, 23, 80, 2, POPUP, False, "the browser")
        listed(s, 1, CATEGORIES, "the browser's first page")
        shows(s, 22, 63, " (MORE...)      ")
        shows(s, 4, 63, "►")
        check(s.colour(4, 63) == (HIGHLIGHT2, 1), "the browser's pointer")
        coloured(s, 5, 65, 77, POPUP, "the browser's list")
        # pages of 18 that move by 17, never past the last category, and no sound at the ends
        bells = t.bells()
        t.press("PageDown", until="CL Clothing", row=4, column=65)
        s = t.snap()
        listed(s, 3, CATEGORIES, "the browser's last page")
        shows(s, 22, 62, " " * 18, "no (MORE...) past the first page")
        t.press("PageDown", until="►", row=4, column=63)
        t.press("PageUp", until="AU Automobile", row=4, column=65)
        t.press("PageUp", until="AU Automobile", row=4, column=65)
        check(t.bells() == bells, "paging the browser makes no sound")
        t.keys("Escape")
        t.main_screen()

        # a category's entries
        t.press("Right", "Down", "Down", "Down", "Down", "Down", "Enter", until="records for category -> Food", row=24)
        s = t.snap()
        shows(s, 1, 1, ENTRIES_BAR, "the category entries' bar")
        coloured(s, 1, 1, len(ENTRIES_BAR.rstrip("█")), ALT_BAR, "the category entries' bar")
        total = sum(e[2] for e in FOOD)
        status = "  22  2026 records for category -> " + "Food".ljust(16) + " (Totaling $" + amount_field(total) + ")"
        shows(s, 24, 1, status, "the category's status line")
        coloured(s, 24, 2, 63, (HIGHLIGHT2, 1), "the category's status line")
        coloured(s, 24, 64, 77, (NEGATIVE, 1), "the category's total")
        check(s.colour(24, 78) == (HIGHLIGHT2, 1), "the status line's )")
        coloured(s, 2, 1, 80, MAIN, "row 2 cleared")
        for k in range(20):
            food_row(s, 3 + k, FOOD[k], "food entry %d" % (k + 1))
        check(s.colour(3, 3) == (HIGHLIGHT2, 1), "the list's pointer")
        # PgDn reaching past the end: a bell and the last 20; Home without clearing, the pointer in a new colour
        t.press("PageDown", until=FOOD[2][3], row=3, column=35, bell=True)
        food_row(t.snap(), 22, FOOD[21], "the last food entry")
        t.press("Home", until=FOOD[0][3], row=3, column=35)
        check(t.colour(3, 3) == (POSITIVE, 1), "the pointer after Home: %r" % (t.colour(3, 3),))
        bells = t.bells()
        t.press("End", until=FOOD[2][3], row=3, column=35)
        check(t.bells() == bells, "End makes no sound")
        t.press("PageUp", until=FOOD[0][3], row=3, column=35)
        t.wait_bell(bells)
        # the calculator over the list, and the same page after it
        t.press("PageDown", "Space", until="  RevuRure  ", row=2, column=64)
        box(t.snap(), 2, 61, 6, 78, 2, (POSITIVE, 7), True, "the calculator")
        t.keys("Enter")
        t.wait_gone("RevuRure", row=2)
        food_row(t.snap(), 3, FOOD[2], "the page after the calculator")
        # help, and the list again from its first page
        t.press("F1", until=" Navigation ", row=3, column=6)
        t.press("Escape", until=FOOD[0][3], row=3, column=35)
        shows(t.snap(), 1, 1, ENTRIES_BAR, "the bar after help")
        # ENTER edits the entry of the entry file; the list comes back afterwards
        t.press("Down", "Enter", until="POINT+<ENTER>CHANGE", row=1)
        shows(t.snap(), 12, 14, FOOD[1][3], "the entry edited")
        t.press("Escape", until="Record has not been changed...", row=16, column=22)
        t.wait_for(ENTRIES_BAR, row=1)
        # INS starts a new entry; ESC in its browser comes back here
        new_entry_picker(t, "x")
        t.press("Escape", until=ENTRIES_BAR, row=1)
        t.keys("Escape")
        t.main_screen()
        check(not os.path.exists(os.path.join(folder, "tempcont.$$$")), "the category's scratch file is gone")

        # a category without entries
        t.press("Right", "Down", "Enter", until=" (any key...) ", row=13, column=30)
        s = t.snap()
        box(s, 11, 6, 13, 68, 2, INFO, True, "the empty category")
        shows(s, 12, 8, "There are no 2026 records for category -> " + "Books".ljust(16))
        t.keys("x")
        t.main_screen()

        # a category added: no way out but to type, and the list in code order again
        t.press("Right", "Insert", until=" Category Name?", row=19, column=63)
        s = t.snap()
        box(s, 18, 61, 23, 80, 1, INFO, False, "the new category")
        coloured(s, 20, 63, 78, INFO, "the name field")
        t.type("Zoo keeping", "Enter", until=" Two-Letter code?", row=21, column=63)
        t.type("zk", "Enter", until="SA Salary", row=19, column=65)  # the browser again
        added = CATEGORIES + [("ZK", "Zoo keeping")]
        check(read_file(folder, "2026CATS.DAT") == b"".join(category(*c) for c in added), "the category added")
        t.press("PageDown", until="DI Dining out", row=4, column=65)
        listed(t.snap(), 4, added, "the last page with the new category")
        t.keys("Escape")
        t.main_screen()

        # a category changed: name and code, its entries recoded
        t.press("Right", "F3", until=" SELECT... ", row=3, column=63)
        s = t.snap()
        box(s, 2, 61, 23, 80, 2, MAIN, False, "the list to change")
        check(s.row(1).strip() == "" and s.row(24).strip() == "", "the bars blanked")
        coloured(s, 1, 1, 80, MAIN, "row 1 blanked")
        listed(s, 1, added, "the list to change")
        t.press(*["Down"] * 14, until="►", row=18, column=63)
        check(t.colour(18, 63) == MAIN, "the pointer of the list to change")
        t.press("Enter", until=" Category Name?", row=19, column=63)
        s = t.snap()
        box(s, 18, 61, 23, 80, 1, INFO, False, "the category to change")
        shows(s, 20, 63, "Rent" + " " * 12)
        t.keys("End")
        t.type("als", "Enter", until="RE", row=22, column=63)
        t.literal(" n")  # a blank first: the code is trimmed
        t.press("Enter", until="Done!", row=18, column=62, bell=True)
        s = t.snap()
        rows_show(s, 62, [(13, " 2 "), (14, "entries found..."), (16, "Please wait...")])
        coloured(s, 14, 62, 79, MAIN, "the recoding's report")
        t.main_screen()
        changed = [c if c[0] != "RE" else ("N", "Rentals") for c in added]
        changed.sort(key=lambda c: c[0].ljust(2))
        check(read_file(folder, "2026CATS.DAT") == b"".join(category(*c) for c in changed), "the category changed")
        recoded = [e if e[1] != "RE" else (e[0], "N ") + e[2:] for e in ENTRIES]
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in recoded), "its entries recoded")
        # one without entries: "not found..."
        t.press("Right", "F3", until=" SELECT... ", row=3, column=63)
        t.press("Down", "Enter", "Enter", "Enter", until="not found...", row=14, column=62)
        shows(t.snap(), 13, 62, "BO " + "Books".ljust(16))
        t.main_screen()

        # a category removed at once, then its entries after two questions
        bells = t.bells()
        t.press("Right", "Delete", until=" REMOVE WHAT ? ", row=3, column=63)
        s = t.snap()
        box(s, 2, 61, 23, 80, 2, WARN, False, "the list to remove from")
        check(s.row(1).strip() == "" and s.row(24).strip() == "", "the bars blanked")
        check(s.colour(4, 63) == WARN, "the pointer of the list to remove from")
        t.keys("Down", "Down", "Down", "Down", "Down", "Enter")  # FO
        t.wait_for("records? (y/N)", row=12, column=62)
        t.wait_bell(bells)
        s = t.snap()
        rows_show(s, 62, [(3, "ATTENTION!"), (4, "FO"), (5, "Food            "), (6, "has been removed"),
                          (7, "from category file."), (9, "Do you also wish"), (10, "to remove all "),
                          (11, "associated ")])
        coloured(s, 2, 61, 80, WARN, "the panel in the warning colours")
        check(s.row(24).strip() == "", "row 24 blanked")
        t.press("y", until="ARE YOU SURE? (y/N)", row=15, column=62)
        t.press("Y", until="Done!", row=22, column=62, bell=True)
        s = t.snap()
        rows_show(s, 62, [(18, " 22 "), (19, "entries found"), (20, "Please wait...")])
        t.main_screen()
        left = [e for e in recoded if e[1] != "FO"]
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in left), "the category's entries removed")
        # the first question answered no: the entries stay
        t.press("Right", "Delete", until=" REMOVE WHAT ? ", row=3, column=63)
        t.keys("Enter")  # AU
        t.wait_for("records? (y/N)", row=12, column=62)
        t.keys("n")
        t.main_screen()
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in left), "the entries kept")
        kept = [c for c in changed if c[0] not in ("FO", "AU")]
        check(read_file(folder, "2026CATS.DAT") == b"".join(category(*c) for c in kept), "both categories removed")
        t.quit()
    finally:
        t.close()


run(test_categories)
