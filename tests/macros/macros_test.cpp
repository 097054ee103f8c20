#include "macros/macros.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "globals/globals.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

// Text lines joined with CR LF, as a macro file holds them.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

class MacroTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    MakeYearFileNames("2026");
  }
  // F3's menu: play, the name offered, the date of today, and the go-ahead.
  void Play(const std::string& keysAfterName = "<ENTER>y") {
    console->AddKeys("<ENTER><ENTER>" + keysAfterName);
    RunUntilWaiting(MacroMenu);
  }
};

TEST_F(MacroTest, CompleteGroupsArePostedAsTheyAreWritten) {
  const std::string longNote = "  two blanks first, then more text than a note can hold " + std::string(44, '.');
  ASSERT_EQ(longNote.size(), 100u);
  WriteFileBytes("standard.mcr", Lines({
      "' a comment line",
      "  ut  ",
      "",
      "-62.5",
      "' comments may stand inside a group",
      longNote,
      "x",
      "1,250.00",
      "Big Note",
      "Utilities",
      "0.123456",
      " 'a blank first: not a comment",
      "   ",  // blanks only: a content line
      "no digits",
      "   ",
      "OR",
      "-3",  // two lines left over: not posted
  }));
  WriteEntries("2026PWL.DAT", {Entry("12-30-26", "AB", 10000, "newer"), Entry("01-02-26", "AB", 10000, "older")});
  Play();
  EXPECT_FALSE(waiting);  // the menu is left after a play
  std::vector<LedgerEntry> entries = ReadAllEntries("2026PWL.DAT");
  ASSERT_EQ(entries.size(), 6u);
  auto expect = [&](size_t i, const char* code, Money amount, const std::string& note) {
    EXPECT_EQ(entries[i].date, "12-22-26") << i;
    EXPECT_EQ(entries[i].code, code) << i;
    EXPECT_EQ(entries[i].amount, amount) << i;
    EXPECT_EQ(entries[i].note, Fit(note, 40)) << i;
  };
  // the same date throughout, so ordered by code, the later of equal codes first
  EXPECT_EQ(entries[0].note, Fit("newer", 40));
  expect(1, "X ", 10000, "Big Note");
  expect(2, "UT", 1235, " 'a blank first: not a comment");
  expect(3, "UT", -625000, longNote.substr(0, 40));
  expect(4, "  ", 0, "");
  EXPECT_EQ(entries[5].note, Fit("older", 40));
  EXPECT_FALSE(FileExists("tempmac.$$$"));

  // each entry was shown as it was posted, while its insertion paused
  Screen() = console->pauseScreens.at(0);
  EXPECT_EQ(Cols(9, 10, 41), "12-22-26 UT -62.5    two blanks ");
  EXPECT_EQ(Cols(16, 13, 53), "Hold on... placing new record in order...");
}

TEST_F(MacroTest, AUtf8MacroPostsWhatTheSameMacroInCodePage437Does) {
  WriteFileBytes("utf8.mcr", Lines({"' Café crème, in UTF-8", "FO", "-4.5", "Café crème", "FO", "-1", "€ à la carte"}));
  WriteFileBytes("dos.mcr", Lines({"' Caf\x82 cr\x8ame, in code page 437", "FO", "-4.5", "Caf\x82 cr\x8ame", "FO", "-1",
                                   "? \x85 la carte"}));
  std::vector<std::vector<LedgerEntry>> posted;
  for (const char* name : {"utf8    ", "dos     "}) {
    std::filesystem::remove("2026PWL.DAT");
    console->AddKeys(std::string("<ENTER>") + name + "<ENTER><ENTER>y");
    RunUntilWaiting(MacroMenu);
    posted.push_back(ReadAllEntries("2026PWL.DAT"));
  }
  ASSERT_EQ(posted[0].size(), 2u);
  EXPECT_EQ(posted[0][1].note, Fit("Caf\x82 cr\x8ame", 40));  // as typing it stores it
  EXPECT_EQ(posted[0][0].note, Fit("? \x85 la carte", 40));    // the euro sign code page 437 lacks
  ASSERT_EQ(posted[1].size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(posted[0][i].note, posted[1][i].note) << i;
}

TEST_F(MacroTest, EveryInsertionRewritesTheEntryFileOnce) {
  std::string text;
  for (int i = 1; i <= 100; ++i) {
    std::string amount = "-";
    amount += std::to_string(i);
    text += Lines({"AB", amount, "bill " + std::to_string(i)});
  }
  WriteFileBytes("standard.mcr", text);
  ResetStepCount();
  Play();
  const int played = StepsCounted();
  EXPECT_EQ(CountEntries("2026PWL.DAT"), 100);
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 1).note, Fit("bill 100", 40));
  // the scratch file written once, then one replacement of the entry file per entry
  ResetStepCount();
  CopyContentLines("standard.mcr", kMacroScratchName);
  const int scratch = StepsCounted();
  ResetStepCount();
  InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", -1, "one more"));
  const int insertion = StepsCounted();
  EXPECT_EQ(played, scratch + 100 * insertion);
}

