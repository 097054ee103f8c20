// The main screen: paging, the bars, quitting, the keys of later screens, the re-sort.
#include <gtest/gtest.h>

#include "globals/globals.h"
#include "platform/errors.h"
#include "store/fileio.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

std::string Two(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

// Entries numbered 1 to n, newest first, each with its number in its note.
void WriteNumberedEntries(int n) {
  std::vector<LedgerEntry> entries;
  for (int i = 1; i <= n; ++i) entries.push_back(Entry("12-" + Two(28 - i % 28) + "-26", "AB", i * 10000, "entry " + std::to_string(i)));
  WriteEntries("2026PWL.DAT", entries);
}

// The number of the entry a row shows, 0 for none.
int EntryOnRow(int row) {
  std::string text = HeadlessConsole::RowText(row);
  size_t at = text.find("entry ");
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + 6));
}

void NoReminders() {
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  SaveSettings(s);
}

}  // namespace

class MainScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    NoReminders();
  }
};

TEST_F(MainScreenTest, PagingFortyFiveEntries) {
  WriteNumberedEntries(45);
  struct {
    const char* keys;
    int first, last, beeps;
  } cases[] = {
      {"", 1, 20, 0},
      {"<PGDN>", 21, 40, 0},
      {"<PGDN><PGDN>", 26, 45, 1},
      {"<PGDN><PGDN><PGUP>", 6, 25, 1},
      {"<PGDN><PGDN><PGUP><PGUP>", 1, 20, 2},
      {"<END>", 26, 45, 0},
      {"<PGUP>", 1, 20, 1},
  };
  for (auto c : cases) {
    console->beeps = 0;
    console->AddKeys(c.keys);
    RunProgram();
    EXPECT_EQ(EntryOnRow(3), c.first) << c.keys;
    EXPECT_EQ(EntryOnRow(22), c.last) << c.keys;
    EXPECT_EQ(console->beeps, c.beeps) << c.keys;
  }
}

TEST_F(MainScreenTest, PagingTwelveEntries) {
  WriteNumberedEntries(12);
  struct {
    const char* keys;
    int beeps;
  } cases[] = {{"", 0}, {"<PGDN>", 1}, {"<PGUP>", 1}, {"<END>", 0}};
  for (auto c : cases) {
    console->beeps = 0;
    console->AddKeys(c.keys);
    RunProgram();
    EXPECT_EQ(EntryOnRow(3), 1) << c.keys;
    EXPECT_EQ(EntryOnRow(14), 12) << c.keys;
    for (int row = 15; row <= 22; ++row) EXPECT_EQ(Cols(row, 2, 59), std::string(58, '\0')) << c.keys << row;
    EXPECT_EQ(console->beeps, c.beeps) << c.keys;
  }
}

TEST_F(MainScreenTest, KeysWithoutAScreenRedrawTheFirstPage) {
  WriteNumberedEntries(45);
  // keys without a screen of their own draw the first page again
  for (const char* key : {"<HOME>", "<DEL>", "<F2>", "<F8>"}) {
    console->AddKeys(std::string("<END>") + key);
    RunProgram();
    EXPECT_EQ(EntryOnRow(3), 1) << key;
    EXPECT_EQ(Cols(3, 3, 3), "\x10") << key;
  }
}

TEST_F(MainScreenTest, TabSwapsTheBarsOnTheSamePage) {
  WriteNumberedEntries(45);
  console->AddKeys("<PGDN><DOWN><TAB>");
  RunProgram();
  EXPECT_NE(Row(1).find("<F3>MACROS"), std::string::npos);
  EXPECT_EQ(EntryOnRow(3), 21);
  EXPECT_EQ(Cols(3, 3, 3), "\x10");  // the pointer starts again on row 3
  EXPECT_EQ(Cols(4, 3, 3), std::string(1, '\0'));
  console->AddKeys("<TAB><TAB>");
  RunProgram();
  EXPECT_NE(Row(1).find("<TAB>OPTIONS"), std::string::npos);
  // a full redraw brings back the main bar
  console->AddKeys("<TAB><HOME>");
  RunProgram();
  EXPECT_NE(Row(1).find("<TAB>OPTIONS"), std::string::npos);
  console->AddKeys("<TAB><HOME><TAB>");
  RunProgram();
  EXPECT_NE(Row(1).find("<F3>MACROS"), std::string::npos);
}

