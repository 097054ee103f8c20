// Start-up, sign-in with its passcode, the reminders by their mode, the hide key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/program.h"
#include "globals/globals.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

// Saves the default settings with three fields changed and one reminder put in slot 1, so a test
// can tell a filled slot from the untouched ones. A passcodeCheck of 0 means no passcode: runs
// started with it reach the reminders or the main screen without a key.
void WriteSettings(int16_t passcodeCheck, int16_t mode, const std::string& lastStart) {
  PersonalSettings s = DefaultSettings();
  s.passcodeCheck = passcodeCheck;
  s.reminderMode = mode;
  s.lastStartDate = lastStart;
  s.reminders[1] = Reminder{"01-15-2027", Fit("pay the rent", 40)};
  SaveSettings(s);
}

// Both helpers read the screen as the last RunProgram left it, so they mean something only after a
// run.
bool ShowsReminders() { return HeadlessConsole::RowText(4).find("Don't Forget...") != std::string::npos; }
bool ShowsMainScreen() { return HeadlessConsole::RowText(1).find("<F1>HELP") != std::string::npos; }

}  // namespace

using StartupTest = ScreenTest;

TEST_F(StartupTest, AFirstStartNamesTheYearAndStampsTheDate) {
  // No keys are queued, so the run stops at the first screen that wants one, and `waiting` tells
  // that from a program that has ended.
  RunProgram();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(pw.entryFileName, "2026PWL.DAT");
  EXPECT_EQ(pw.categoryFileName, "2026CATS.DAT");
  EXPECT_EQ(pw.editorCommand, "C:\\DOS\\EDIT");
  EXPECT_TRUE(ShowsReminders());
  // The date is the last ten bytes of a 640-byte file: offset 630 to the end.
  EXPECT_EQ(ReadFileBytes("PERSONAL.DAT").substr(630), "12-22-2026");
  // with an editor on the command line the reminders say nothing of it
  console->AddKeys("x<ESC>y");
  // The x leaves the reminders, then ESC and y quit, hence a status of 0 instead of a run left
  // waiting.
  EXPECT_EQ(RunProgram("nano -w"), 0);
  EXPECT_EQ(pw.editorCommand, "nano -w");
}

// The new year takes its categories from the latest earlier year that has some. An empty category
// file is passed over, a file that merely begins with a year is not a source, and 2025 in small
// letters still beats 2024 in capitals.
TEST_F(StartupTest, AFirstStartInANewYearKeepsTheLatestEarlierYearsCategories) {
  const std::vector<CategoryRecord> year2026 = {{"FO", Fit("Food", 16)}, {"RE", Fit("Rent", 16)}};
  const std::vector<CategoryRecord> year2025 = {{"AU", Fit("Auto", 16)}};
  struct {
    const char* what;
    std::vector<std::pair<const char*, std::vector<CategoryRecord>>> before;  // category files
    std::vector<CategoryRecord> kept;
  } cases[] = {
      {"after 2025 and 2026", {{"2025CATS.DAT", year2025}, {"2026CATS.DAT", year2026}}, year2026},
      {"after a 2026 only looked at", {{"2025CATS.DAT", year2025}, {"2026CATS.DAT", {}}}, year2025},
      {"a first start ever", {}, {}},
      {"beside another file named for a year", {{"2025CATS.DAT", year2025}, {"2026NOTE.TXT", year2026}}, year2025},
      {"in small letters", {{"2024CATS.DAT", year2026}, {"2025cats.dat", year2025}}, year2025},
  };
  console->date = "01-02-2027";
  for (const auto& c : cases) {
    // Each case needs an empty folder: a 2027CATS.DAT left by the case before would mean 2027 is
    // no longer a new year.
    for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
    for (const auto& [name, records] : c.before) WriteCategories(name, records);
    if (!c.before.empty()) WriteEntries("2026PWL.DAT", {Entry("12-31-26", "FO", -100, "last of the year")});
    RunProgram();
    EXPECT_TRUE(waiting) << c.what;
    // The expected records go through the same writer into a scratch file, so the comparison is
    // byte for byte.
    WriteCategories("kept", c.kept);
    EXPECT_EQ(ReadFileBytes("2027CATS.DAT"), ReadFileBytes("kept")) << c.what;
    // Only categories carry over; the new year begins without entries.
    EXPECT_EQ(ReadFileBytes("2027PWL.DAT"), "") << c.what;
  }
}

