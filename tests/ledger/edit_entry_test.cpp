// The entry editor: stepping, saving in place, leaving unchanged, the fields,
// and deleting.
#include <gtest/gtest.h>

#include "support/screens.h"

// Drives the program from its main screen with scripted keys into the entry editor, then checks
// the screen, the beeps and the entry file. The set-up stores three entries, newest first, and
// keeps the file's bytes in `before`. Tests compare against those bytes to show that nothing was
// written, or write them back so that one case's save or deletion does not reach the next.
class EditEntryTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    WriteCategories("2026CATS.DAT", {{"FO", "Food"}, {"SA", "Salary"}});
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "FO", -10000, "first"), Entry("12-10-26", "SA", 20000, "second"),
                                 Entry("12-01-26", "FO", -30000, "third")});
    before = ReadFileBytes("2026PWL.DAT");
  }
  // Row 12, columns 14 to 53, is the 40-character note field; trimming drops its padding.
  std::string ShownNote() const { return Trim(Cols(12, 14, 53)); }
  std::string before;
};

TEST_F(EditEntryTest, PgUpAndPgDnStepAndStopWithABeepAndForgetChanges) {
  struct {
    const char* keys;
    const char* note;
    int beeps;
  } steps[] = {
      {"<DOWN><ENTER>", "second", 0},
      {"<PGDN>", "third", 0},
      {"<PGDN>", "third", 1},
      {"<PGUP><PGUP>", "first", 1},
      {"<PGUP>", "first", 2},
      {"<UP><ENTER>changed<ENTER>", "changed", 2},  // the note, on the working copy
      {"<PGDN><PGUP>", "first", 2},                  // as stored again
  };
  std::string keys;
  // The script grows with each step and is replayed from the main screen, so the beep count covers
  // the whole script: the fourth step's 1 is the beep already earned by the second PGDN on the
  // last entry.
  for (auto s : steps) {
    keys += s.keys;
    console->beeps = 0;
    console->AddKeys(keys);
    RunProgram();
    EXPECT_EQ(ShownNote(), s.note) << keys;
    EXPECT_EQ(console->beeps, s.beeps) << keys;
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
}

TEST_F(EditEntryTest, ADateChangeSavesInPlaceUntilTheReSort) {
  console->AddKeys("<DOWN><DOWN><ENTER><ENTER>1225<ENTER><F2>");
  RunProgram();
  ASSERT_EQ(console->pauses, std::vector<int>{1});
  // The message shows only during the pause, so the screen captured then is put back for Cols to
  // read.
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(16, 22, 38), "Saving changes...");
  // The third entry now has the newest date but keeps its place; only F5 moves it to the front.
  EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 3).date, "12-25-26");
  console->AddKeys("<F5>");
  RunProgram();
  EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"third", "first", "second"}));
}

TEST_F(EditEntryTest, LeavingWithoutF2WritesNothing) {
  for (const char* leave : {"<ESC>", "<LEFT>"}) {
    console->pauses.clear();
    console->pauseScreens.clear();
    // Both the amount and the note are changed before leaving, so an unchanged file shows that the
    // edits were dropped.
    console->AddKeys(std::string("<ENTER><DOWN><DOWN><ENTER>99<ENTER><DOWN><DOWN><DOWN><ENTER>x<ENTER>") + leave);
    RunProgram();
    ASSERT_EQ(console->pauses, std::vector<int>{1});
    Screen() = console->pauseScreens[0];
    EXPECT_EQ(Cols(16, 22, 51), "Record has not been changed...") << leave;
    EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before) << leave;
  }
}

TEST_F(EditEntryTest, FieldsTakeTheAmountAsTypedAndTheCategoryFromTheBrowser) {
  struct {
    const char* keys;
    // Money counts ten-thousandths: 25 is stored as 250000 and -2.5 as -25000.
    Money amount;
    const char* code;
  } cases[] = {
      {"<DOWN><DOWN><ENTER>25<ENTER>", 250000, "FO"},  // an expense typed without its sign becomes income
      {"<DOWN><DOWN><ENTER>-2.5<ENTER>", -25000, "FO"},
      {"<DOWN><DOWN><ENTER><ENTER>", 0, "FO"},
      {"<DOWN><ENTER><ESC>", -10000, "FO"},  // leaving the browser keeps the code
      {"<DOWN><ENTER><DOWN><ENTER>", -10000, "SA"},
  };
  for (auto c : cases) {
    // F2 saved the previous case into this file, so the first entry must be put back before its
    // fields are checked again.
    WriteFileBytes("2026PWL.DAT", before);
    console->AddKeys(std::string("<ENTER>") + c.keys + "<F2>");
    RunProgram();
    LedgerEntry saved = ReadEntry("2026PWL.DAT", 1);
    EXPECT_EQ(saved.amount, c.amount) << c.keys;
    EXPECT_EQ(saved.code, c.code) << c.keys;
    EXPECT_EQ(Trim(saved.note), "first") << c.keys;
  }
}

TEST_F(EditEntryTest, DeletingAsksAndOnlyYDeletes) {
  struct {
    const char* keys;
    std::vector<std::string> left;
  } cases[] = {
      {"<DEL>y", {"first", "third"}},
      {"<F10>Y", {"first", "third"}},
      {"<DEL><ENTER>", {"first", "second", "third"}},
      {"<DEL>n", {"first", "second", "third"}},
  };
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", before);
    console->AddKeys(std::string("<DOWN><ENTER>") + c.keys);
    RunProgram();
    EXPECT_EQ(NotesOf("2026PWL.DAT"), c.left) << c.keys;
    EXPECT_NE(Row(24).find("records for all categories"), std::string::npos) << c.keys;
  }
  // The keys run out at the question, which leaves it on the screen to be read.
  console->AddKeys("<DOWN><ENTER><DEL>");
  RunProgram();
  EXPECT_EQ(Cols(16, 22, 34), "DELETE? (N/y)");
}

TEST_F(EditEntryTest, EnterBelowTheLastEntryOnlyRedraws) {
  // With three entries, three DOWNs from the first land on the line below the last.
  console->AddKeys("<DOWN><DOWN><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(3, 3, 3), "\x10");
  EXPECT_NE(Row(1).find("<TAB>OPTIONS"), std::string::npos);
}