TEST_F(MacroTest, NAtContinuePostsNothingAndMakesNoScratchFile) {
  WriteFileBytes("standard.mcr", Lines({"AB", "1", "note"}));
  for (const char* no : {"n", "N"}) {
    Play(std::string("<ESC>") + no);  // ESC at the date keeps the date; N declines
    EXPECT_EQ(CountEntries("2026PWL.DAT"), 0) << no;
    EXPECT_FALSE(FileExists("tempmac.$$$")) << no;
  }
  Play("<ENTER><ENTER>");  // any other key plays
  EXPECT_EQ(CountEntries("2026PWL.DAT"), 1);
}

TEST_F(MacroTest, TheNameIsTheFieldTrimmedWithMcrAdded) {
  WriteFileBytes("rent.mcr", Lines({"RE", "-850", "rent"}));
  WriteFileBytes("café.mcr", Lines({"FO", "-4", "coffee"}));  // a UTF-8 name, typed on the screen
  for (const char* name : {" rent", "café"}) {
    std::filesystem::remove("2026PWL.DAT");
    console->AddKeys(std::string("<ENTER><DEL><DEL><DEL><DEL><DEL><DEL><DEL><DEL>") + name + "<ENTER><ENTER>y");
    RunUntilWaiting(MacroMenu);
    EXPECT_EQ(CountEntries("2026PWL.DAT"), 1) << name;
  }
}

TEST_F(MacroTest, AMissingFileGivesFileNotFoundAndTheMenuAgain) {
  // "standard.mcr" is missing; the menu comes back offering "standard" again
  console->AddKeys("<ENTER><ENTER><ENTER>");
  RunUntilWaiting(MacroMenu);
  EXPECT_EQ(Cols(14, 7, 30), "Macro Name? standard.mcr");
  EXPECT_EQ(Cols(8, 8, 8), "\x10");
  EXPECT_EQ(Cols(8, 10, 21), "Play a Macro");
  EXPECT_EQ(console->pauses, std::vector<int>{2});
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(14, 19, 34), " File not found ");
  EXPECT_EQ(console->Fg(14, 20), 14);
  EXPECT_EQ(console->Bg(14, 20), 5);

  // ESC in the name field leaves the menu; ESC on the menu too
  for (const char* keys : {"<ENTER><ESC>", "<ESC>", "<LEFT>"}) {
    console->AddKeys(keys);
    MacroMenu();  // returns without waiting for more keys
  }
}

TEST_F(MacroTest, EditAndMakeNewStartTheEditor) {
  pw.editorGiven = true;
  pw.editorCommand = " myeditor ";
  console->AddKeys("<DOWN><ENTER>");
  MacroMenu();
  console->AddKeys("<UP><ENTER>");
  MacroMenu();
  EXPECT_EQ(console->commands, (std::vector<std::string>{" myeditor ", " myeditor  'template.mcr'"}));
  EXPECT_EQ(console->pauses, (std::vector<int>{2, 2, 2, 2}));
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(10, 16, 61), "remember, macro files must have extension .MCR");
  EXPECT_EQ(Cols(12, 20, 56), "starting external editor myeditor ...");
  Screen() = console->pauseScreens[2];
  EXPECT_EQ(Row(10), std::string(80, ' '));  // no reminder before a new macro
}

TEST_F(MacroTest, AnErrorDuringAPlayIsShownAndEndsIt) {
  struct {
    const char* amount2;
    int failAt;  // write that fails with a full disk (0: none)
    const char* description;
    int64_t posted;
  } cases[] = {
      {"1e300", 0, "Overflow", 1},
      {"2", 2, "Disk full", 0},  // the first insertion fails: the entry file stays as it was
  };
  for (auto c : cases) {
    std::filesystem::remove("2026PWL.DAT");
    WriteFileBytes("bad.mcr", Lines({"AB", "1", "first", "CD", c.amount2, "second"}));
    console->pauses.clear();
    console->pauseScreens.clear();
    FailStepAt(c.failAt, ENOSPC);
    console->AddKeys("<ENTER>bad     <ENTER><ENTER>y");
    RunUntilWaiting(MacroMenu);
    FailStepAt(0, 0);
    EXPECT_EQ(CountEntries("2026PWL.DAT"), c.posted) << c.description;
    Screen() = console->pauseScreens.back();
    EXPECT_EQ(console->pauses.back(), 2);
    EXPECT_NE(Row(16).find(c.description), std::string::npos) << Row(16);
    EXPECT_EQ(Cols(17, 1, 29), "can't find macro file bad.mcr");
    EXPECT_FALSE(FileExists("tempmac.$$$"));  // the play's scratch file goes with it
  }
}