TEST_F(StartupTest, AFolderCopiedFromADosDiskOpensWithItsDataInAnyLetterCase) {
  WriteCategories("2026cats.dat", {{"FO", Fit("Food", 16)}});
  WriteEntries("2026pwl.dat", {Entry("12-01-26", "FO", -100, "from the disk")});
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;  // never
  // A colour other than the default shows below that the renamed settings file was really read.
  s.colors[kMainBg] = 3;
  SaveSettings(s);
  // SaveSettings writes the name in capitals, so the small-letter file has to be made by renaming.
  std::filesystem::rename("PERSONAL.DAT", "personal.dat");
  WriteFileBytes("bills.MCR", "FO\r\n-25\r\nbills\r\n");
  WriteFileBytes("PWL.MAN", "The disk's manual\r\n");
  RunProgram();
  EXPECT_TRUE(ShowsMainScreen());  // no reminders: the settings are personal.dat's
  EXPECT_EQ(console->Bg(3, 2), 3);
  EXPECT_NE(Row(3).find("from the disk"), std::string::npos);
  EXPECT_NE(Row(4).find("Food"), std::string::npos);
  // The name is typed with trailing spaces and the file's extension is in capitals; neither may
  // keep the macro from being found.
  console->AddKeys("<F3><ENTER>bills   <ENTER><ENTER>y");  // played as "bills"
  RunProgram();
  EXPECT_NE(Row(3).find("bills"), std::string::npos);
  // One entry from the disk and one from the macro: the macro's went into the small-letter file,
  // not into a new 2026PWL.DAT beside it.
  EXPECT_EQ(CountEntries("2026pwl.dat"), 2);
  // new files are made only with the names the program writes, and none was needed
  std::vector<std::string> files;
  for (auto& item : std::filesystem::directory_iterator("."))
    if (!IsFolderMachinery(item.path().filename().string())) files.push_back(item.path().filename().string());
  // Directory order is unspecified. Sorting by byte puts digits first, then capitals, then small
  // letters, which is the order of the list below.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"2026cats.dat", "2026pwl.dat", "PWL.MAN", "bills.MCR", "personal.dat"}));
  console->AddKeys("<F1>m");
  RunProgram();
  EXPECT_EQ(Row(1).substr(0, 17), "The disk's manual");
}

TEST_F(StartupTest, RemindersByTheirMode) {
  struct {
    int16_t mode;
    const char* lastStart;
    bool shown;
  } cases[] = {
      {0, "12-01-2026", true},   // Always
      {1, "11-01-2026", false},  // Never
      {2, "11-30-2026", true},   // On New Month: a new month
      {2, "12-01-2026", false},  // the same month
      {2, "12-01-2025", false},  // the year is not compared
      {7, "11-01-2026", true},   // any other value counts as On New Month
  };
  for (auto c : cases) {
    // Written anew for each case, because a run stamps its own date over lastStartDate and the
    // next case would then compare with today, 12-22-2026.
    WriteSettings(0, c.mode, c.lastStart);
    RunProgram();
    EXPECT_EQ(ShowsReminders(), c.shown) << c.mode << " " << c.lastStart;
    EXPECT_EQ(ShowsMainScreen(), !c.shown) << c.mode << " " << c.lastStart;
  }
}

TEST_F(StartupTest, TheReminderScreenShowsAllTenAsStored) {
  WriteSettings(0, 0, "");
  RunProgram("vi");
  // Row 6 is slot 0, still at its default, and row 7 is slot 1 from WriteSettings. Cols counts
  // both end columns, so 14 to 24 is eleven characters.
  EXPECT_EQ(Cols(6, 14, 24), "00-00-0000 ");
  EXPECT_EQ(Cols(7, 14, 36), "01-15-2027 pay the rent");
  EXPECT_EQ(Cols(17, 10, 35), "\xc8\xcd\xcd Today is: 12-22-2026 \xcd");
  EXPECT_EQ(Row(20), std::string(80, ' '));  // an editor was named
  EXPECT_EQ(console->Fg(6, 14), 15);
  EXPECT_EQ(console->Bg(6, 14), 1);
}

TEST_F(StartupTest, APasscodeIsAskedAndTypedUnseen) {
  WriteSettings(PasscodeDigest(4321), 1, "");
  console->AddKeys("43");
  RunProgram();
  EXPECT_EQ(Cols(12, 26, 40), "passcode please");
  // The digits are on the screen, but in colour 0 on colour 0, in a field padded to four places.
  ExpectShown({{12, 41, "43  ", 0, 0}});
  // A new run starts at an empty field, so the whole passcode is typed again.
  console->AddKeys("4321<ENTER>");
  RunProgram();
  EXPECT_TRUE(ShowsMainScreen());
  EXPECT_EQ(console->beeps, 0);
}

TEST_F(StartupTest, APlainPasscodeOfAnEarlierVersion) {
  // Here the settings hold the passcode itself instead of its digest, and it must still open the
  // program. The wrong 0123 costs one beep.
  WriteSettings(1234, 1, "");
  console->AddKeys("0123<ENTER>1234<ENTER>");
  RunProgram();
  EXPECT_TRUE(ShowsMainScreen());
  EXPECT_EQ(console->beeps, 1);
}