TEST_F(MainScreenTest, QuittingAsksFirst) {
  WriteNumberedEntries(45);
  console->AddKeys("<PGDN><ESC>");
  RunProgram();
  ExpectShown({{13, 32, "Really Quit (Y/n)", 15, 4}});
  console->AddKeys("<PGDN><LEFT>n");
  RunProgram();
  EXPECT_EQ(EntryOnRow(3), 1);  // back on the first page
  for (const char* answer : {"y", "Y", "<ENTER>", "q", "<ESC>"}) {
    console->AddKeys(std::string("<ESC>") + answer);
    EXPECT_EQ(RunProgram(), 0) << answer;
    EXPECT_FALSE(waiting) << answer;
    EXPECT_EQ(console->Fg(1, 1), 7);
    EXPECT_EQ(Row(1), std::string(80, ' '));
  }
}

TEST_F(MainScreenTest, TypedCharactersAreNoCommands) {
  WriteNumberedEntries(45);
  // ← ♪ ○ ◘ have the codes of ESC, ENTER, Tab and Backspace; as typed characters they do nothing
  console->AddKeys("<PGDN>←♪○◘§");
  RunProgram();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(EntryOnRow(3), 21);  // still on the second page, no question asked
  EXPECT_EQ(Row(13).find("Really Quit"), std::string::npos);
  EXPECT_NE(Row(1).find("<TAB>OPTIONS"), std::string::npos);
}

TEST_F(MainScreenTest, EscTypedAheadOfTheReSortStopsItBeforeItsFirstPass) {
  std::vector<LedgerEntry> entries;
  for (int day = 1; day <= 6; ++day) entries.push_back(Entry("12-0" + std::to_string(day) + "-26", "AB", day, ""));
  WriteEntries("2026PWL.DAT", entries);
  const std::string before = ReadFileBytes("2026PWL.DAT");
  console->AddBytes("\x1b[15~\x1b");  // F5 and ESC in one read, the ESC not yet told from a sequence
  RunProgram();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);  // no pass made
  EXPECT_EQ(console->beeps, 0);
  EXPECT_EQ(Row(13).find("Really Quit"), std::string::npos);  // the ESC stopped the re-sort, nothing else
  EXPECT_NE(Row(1).find("<TAB>OPTIONS"), std::string::npos);
}

TEST_F(MainScreenTest, ReSortWithItsBoxesAndItsEnd) {
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", 1, "a"), Entry("12-03-26", "AB", 2, "b"),
                               Entry("12-02-26", "AB", 3, "c")});
  console->AddKeys("<F5>");
  RunProgram();
  std::vector<Money> amounts;
  for (auto& e : ReadAllEntries("2026PWL.DAT")) amounts.push_back(e.amount);
  EXPECT_EQ(amounts, (std::vector<Money>{2, 3, 1}));
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(console->pauses, std::vector<int>{2});
}

TEST_F(MainScreenTest, ReSortScreenBeforeItsEnd) {
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", 1, "a"), Entry("12-03-26", "AB", 2, "b")});
  console->AddKeys("<F5>");
  RunProgram();
  ASSERT_EQ(console->pauseScreens.size(), 1u);
  Screen() = console->pauseScreens[0];  // as shown during the pause after " DONE! "
  EXPECT_EQ(Cols(12, 18, 19), "\xc9\xcd");
  EXPECT_EQ(Cols(13, 22, 55), "Hold on while file is re-sorted...");
  EXPECT_EQ(Cols(14, 18, 62), "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd <ESC> to stop at next pass " + std::string(8, '\xcd') + "\xbc");
  EXPECT_EQ(Cols(16, 18, 18), "\xc9");
  EXPECT_EQ(Cols(17, 22, 43), "pass number  2  of  2 ");
  EXPECT_EQ(Cols(20, 37, 43), " DONE! ");
  EXPECT_EQ(console->Fg(13, 22), 15);
  EXPECT_EQ(console->Bg(13, 22), 5);
  EXPECT_NE(Cols(13, 63, 63), "\xb0");  // no shadow
  EXPECT_NE(Cols(15, 19, 19), "\xb0");
}

