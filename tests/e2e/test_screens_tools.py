"""The tools in a real terminal, row by row: help, the file browser on the
manual with its paging, port choice, editor and hide keys, a missing file, the
macro menu and a play, the editor for a macro, the calculator, backup."""
import os
import time

from terminal import (INFO, MAIN, MAIN_BAR, NEGATIVE, POSITIVE, SHARE, WARN, Terminal, binary, box, check, coloured,
                      editor_script, entry, new_folder, read_file, rows_show, run, shows, write_file, write_year)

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
    with open(os.path.join(SHARE, "pwl.man"), encoding="cp437") as f:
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


def test_help_browser_macros_calculator_backup():
    folder = new_folder(shipped=True)
    write_year(folder, [("SA", "Salary"), ("UT", "Utilities")], [("12-10-26", "SA", 1000, "pay")])
    write_file(folder, "two.mcr", MACRO.encode())
    script = editor_script()
    t = Terminal(BINARY, args=script, folder=folder)
    try:
        t.wait_for("Don't Forget...", row=4)
        t.keys("x")
        t.main_screen()

        # help
        t.press("F1", until=" Navigation ", row=3, column=6)
        s = t.snap()
        shows(s, 1, 1, " <ESC>│   │<M>READ MANUAL│<A>ABOUT".ljust(80, "█"), "the help bar")
        shows(s, 24, 1, "█" * 17 + "General Help  (PRESS M *NOW* TO READ MANUAL)" + "█" * 19, "the help title")
        coloured(s, 24, 18, 61, MAIN_BAR, "the help title")
        box(s, 3, 4, 22, 77, 2, MAIN, False, "the help box")
        for row in range(4, 22):
            shows(s, row, 6, HELP_ROWS.get(row, "").ljust(71), "help row %d" % row)

        # the manual in the file browser
        heading, body = manual()
        t.press("m", until="Thistlegrange FILE BROWSER", row=24)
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
        t.press("PageDown", "p", until="LPT1", row=12, column=9)
        s = t.snap()
        box(s, 11, 5, 15, 22, 2, INFO, False, "the port choice")
        for row, port in [(12, "LPT1"), (13, "LPT2"), (14, "LPT3")]:
            shows(s, row, 9, port)
        check(s.colour(12, 7) == (NEGATIVE, 5), "the port pointer: %r" % (s.colour(12, 7),))
        t.keys("Escape")
        page(wait_page(t, body, 23), body, 23, "the page after the port choice")
        # E hands the file to the editor, then views it afresh from the top
        t.press("e", until="starting external editor %s ..." % script, row=12, column=20)
        t.wait_for("EDITOR [pwl.man]")
        t.keys("Enter")
        page(wait_page(t, body, 1), body, 1, "the manual after the editor")
        # H hides the screen and signs in again, then views it afresh
        t.press("PageDown", "H", until="any key...", row=12, column=35)
        t.press("x", until="Don't Forget...", row=4)
        t.keys("x")
        page(wait_page(t, body, 1), body, 1, "the manual after hiding")
        t.press("Left", until=" Navigation ", row=3, column=6)

        # a missing about file: a bell and the error, then help again
        os.remove(os.path.join(folder, "aboutpwl.txt"))
        t.press("a", until="File not found: aboutpwl.txt", row=12, column=20, bell=True)
        t.wait_for(" Navigation ", row=3, column=6)
        t.keys("Escape")
        t.main_screen()

        # the macro menu
        t.press("F3", until=" Purseworth Macro Menu ", row=7, column=9)
        s = t.snap()
        box(s, 7, 4, 11, 35, 2, (14, 1), True, "the macro menu")
        rows_show(s, 10, [(8, "Play a Macro"), (9, "Edit a Macro"), (10, "Make New Macro")])
        check(all(s.at(r, 3, 2) == "  " for r in range(3, 23) if r not in range(7, 12)), "the pointer strip blanked")
        shows(s, 8, 8, "►")
        check(s.colour(8, 8) == (15, 1), "the menu's pointer")
        t.press("Up", until="►", row=10, column=8)
        t.press("Down", "Enter", until="Macro Name? standard.mcr", row=14, column=7)
        box(t.snap(), 13, 4, 15, 35, 2, INFO, True, "the macro name")
        t.type("xx", *["Delete"] * 6, "Enter", until=" File not found ", row=14, column=19)
        check(t.colour(14, 20) == (14, 5), "not found in the secondary highlight")
        t.wait_for("►", row=8, column=8)  # the menu again after two seconds
        t.press("Enter", until="Macro Name? standard.mcr", row=14, column=7)
        t.type("two", *["Delete"] * 5, "Enter", until="Date?    12-22-26", row=18, column=7)
        box(t.snap(), 17, 4, 19, 35, 2, INFO, True, "the macro's date")
        t.press("Enter", until="       Continue? (Y/n)", row=22, column=7)
        box(t.snap(), 21, 4, 23, 35, 2, WARN, True, "the go-ahead")
        t.keys("N")
        t.main_screen()
        check(not os.path.exists(os.path.join(folder, "tempmac.$$$")), "n makes no scratch file")
        # ESC in the name field leaves the menu
        t.press("F3", "Enter", until="Macro Name? standard.mcr", row=14, column=7)
        t.keys("Escape")
        t.main_screen()
        t.press("F3", "Enter", until="Macro Name? standard.mcr", row=14, column=7)
        t.type("two", *["Delete"] * 5, "Enter", until="Date?", row=18, column=7)
        t.type("1201", until="12-01-26", row=18, column=16)
        t.keys("Escape")  # ESC takes the date shown
        t.wait_for("Continue? (Y/n)")
        t.press("y", until="12-01-26 UT -62.5    power bill", row=9, column=10)
        box(t.snap(), 8, 8, 10, 72, 2, INFO, False, "the entry being posted")
        t.wait_for("12-01-26 SA  100  refund", row=9, column=10)
        t.wait_for(" 3  2026 records", row=24)
        check(read_file(folder, "2026PWL.DAT") == entry("12-10-26", "SA", 1000, "pay") +
              entry("12-01-26", "UT", "-62.5", "  power bill") + entry("12-01-26", "SA", 100, "refund"),
              "the macro's entries in date order")
        check(not os.path.exists(os.path.join(folder, "tempmac.$$$")), "the macro's scratch file is gone")
        # Edit a Macro: the reminder of the extension, the editor without a file
        t.press("F3", "Down", "Enter", until="remember, macro files must have extension .MCR", row=10, column=16)
        shows(t.snap(), 12, 20, "starting external editor %s ..." % script)
        t.wait_for("EDITOR []")
        t.keys("Enter")
        t.main_screen()

        # the calculator: its box, an operator stepped, Again, a zero that starts over, an overflow
        t.press("Space", until="  RevuRure  ", row=2, column=64)
        s = t.snap()
        box(s, 2, 61, 6, 78, 2, (POSITIVE, 7), True, "the calculator")
        t.type("1250", "Enter", until=" (DN Arrow) ", row=6, column=64)
        s = t.snap()
        shows(s, 3, 65, "    1,250.00")
        shows(s, 4, 63, "-")
        t.press("Down", "Down", until="*", row=4, column=63)
        t.keys("Enter")
        t.type("2.5", "Enter", until=" Again? (y/N) ", row=6, column=63)
        s = t.snap()
        shows(s, 4, 63, "*         2.50")
        shows(s, 5, 63, "=     3,125.00")
        coloured(s, 5, 63, 76, (NEGATIVE, 7), "the result")
        t.press("y", until="    3,125.00", row=3, column=65)
        shows(t.snap(), 4, 63, "*", "Again keeps the operator")
        t.keys("Enter")
        t.type("0", "Enter")  # a zero second operand: a fresh box and "-"
        t.wait_gone("3,125.00", row=3)
        t.type("99999999", "Enter", "Down", "Down", "Enter")
        t.type("99999999", "Enter", until="Overflow", row=5, column=63)
        check(t.colour(5, 63) == (NEGATIVE, 7), "the overflow in the result's colour")
        t.wait_for(" Again? (y/N) ", row=6, column=63)
        t.keys("x")
        t.main_screen()

        # backup: keys other than letters and ESC are passed over; ESC copies nothing
        t.press("F7", until="target drive? (A, B, etc.) (ESC to abort) ", row=9, column=1)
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
        t.main_screen()
        drive = next(d for d in "qjkvwxyz" if not os.path.exists("/mnt/" + d))
        t.press("F7", until="target drive?", row=9)
        t.press(drive, until="Done!", row=14, column=1)
        s = t.snap()
        shows(s, 11, 1, "working...  ")
        for row in (12, 13):
            shows(s, row, 1, "Invalid drive - %s: (/mnt/%s)" % (drive.upper(), drive), "the missing drive")
        t.main_screen()
        t.quit()
    finally:
        t.close()


run(test_help_browser_macros_calculator_backup)
