// The category browser's pages and choice, and the list of one category's
// entries with its paging, its scratch file and the editor.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/fileio.h"
#include "support/screens.h"

namespace {

std::string Two(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// Categories whose codes are their numbers, so the file is in code order.
void WriteNumberedCategories(int n) {
  std::vector<CategoryRecord> records;
  for (int i = 1; i <= n; ++i) records.push_back({Two(i), "cat " + Two(i)});
  WriteCategories("2026CATS.DAT", records);
}

// The number of the category a browser row shows, 0 for none.
int CategoryOnRow(int row) {
  uint8_t tens = HeadlessConsole::CellAt(row, 65).ch, ones = HeadlessConsole::CellAt(row, 66).ch;
  return tens >= '0' && tens <= '9' ? (tens - '0') * 10 + (ones - '0') : 0;
}

// The number in the note of the entry a row shows, 0 for none.
int EntryOnRow(int row) {
  std::string text = HeadlessConsole::RowText(row);
  size_t at = text.find("entry ");
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + 6));
}

}  // namespace

class BrowserTest : public YearScreenTest {};

TEST_F(BrowserTest, FortyCategoriesPageBySeventeen) {
  WriteNumberedCategories(40);
  struct {
    const char* keys;
    int first, last;
    bool more;
  } pages[] = {
      {"", 1, 18, true},
      {"<PGUP>", 1, 18, true},
      {"<PGDN>", 18, 35, false},
      {"<PGDN><PGDN>", 23, 40, false},
      {"<PGDN><PGDN><PGDN>", 23, 40, false},
      {"<PGDN><PGDN><PGUP>", 6, 23, false},
      {"<PGDN><PGDN><PGUP><PGUP>", 1, 18, true},
  };
  for (auto p : pages) {
    console->AddKeys(std::string("<RIGHT>") + p.keys);
    RunProgram();
    EXPECT_EQ(Cols(3, 63, 79), " SELECT Category ") << p.keys;
    EXPECT_EQ(CategoryOnRow(4), p.first) << p.keys;
    EXPECT_EQ(CategoryOnRow(21), p.last) << p.keys;
    EXPECT_EQ(Cols(22, 63, 72) == " (MORE...)", p.more) << p.keys;
  }
  EXPECT_EQ(console->beeps, 0);
  // the last row of a page chooses the category shown there
  console->AddKeys("<RIGHT><PGDN><UP><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(12, 8, 60), "There are no 2026 records for category -> cat 35     ");
}

TEST_F(BrowserTest, MoreIsShownOnlyWhenOnePageDoesNotHoldThemAll) {
  for (auto [count, more] : {std::pair{17, false}, {18, false}, {19, true}}) {
    WriteNumberedCategories(count);
    console->AddKeys("<RIGHT>");
    RunProgram();
    EXPECT_EQ(CategoryOnRow(4), 1) << count;
    EXPECT_EQ(Cols(22, 63, 72) == " (MORE...)", more) << count;
  }
}

TEST_F(BrowserTest, FewCategoriesStayOnOnePageAndAnEmptyRowStartsAgain) {
  WriteNumberedCategories(5);
  console->AddKeys("<RIGHT><PGDN>");
  RunProgram();
  EXPECT_EQ(CategoryOnRow(4), 1);
  EXPECT_EQ(CategoryOnRow(8), 5);
  EXPECT_EQ(CategoryOnRow(9), 0);
  console->AddKeys("<RIGHT><DOWN><DOWN><DOWN><DOWN><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(3, 63, 79), " SELECT Category ");  // still choosing, from the first row
  EXPECT_EQ(Cols(4, 63, 63), "\x10");
  EXPECT_NE(Cols(9, 63, 63), "\x10");
}

TEST_F(BrowserTest, LeavingWithoutAChoiceRedrawsTheMainScreen) {
  WriteNumberedCategories(5);
  for (const char* keys : {"<ESC>", "<LEFT>", "<F3><ESC>", "<DEL><ESC>", "h<ENTER>"}) {
    console->AddKeys(std::string("<RIGHT>") + keys);
    RunProgram();
    EXPECT_NE(Row(24).find("records for all categories"), std::string::npos) << keys;
  }
  // a category with a blank name is no choice
  WriteCategories("2026CATS.DAT", {{"AB", ""}});
  console->AddKeys("<RIGHT><ENTER>");
  RunProgram();
  EXPECT_NE(Row(24).find("records for all categories"), std::string::npos);
}

TEST_F(BrowserTest, EntriesOfACategoryPageWithTheirBeeps) {
  WriteNumberedCategories(2);
  std::vector<LedgerEntry> entries;
  for (int i = 1; i <= 25; ++i) {
    entries.push_back(Entry("12-01-26", "01", -i * 10000, "entry " + std::to_string(i)));
    if (i % 5 == 0) entries.push_back(Entry("12-01-26", "02", 10000, "other"));
  }
  WriteEntries("2026PWL.DAT", entries);
  struct {
    const char* keys;
    int first, last, beeps;
  } pages[] = {
      {"", 1, 20, 0},           {"<PGDN>", 6, 25, 1}, {"<PGDN><END>", 6, 25, 1}, {"<PGDN><PGUP>", 1, 20, 2},
      {"<PGUP>", 1, 20, 1},     {"<END>", 6, 25, 0},  {"<END><HOME>", 1, 20, 0}, {"<END> <ENTER>", 6, 25, 0},  // the calculator, then the same page
  };
  for (auto p : pages) {
    console->beeps = 0;
    console->AddKeys(std::string("<RIGHT><ENTER>") + p.keys);
    RunProgram();
    EXPECT_EQ(EntryOnRow(3), p.first) << p.keys;
    EXPECT_EQ(EntryOnRow(22), p.last) << p.keys;
    EXPECT_EQ(console->beeps, p.beeps) << p.keys;
    EXPECT_EQ(Cols(3, 3, 3), "\x10") << p.keys;
  }
  ExpectShown({{24, 2, " 25  2026 records for category -> cat 01           (Totaling $        325.00)", 14}});
  EXPECT_EQ(console->Fg(24, 72), 12);  // a total of expenses
  EXPECT_EQ(Cols(3, 35, 74), Fit("entry 6", 40));  // the whole note
  console->AddKeys("<RIGHT><ENTER><END><HOME>");
  RunProgram();
  EXPECT_EQ(console->Fg(3, 3), 15);  // after Home the pointer is drawn in the positive-amount colour
  // Up from the first row goes round to the page's last
  console->AddKeys("<RIGHT><ENTER><UP><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(11, 14, 28), "$         20.00");
}

TEST_F(BrowserTest, EnterEditsTheFirstEntryLikeTheOneShown) {
  WriteNumberedCategories(2);
  WriteEntries("2026PWL.DAT", {Entry("12-10-26", "01", -10000, "same"), Entry("12-09-26", "02", 0, "x"),
                               Entry("12-10-26", "01", -20000, "same")});
  console->AddKeys("<RIGHT><ENTER><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(11, 14, 28), "$          1.00");  // the first of the two, nearer the start
  EXPECT_FALSE(FileExists("tempcont.$$$"));
  // the editor gives it another category: the list no longer holds it
  console->AddKeys("<RIGHT><ENTER><ENTER><DOWN><ENTER><DOWN><ENTER><F2>");
  RunProgram();
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 1).code, "02");
  EXPECT_EQ(Cols(24, 2, 5), " 1  ");
  EXPECT_EQ(Cols(3, 35, 38), "same");
  EXPECT_EQ(Cols(4, 35, 38), std::string(4, '\0'));
  // ENTER below the last entry leaves the list
  console->AddKeys("<RIGHT><ENTER><DOWN><DOWN><ENTER>");
  RunProgram();
  EXPECT_NE(Row(24).find("records for all categories"), std::string::npos);
  EXPECT_FALSE(FileExists("tempcont.$$$"));
}

TEST_F(BrowserTest, ACategoryWithoutEntriesSaysSo) {
  WriteNumberedCategories(2);
  WriteEntries("2026PWL.DAT", {Entry("12-10-26", "01", -10000, "one")});
  console->AddKeys("<RIGHT><DOWN><ENTER>");
  RunProgram();
  EXPECT_EQ(Cols(12, 8, 65), "There are no 2026 records for category -> cat 02          ");
  EXPECT_EQ(Cols(13, 30, 43), " (any key...) ");
  EXPECT_FALSE(FileExists("tempcont.$$$"));
  console->AddKeys("<RIGHT><DOWN><ENTER>x");
  RunProgram();
  EXPECT_NE(Row(24).find("records for all categories"), std::string::npos);
}

TEST_F(BrowserTest, TheListLivesInTheScratchPathUntilItIsLeft) {
  WriteNumberedCategories(2);
  WriteEntries("2026PWL.DAT", {Entry("12-10-26", "01", -10000, "one"), Entry("12-09-26", "02", 0, "two")});
  std::filesystem::create_directory("ram");
  UseScratchPath("ram/");
  console->AddKeys("<RIGHT><ENTER>");
  RunProgram();
  EXPECT_EQ(ReadAllEntries("ram/tempcont.$$$").size(), 1u);
  for (const char* leave : {"<ESC>", "<LEFT>", "h<ENTER><ESC>"}) {
    console->AddKeys(std::string("<RIGHT><ENTER>") + leave);
    RunProgram();
    EXPECT_FALSE(FileExists("ram/tempcont.$$$")) << leave;
    EXPECT_NE(Row(24).find("records for all categories"), std::string::npos) << leave;
  }
  // INS adds an entry and the list starts again with it
  console->AddKeys("<RIGHT><ENTER><INS>i<ENTER><ENTER>5<ENTER>new<ENTER>y");
  RunProgram();
  EXPECT_EQ(Cols(24, 2, 4), " 2 ");
  EXPECT_EQ(Cols(3, 35, 37), "new");
}

TEST_F(BrowserTest, HelpAndTheCalculatorFromTheCategoryScreens) {
  WriteNumberedCategories(2);
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "01", -10000, "entry 1")});
  struct {
    const char* keys;
    int row, column;
    const char* shown;
  } cases[] = {
      {"<RIGHT><F1>", 3, 6, " Navigation "},                  // help from the browser
      {"<RIGHT><F1><ESC>", 3, 63, " SELECT Category "},       // and the browser again
      {"<RIGHT><ENTER><F1>", 3, 6, " Navigation "},           // help from a category's entries
      {"<RIGHT><ENTER><F1><ESC>", 3, 35, "entry 1"},          // and its list again
      {"<RIGHT><ENTER> ", 2, 64, "  RevuRure  "},              // the calculator at row 3, column 63
  };
  for (auto c : cases) {
    console->AddKeys(c.keys);
    RunProgram();
    EXPECT_EQ(Cols(c.row, c.column, c.column + static_cast<int>(std::string(c.shown).size()) - 1), c.shown) << c.keys;
  }
}
