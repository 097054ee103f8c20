"""The real program in a terminal: an income and an expense added through the
new-entry form, one edited, one deleted, and the entry file's bytes after."""
import os

from terminal import Terminal, binary, category, check, entry, new_entry, new_folder, read_file, run, write_file

BINARY = binary()


def test_add_edit_delete_and_quit():
    folder = new_folder()
    write_file(folder, "2026CATS.DAT", category("FO", "Food") + category("SA", "Salary"))
    t = Terminal(BINARY, folder=folder)
    try:
        t.past_reminders()

        # an income of 1,500.00 today, in the second category
        new_entry(t, "i", ["Down"], amount="1500", note="December pay")
        check(t.row(9).startswith("║        ║   SA  Salary"), "the category: %r" % t.row(9))
        check("$      1,500.00" in t.row(11), "the finished income: %r" % t.row(11))
        check(t.colour(11, 20) == (15, 1), "an income in the positive colour: %r" % (t.colour(11, 20),))
        t.press("y", until="December pay", row=3)

        # an expense of 25.50 on the 15th, in the first
        new_entry(t, "x", date="1215", amount="25.5", note="market")
        check("12-15-26" in t.row(10), "the date typed: %r" % t.row(10))
        check(t.colour(11, 20) == (12, 1), "an expense in the negative colour: %r" % (t.colour(11, 20),))
        t.keys("Enter")  # anything but n saves
        t.wait_for("market", row=4)
        t.wait_for(" 2  2026 records for all categories", row=24)
        check("(Totaling $      1,474.50)" in t.row(24), "the total: %r" % t.row(24))

        # the expense's note edited and saved
        t.press("Down", "Enter", until="POINT+<ENTER>CHANGE", row=1)
        t.keys("Down", "Down", "Down", "Enter")
        t.type("market food", "Enter", until="market food", row=12)
        t.press("F2", until="Saving changes...", row=16)
        t.wait_for("market food", row=4)

        # the income deleted
        t.press("Enter", until="POINT+<ENTER>CHANGE", row=1)
        t.press("Delete", until="DELETE? (N/y)", row=16)
        t.press("y", until=" 1  2026 records for all categories", row=24)
        check("market food" in t.row(3), "the expense is the only entry: %r" % t.row(3))

        t.press("Escape", until="Really Quit (Y/n)", row=13)
        t.keys("y")
        check(t.wait_exit() == 0, "exit status 0")
        data = read_file(folder, "2026PWL.DAT")
        check(data == entry("12-15-26", "FO", "-25.50", "market food"), "the entry file's bytes: %r" % data)
        left = sorted(n for n in os.listdir(folder) if n.endswith(".$$$"))
        check(not left, "no scratch file left: %r" % left)
    finally:
        t.close()


run(test_add_edit_delete_and_quit)
