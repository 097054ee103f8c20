// The new-entry form: the sign of the amount, the last question, and the
// ways out without saving.
#include <gtest/gtest.h>

#include "globals/globals.h"
#include "support/screens.h"

class NewEntryTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    // FO stands first in the browser, so a bare <ENTER> there takes FO and <DOWN><ENTER> takes SA.
    WriteCategories("2026CATS.DAT", {{"FO", "Food"}, {"SA", "Salary"}});
    WriteEntries("2026PWL.DAT", {Entry("12-01-26", "FO", -10000, "older")});
  }
};

TEST_F(NewEntryTest, IncomeIsPositiveAndEveryOtherAnswerAnExpense) {
  struct {
    const char* answer;
    const char* amount;
    // In ten-thousandths: 25 is 250000. An expense turns the typed sign round, so -25 is stored as
    // plus 250000, and 1.23456 is rounded to 1.2346 before it becomes -12346.
    Money stored;
  } cases[] = {
      {"i", "25", 250000},   {"I", "25", 250000},       {"x", "25", -250000},
      {"<ESC>", "25", -250000}, {"<ENTER>", "25", -250000}, {"x", "-25", 250000},  // counts as income
      {"x", "", 0},          {"x", "1.23456", -12346},  // four decimals kept
  };
  for (auto c : cases) {
    // Written anew for each case, or the entries saved by earlier ones would break the count of
    // two below.
    WriteEntries("2026PWL.DAT", {Entry("12-01-26", "FO", -10000, "older")});
    // After the answer the keys choose SA, leave the date as offered, then give the amount, the
    // note and the yes to saving.
    console->AddKeys(std::string("<INS>") + c.answer + "<DOWN><ENTER><ENTER>" + c.amount + "<ENTER>new one<ENTER>y");
    RunProgram();
    ASSERT_TRUE(waiting);
    std::vector<LedgerEntry> entries = ReadAllEntries("2026PWL.DAT");
    // Must stop the test here, as entries[0] does not exist in an empty file.
    ASSERT_EQ(entries.size(), 2u) << c.answer << c.amount;
    EXPECT_EQ(entries[0].amount, c.stored) << c.answer << " " << c.amount;
    EXPECT_EQ(entries[0].date, "12-22-26");
    EXPECT_EQ(entries[0].code, "SA");
    EXPECT_EQ(entries[0].note, Fit("new one", 40));
  }
}

TEST_F(NewEntryTest, OnlyNDeclinesTheSave) {
  for (const char* answer : {"<ESC>", "<ENTER>", "q", "Y"}) {
    WriteEntries("2026PWL.DAT", {Entry("12-01-26", "FO", -10000, "older")});
    console->AddKeys(std::string("<INS>x<ENTER>0105<ENTER>3<ENTER>hat<ENTER>") + answer);
    RunProgram();
    EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"older", "hat"})) << answer;  // in date order
    // ReadEntry counts from 1, so 2 is the last record: 0105 became 01-05-26, earlier than
    // 12-01-26, and the file runs from newest to oldest.
    EXPECT_EQ(ReadEntry("2026PWL.DAT", 2).date, "01-05-26") << answer;
  }
  for (const char* answer : {"n", "N"}) {
    WriteEntries("2026PWL.DAT", {Entry("12-01-26", "FO", -10000, "older")});
    // Comparing the bytes also catches a file rewritten with the same number of entries.
    std::string before = ReadFileBytes("2026PWL.DAT");
    console->AddKeys(std::string("<INS>x<ENTER><ENTER>3<ENTER>hat<ENTER>") + answer);
    RunProgram();
    EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before) << answer;
  }
}

TEST_F(NewEntryTest, LeavingTheBrowserEndsTheEntryUnsaved) {
  // ESC, and the browser's keys that end it without a choice
  std::string before = ReadFileBytes("2026PWL.DAT");
  // One copy of the file serves all rounds, since none of them may change it.
  for (const char* keys : {"<ESC>", "<LEFT>", "<F3><ESC>", "<DEL><ESC>", "h<ENTER>"}) {
    console->AddKeys(std::string("<INS>i") + keys);
    RunProgram();
    EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before) << keys;
    EXPECT_NE(Row(24).find("records for all categories"), std::string::npos) << keys;  // back on the main screen
  }
}
