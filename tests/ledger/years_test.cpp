// Year switching: opening a year that is there, creating one from the open
// year's categories, and looking at one without creating it.
#include <gtest/gtest.h>

#include "globals/globals.h"
#include "ledger/years.h"
#include "store/fileio.h"
#include "support/screens.h"

// An earlier year open, the system date in 2026.
class YearsTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    WriteCategories("2025CATS.DAT", {{"FO", "Food"}, {"SA", "Salary"}});
    WriteCategories("2026CATS.DAT", {{"XX", "This year"}});
  }
  // Switches from 2025 again each time.
  void Switch() {
    MakeYearFileNames("2025");
    RunUntilWaiting([] { SwitchYear(); });
  }
};

TEST_F(YearsTest, EnterAtOnceOpensTheSystemYear) {
  console->AddKeys("<ENTER>");
  Switch();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(pw.entryFileName, "2026PWL.DAT");
  EXPECT_EQ(pw.categoryFileName, "2026CATS.DAT");
  console->AddKeys("<UP><DOWN><DOWN>");
  Switch();
  EXPECT_EQ(Cols(13, 25, 46), " Look at year ->  2025");
  EXPECT_EQ(Cols(15, 25, 48), " (use arrows to select) ");
  EXPECT_EQ(Cols(12, 18, 18), "\xc9");
}

TEST_F(YearsTest, ANewYearStartsWithACopyOfTheCategoriesOpenBefore) {
  std::string categories = ReadFileBytes("2025CATS.DAT");
  console->AddKeys("<UP><UP><UP><ENTER>");
  Switch();
  EXPECT_EQ(Cols(13, 22, 49), "you have no records for 2029");
  EXPECT_EQ(Cols(14, 22, 49), "create new data files? (y/n)");
  // N: the system year is offered again, and nothing of 2029 made but its empty category file
  console->AddKeys("<UP><UP><UP><ENTER>n");
  Switch();
  EXPECT_EQ(Cols(13, 22, 46), std::string(3, '\0') + " Look at year ->  2026");  // the question is gone
  EXPECT_EQ(pw.categoryFileName, "2025CATS.DAT");
  EXPECT_EQ(FileSize("2029CATS.DAT"), 0u);
  // another key: the same year again; asked again, Y still copies the year open before
  console->AddKeys("<UP><ENTER>x");
  Switch();
  EXPECT_EQ(Cols(13, 25, 46), " Look at year ->  2027");
  console->AddKeys("<UP><ENTER>x<ENTER>y");
  Switch();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(pw.entryFileName, "2027PWL.DAT");
  EXPECT_EQ(pw.categoryFileName, "2027CATS.DAT");
  EXPECT_EQ(ReadFileBytes("2027CATS.DAT"), categories);
  EXPECT_EQ(ReadFileBytes("2027PWL.DAT"), "");  // made with it, empty, as one change of the two
}

TEST_F(YearsTest, AYearWithAnEmptyCategoryFileIsNotThere) {
  WriteFileBytes("2027CATS.DAT", "");
  WriteEntries("2027PWL.DAT", {Entry("01-01-27", "FO", 1, "kept")});
  console->AddKeys("<UP><ENTER>");
  Switch();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(Cols(14, 22, 49), "create new data files? (y/n)");
}

TEST_F(YearsTest, YearsKeepFourDigits) {
  console->date = "06-01-9999";
  console->AddKeys("<UP><ENTER>");
  Switch();
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(pw.entryFileName, "9999PWL.DAT");
  console->date = "06-01-1000";
  console->AddKeys("<DOWN><UP><DOWN><DOWN>");
  Switch();
  EXPECT_EQ(console->beeps, 1 + 2);
  EXPECT_EQ(Cols(13, 25, 46), " Look at year ->  1000");
}

TEST_F(YearsTest, F9OnTheMainScreenOpensTheChosenYear) {
  MakeYearFileNames("2026");
  WriteEntries("2025PWL.DAT", {Entry("06-01-25", "FO", -10000, "last year")});
  console->AddKeys("<F9><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(24, 8, 43), " 1  2025 records for all categories ");
  EXPECT_EQ(Cols(3, 35, 43), "last year");
  EXPECT_EQ(Cols(4, 64, 70), "FO Food");
}
