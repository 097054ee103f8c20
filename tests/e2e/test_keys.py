"""Keys as a Linux terminal sends them, in tmux with its own escape time: ESC
and the key typed after it arrive together and are both read, in order; an ESC
typed ahead of the re-sort stops it before its first pass."""
from terminal import Terminal, binary, check, entry, new_entry, new_folder, read_file, run, write_year

BINARY = binary()


def test_esc_and_the_next_key_together():
    folder = new_folder()
    # oldest first: a full re-sort would turn them round
    entries = [("12-01-26", "FO", "-1", "first"), ("12-02-26", "FO", "-2", "second")]
    write_year(folder, [("FO", "Food")], entries)
    t = Terminal(BINARY, folder=folder, escape_time=None)
    try:
        t.past_reminders()

        # F5 and ESC typed together: the re-sort stops before its first pass, and
        # the ESC goes no further (TAB then swaps the bars, not answering "Really Quit")
        t.keys("F5", "Escape")
        t.press("Tab", until="<F3>MACROS", row=1)
        check(t.bells() == 0, "no DONE! beep")
        check(read_file(folder, "2026PWL.DAT") == b"".join(entry(*e) for e in entries), "the file is unchanged")
        t.press("Tab", until="<TAB>OPTIONS", row=1)

        # ESC then 7 at the date prompt: today's date, and 7 in the amount
        new_entry(t, "x")
        t.keys("Escape", "7")
        t.keys("Enter")
        t.type("typed ahead", "Enter", until="SAVE? (Y/n)", row=16)
        t.press("y", until="typed ahead", row=3)
        check(read_file(folder, "2026PWL.DAT").startswith(entry("12-22-26", "FO", "-7", "typed ahead")),
              "the entry of today's date and 7")

        # ESC then y on the main screen: the question, and its answer
        t.keys("Escape", "y")
        check(t.wait_exit() == 0, "exit status 0")
    finally:
        t.close()


if __name__ == "__main__":
    run(test_esc_and_the_next_key_together)
