"""The real program in a terminal: the help page and the manual from F1, the
calculator from the space bar, and the external editor from the macro menu
given the terminal and taken back."""
import os

from terminal import Terminal, binary, check, editor_script, new_folder, run

BINARY = binary()


def test_help_and_the_manual():
    t = Terminal(BINARY, folder=new_folder(shipped=True))
    try:
        t.past_reminders()
        t.press("F1", until=" Navigation ", row=3)
        check(t.row(4).startswith("░░░║ Select items on screen by pointing with this cursor ►. Use the Up and"),
              "the first help line: %r" % t.row(4))
        check("│←↕→│" in t.row(11), "the arrow indicator drawn: %r" % t.row(11))
        check(t.colour(2, 1) == (0, 7), "the shade in the alternate-bar colours: %r" % (t.colour(2, 1),))
        check(t.colour(4, 6) == (14, 1), "the help text in the secondary highlight: %r" % (t.colour(4, 6),))
        t.press("m", until="Purseworth 1.2(E) - User's Manual", row=1)
        check("CONTENTS" in t.row(3), "the manual's body: %r" % t.row(3))
        t.press("PageDown", until="Thistlegrange FILE BROWSER", row=24)
        t.press("Escape", until=" Navigation ", row=3)
        t.press("a", until="About Purseworth 1.2(E)", row=1)
        t.press("Escape", until=" Navigation ", row=3)
        t.press("Escape", until="records for all categories", row=24)
    finally:
        t.close()


def test_the_calculator():
    t = Terminal(BINARY)
    try:
        t.past_reminders()
        t.press("Space", until="RevuRure", row=2)
        t.type("10", "Enter", "Down", "Down", "Down", "Enter")
        t.type("3", "Enter", until=" Again? (y/N) ", row=6)
        check(t.row(4)[60:78] == "║ /         3.00 ║", "the second operand: %r" % t.row(4))
        check(t.row(5)[60:78] == "║ =         3.33 ║", "the result: %r" % t.row(5))
        check(t.colour(5, 70) == (12, 7), "the result in the negative-amount colour: %r" % (t.colour(5, 70),))
        t.press("y", until="(DN Arrow)", row=6)
        check(t.row(3)[60:78] == "║           3.33 ║", "the result carried: %r" % t.row(3))
        t.keys("Enter")
        t.keys("Enter")  # an empty second operand starts over
        t.keys("Enter")  # an empty first operand closes
        t.wait_for("<TAB>OPTIONS", row=1)
        t.wait_for("║│  ♦ categories ♦  │", row=3)
    finally:
        t.close()


def test_the_editor_gets_the_terminal():
    folder = new_folder(shipped=True)
    script = editor_script("pweditor-line", "printf 'EDITOR RUNNING [%s]\\n' \"$*\"\n"
                                            "stty -a | grep -q ' icanon' && echo 'LINE MODE'\n"
                                            "read answer\n"
                                            "printf '%s' \"$*\" > editor-args\n")
    t = Terminal(BINARY, args=script, folder=folder)
    try:
        t.past_reminders()
        t.press("F3", until=" Purseworth Macro Menu ", row=7)
        t.keys("Up", "Enter")  # Make New Macro
        t.wait_for("starting external editor " + script + " ...", row=12)
        t.wait_for("EDITOR RUNNING [template.mcr]")
        t.wait_for("LINE MODE")
        check(t.flag("alternate_on") == "0", "the editor has the terminal's own screen")
        t.type("done", "Enter", until="records for all categories", row=24)
        check(t.flag("alternate_on") == "1", "the program has its screen back")
        check(open(os.path.join(folder, "editor-args")).read() == "template.mcr", "the editor's argument")
        t.press("Escape", until="Really Quit (Y/n)")
        t.keys("y")
        check(t.wait_exit() == 0, "exit status 0 after the editor")
    finally:
        t.close()


run(test_help_and_the_manual, test_the_calculator, test_the_editor_gets_the_terminal)
