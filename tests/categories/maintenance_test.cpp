// Adding, editing and removing categories from the browser, with the
// recoding and removal of their entries.
#include <gtest/gtest.h>

#include "support/screens.h"

// AB has two entries, CD one and EF none, written newest first. Picking AB therefore shows a
// recoding or removal with a count of 2, and picking EF shows the same steps when nothing matches.
class MaintenanceTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -10000, "a1"), Entry("12-15-26", "CD", 20000, "c1"),
                                 Entry("12-10-26", "AB", -30000, "a2")});
    // Both files are kept as bytes once they are written, so that a test can put them back between
    // cases or prove that a run left them as they were.
    entries = ReadFileBytes("2026PWL.DAT");
    categories = ReadFileBytes("2026CATS.DAT");
  }
  // The codes come from the file, in record order, so they show what a run has stored.
  std::vector<std::string> Codes() const {
    std::vector<std::string> codes;
    for (const LedgerEntry& e : ReadAllEntries("2026PWL.DAT")) codes.push_back(e.code);
    return codes;
  }
  std::string entries, categories;
};

// An expected line is the two characters of the code, a blank and the name. A blank code with a
// blank name thus gives three blanks, and the one-letter code "X " leaves two blanks before
// "Xray".
TEST_F(MaintenanceTest, AddedCategoriesTakeTheirPlaceInCodeOrder) {
  struct {
    const char* typed;
    std::vector<std::string> list;
  } cases[] = {
      // blank name and code: first after the sort
      {"<ENTER><ENTER>", {"   ", "AB Alpha", "CD Charlie", "EF Echo"}},
      // upper-cased, after the older AB
      {"Bravo<ENTER>ab<ENTER>", {"AB Alpha", "AB Bravo", "CD Charlie", "EF Echo"}},
      // the field drops the leading blank
      {"Xray<ENTER> x<ENTER>", {"AB Alpha", "CD Charlie", "EF Echo", "X  Xray"}},
  };
  for (auto& c : cases) {
    // Without a fresh file a case would also find the categories added by the cases before it.
    WriteFileBytes("2026CATS.DAT", categories);
    console->AddKeys(std::string("<RIGHT><INS>") + c.typed);
    RunProgram();
    EXPECT_EQ(CategoriesOf("2026CATS.DAT"), c.list) << c.typed;
    EXPECT_EQ(Cols(3, 63, 79), " SELECT Category ") << c.typed;  // the browser starts again
  }
}

TEST_F(MaintenanceTest, EditingRecodesTheEntriesEvenOntoACodeInUse) {
  console->AddKeys("<RIGHT><F3><ENTER>Alpha2<ENTER>cd<ENTER>");
  RunProgram();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"CD", "CD", "CD"}));
  // both categories stay, merged under one code, in code order
  EXPECT_EQ(CategoriesOf("2026CATS.DAT"), (std::vector<std::string>{"CD Alpha2", "CD Charlie", "EF Echo"}));
  ASSERT_EQ(console->pauses, std::vector<int>{2});
  EXPECT_EQ(console->beeps, 1);
  EXPECT_NE(Row(24).find("records for all categories"), std::string::npos);  // the browser returned
  Screen() = console->pauseScreens[0];
  ExpectShown({
      {13, 62, " 2 "},
      {14, 62, "entries found..."},
      {16, 62, "Please wait..."},
      {18, 62, "Done!"},
  });
}

TEST_F(MaintenanceTest, EditingOnlyTheNameReportsTheEntriesAndChangesNoneOfThem) {
  // Typing overwrites the old name: Able over Alpha leaves Ablea, and DEL takes the last letter
  // away. The bare ENTER that follows keeps the code.
  console->AddKeys("<RIGHT><F3><ENTER>Able<DEL><ENTER><ENTER>");
  RunProgram();
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  EXPECT_EQ(CategoriesOf("2026CATS.DAT"), (std::vector<std::string>{"AB Able", "CD Charlie", "EF Echo"}));
  Screen() = console->pauseScreens.at(0);
  EXPECT_EQ(Cols(14, 62, 77), "entries found...");
  EXPECT_EQ(Cols(18, 62, 66), "Done!");
  // a category without entries: its old code and name, and "not found..."
  console->pauseScreens.clear();
  console->AddKeys("<RIGHT><F3><DOWN><DOWN><ENTER>Ego<DEL><ENTER>gh<ENTER>");
  RunProgram();
  EXPECT_EQ(CategoriesOf("2026CATS.DAT"), (std::vector<std::string>{"AB Able", "CD Charlie", "GH Ego"}));
  Screen() = console->pauseScreens.at(0);
  EXPECT_EQ(Cols(13, 62, 80), "EF Echo            ");
  EXPECT_EQ(Cols(14, 62, 73), "not found...");
  // Zero bytes mean that nothing was written in these columns: with no entries to recode, "Done!"
  // does not appear.
  EXPECT_EQ(Cols(18, 62, 66), std::string(5, '\0'));
}