TEST_F(MainScreenTest, EscStopsTheReSortAtTheStartOfAPass) {
  // 1 to 6 oldest first: each pass brings the oldest remaining to the end
  std::vector<LedgerEntry> entries;
  for (int day = 1; day <= 6; ++day) entries.push_back(Entry("12-0" + std::to_string(day) + "-26", "AB", day, ""));
  WriteEntries("2026PWL.DAT", entries);
  console->AddKeys("<F5>");
  console->AddPollGap(2);  // no key at the start of passes 1 and 2
  console->AddKeys("<ESC>");
  RunProgram();
  std::vector<Money> amounts;
  for (auto& e : ReadAllEntries("2026PWL.DAT")) amounts.push_back(e.amount);
  EXPECT_EQ(amounts, (std::vector<Money>{3, 4, 5, 6, 2, 1}));  // two passes made
  EXPECT_EQ(console->beeps, 0);                                // no DONE, no beep
  // a key other than ESC is dropped and the re-sort goes on
  console->AddKeys("<F5>x");
  RunProgram();
  amounts.clear();
  for (auto& e : ReadAllEntries("2026PWL.DAT")) amounts.push_back(e.amount);
  EXPECT_EQ(amounts, (std::vector<Money>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(console->beeps, 1);
}

TEST_F(MainScreenTest, ReSortOfOneRecordShowsNoPassLine) {
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", 1, "a")});
  console->AddKeys("<F5>");
  RunProgram();
  ASSERT_EQ(console->pauseScreens.size(), 1u);
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(17, 22, 30), std::string(9, '\0'));
  EXPECT_EQ(Cols(20, 37, 43), " DONE! ");
}

TEST_F(MainScreenTest, DamagedFilesOpenWithoutHarm) {
  // an entry file of one and a half records, a category file of one and a half,
  // a date with letters, colours out of range
  WriteEntries("2026PWL.DAT", {Entry("12-0x-26", "AB", -10000, "odd date"), Entry("12-01-26", "CD", 20000, "two")});
  WriteFileBytes("2026PWL.DAT", ReadFileBytes("2026PWL.DAT").substr(0, 87));
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}});
  WriteFileBytes("2026CATS.DAT", ReadFileBytes("2026CATS.DAT").substr(0, 27));
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  s.colors[kMainFg] = 31;   // shown as 15
  s.colors[kMainBg] = -7;   // shown as 1
  SaveSettings(s);
  console->AddKeys("<F5>");
  RunProgram();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(Cols(4, 5, 12), "12-0x-26");  // its letter counts as 0: day 00 sorts below the 1st
  EXPECT_EQ(Cols(24, 8, 10), " 2 ");
  EXPECT_EQ(console->Fg(3, 5), 15);
  EXPECT_EQ(console->Bg(3, 5), 1);
  EXPECT_EQ(Cols(5, 64, 65), std::string("CD"));
}

TEST_F(MainScreenTest, AFailedWriteEndsTheProgramNamingTheFile) {
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", 1, "a"), Entry("12-03-26", "AB", 2, "b")});
  std::string before = ReadFileBytes("2026PWL.DAT");
  ResetStepCount();
  RunProgram();  // the sign-in's steps, counted to fail the first of the re-sort's
  const int signIn = StepsCounted();
  console->AddKeys("<F5>");
  FailStepAt(signIn + 1, ENOSPC);
  try {
    RunProgram();
    FAIL() << "the program went on";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Disk full: 2026PWL.DAT");
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  EXPECT_FALSE(FileExists("2026PWL.$$$"));
}

TEST_F(MainScreenTest, ATotalBeyondTheRangeOfMoneyShowsOverflow) {
  // only a damaged file holds such amounts; the year still opens
  WriteEntries("2026PWL.DAT", {Entry("12-02-26", "AB", INT64_MAX, "huge"), Entry("12-01-26", "AB", 1, "one")});
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  RunProgram();
  EXPECT_EQ(Cols(24, 8, 70), " 2  2026 records for all categories  (Totaling $      Overflow)");
  EXPECT_EQ(console->Fg(24, 60), 12);
  EXPECT_EQ(Cols(3, 5, 12), "12-02-26");
  console->AddKeys("<RIGHT><ENTER>");  // and so does the list of its category
  RunProgram();
  EXPECT_NE(Row(24).find("(Totaling $      Overflow)"), std::string::npos);
  EXPECT_NE(Row(3).find("AB  huge"), std::string::npos);  // behind the wide "%" form of its amount
  // a report of them shows Overflow and gives the main screen back
  console->pauseScreens.clear();
  console->AddKeys("<F4>a1<ENTER>12<ENTER>s<UP><ENTER>out.txt<ENTER>n");
  RunProgram();
  EXPECT_TRUE(waiting);
  ASSERT_EQ(console->pauseScreens.size(), 1u);
  EXPECT_NE(Row(24).find("(Totaling $      Overflow)"), std::string::npos);
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(12, 20, 27), "Overflow");
  EXPECT_FALSE(FileExists("out.txt"));
}