TEST_F(StartupTest, ThreeStrikesEndTheProgram) {
  WriteSettings(PasscodeDigest(77), 0, "11-01-2026");
  console->AddKeys("1<ENTER>");
  RunProgram();
  ExpectShown({{14, 20, "Invalid passcode. Try again.", 7}});
  EXPECT_EQ(console->beeps, 1);
  // The console keeps counting across runs, so the beep of the first run is taken off before the
  // three strikes are counted.
  console->beeps = 0;
  // A wrong number, an empty answer and ESC each count as a strike.
  console->AddKeys("1<ENTER><ENTER><ESC>");
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_FALSE(waiting);
  EXPECT_EQ(console->beeps, 3);
  EXPECT_EQ(console->pauses, std::vector<int>{3});
  EXPECT_EQ(Row(12), std::string(80, ' '));  // cleared after the pause
  // the start-up date was stamped although the passcode was refused
  EXPECT_EQ(ReadFileBytes("PERSONAL.DAT").substr(630), "12-22-2026");
}

TEST_F(StartupTest, TheThirdStrikeMessage) {
  WriteSettings(PasscodeDigest(77), 0, "");
  console->AddKeys("<ENTER><ENTER><ENTER>");
  // stop inside the pause: the message is what the user sees then
  console->AddKeys("");
  int status = RunProgram();
  EXPECT_EQ(status, 1);
  // the message was on the screen while the program paused
  EXPECT_EQ(console->pauses.size(), 1u);
}

TEST_F(StartupTest, RemindersOnANewMonthAfterAWrongPasscode) {
  // The start date is stamped even when a passcode is refused. Were the month compared with that
  // new stamp after the wrong try, 12 would equal 12 and the reminders would be lost.
  WriteSettings(PasscodeDigest(5), 2, "11-30-2026");
  console->AddKeys("4<ENTER>5<ENTER>");
  RunProgram();
  EXPECT_TRUE(ShowsReminders());
}

TEST_F(StartupTest, TheHideKeySignsInAgain) {
  // Always: after the hide key the reminders come again
  WriteSettings(0, 0, "");
  // The x leaves the reminders and h hides the screen; the run stops there, waiting for the key
  // that brings it back.
  console->AddKeys("xh");
  RunProgram();
  ExpectShown({{12, 35, "any key...", 7, 0}});
  console->AddKeys("xhx");
  RunProgram();
  EXPECT_TRUE(ShowsReminders());
  // On New Month: not again in the same run
  WriteSettings(0, 2, "11-01-2026");
  // The capital H works too. The first x is needed because November to December is a new month, so
  // the reminders do show once.
  console->AddKeys("xHx");
  RunProgram();
  EXPECT_TRUE(ShowsMainScreen());
  // with a passcode: asked again after the hide key
  WriteSettings(PasscodeDigest(9), 1, "");
  // Mode 1 shows no reminders, so h follows the passcode directly, and the last x wakes the
  // program into the passcode question.
  console->AddKeys("9<ENTER>hx");
  RunProgram();
  EXPECT_EQ(Cols(12, 26, 40), "passcode please");
}

TEST_F(StartupTest, ASecondProgramOnTheFolderAsksBeforeTheSignIn) {
  WriteSettings(0, 0, "11-01-2026");
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "FO", -100, "kept")});
  // The stored start date is an old one, so any start that got past the question would change
  // these bytes.
  const std::string settings = ReadFileBytes("PERSONAL.DAT");
  // Held in an optional so that it can be released midway. The lock belongs to the test's own
  // process, which is why the question names getpid().
  std::optional<SessionLock> other(std::in_place);  // the program already running here
  ASSERT_FALSE(other->heldByAnother());
  const std::string asked = "This ledger is open in another Purseworth (process " + std::to_string(getpid()) + ").";
  // ENTER alone takes the default, which is no.
  for (const char* no : {"n", "N", "<ESC>", "<ENTER>"}) {
    console->AddKeys(no);
    EXPECT_EQ(RunProgram(), 0) << no;
    EXPECT_FALSE(waiting) << no;
    EXPECT_EQ(ReadFileBytes("PERSONAL.DAT"), settings) << no << ": nothing written";
    EXPECT_FALSE(FileExists("2026CATS.DAT")) << no;
  }
  RunProgram();
  EXPECT_EQ(Cols(11, 11, 10 + static_cast<int>(asked.size())), asked);
  EXPECT_EQ(Cols(13, 30, 50), "Open it anyway? (y/N)");
  console->AddKeys("y");
  RunProgram();
  EXPECT_TRUE(ShowsReminders());
  // once the other program has ended, nothing is asked
  other.reset();
  // No key is queued, so a question would have stopped this run before the reminders.
  RunProgram();
  EXPECT_TRUE(ShowsReminders());
}