TEST_F(MaintenanceTest, TheEditAndRemoveListsReachRowTwentyTwo) {
  std::vector<CategoryRecord> records;
  for (int i = 0; i < 20; ++i) {
    std::string name = "n";
    name += std::to_string(i + 1);
    // Codes and names run together: i = 0 gives AA with n1, i = 18 gives AS with n19 and i = 19
    // gives AT with n20.
    records.push_back({std::string("A") + static_cast<char>('A' + i), name});
  }
  WriteCategories("2026CATS.DAT", records);
  // Up from the first row wraps to row 22: category 19, one below the page
  console->AddKeys("<RIGHT><F3><UP><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(20, 63, 65), "n19");
  console->AddKeys("<RIGHT><DEL><UP><ENTER>n");
  RunProgram();
  EXPECT_EQ(CountCategories("2026CATS.DAT"), 19);
  EXPECT_EQ(ReadCategory("2026CATS.DAT", 19).code, "AT");  // AS went, the order stays
  // the row below the last category: ignored in the edit list, a fresh start in the remove list
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  console->AddKeys("<RIGHT><F3><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(3, 63, 73), " SELECT... ");
  console->AddKeys("<RIGHT><DEL><DOWN><ENTER><ESC>");
  RunProgram();
  EXPECT_EQ(CountCategories("2026CATS.DAT"), 1);
}

TEST_F(MaintenanceTest, RemovingAsksTwiceBeforeItsEntriesGo) {
  struct {
    const char* answers;
    std::vector<std::string> codes;
  } cases[] = {
      {"n", {"AB", "CD", "AB"}},
      {"<ENTER>", {"AB", "CD", "AB"}},
      {"yn", {"AB", "CD", "AB"}},
      {"y<ESC>", {"AB", "CD", "AB"}},
      {"yy", {"CD"}},
      {"YY", {"CD"}},
  };
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", entries);
    WriteFileBytes("2026CATS.DAT", categories);
    console->pauseScreens.clear();
    console->AddKeys(std::string("<RIGHT><DEL><ENTER>") + c.answers);
    RunProgram();
    EXPECT_EQ(CategoriesOf("2026CATS.DAT"), (std::vector<std::string>{"CD Charlie", "EF Echo"})) << c.answers;
    EXPECT_EQ(Codes(), c.codes) << c.answers;
  }
  Screen() = console->pauseScreens.at(0);
  ExpectShown({
      {3, 62, "ATTENTION!"},
      {4, 62, "AB"},
      {12, 62, "records? (y/N)"},
      {15, 62, "ARE YOU SURE? (y/N)"},
      {18, 62, " 2 "},
      {19, 62, "entries found"},
      {22, 62, "Done!"},
  });
  // the only category, all entries its own: an empty entry file
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -10000, "a1")});
  console->AddKeys("<RIGHT><DEL><ENTER>yy");
  RunProgram();
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), "");
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), "");
}

TEST_F(MaintenanceTest, RemovingACategoryWithoutEntriesSaysNotFound) {
  console->AddKeys("<RIGHT><DEL><DOWN><DOWN><ENTER>yy");
  RunProgram();
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  Screen() = console->pauseScreens.at(0);
  // Row 18 names the category here, where it shows the count when there are entries.
  EXPECT_EQ(Cols(18, 62, 68), "EF Echo");
  EXPECT_EQ(Cols(19, 62, 73), "not found...");
}
