// Every kind of change, made as the user makes it (the screens by their
// keys, the companion by its command line), is one step of history, named
// for what it was, and `purseworth-tool undo` puts every data file back as
// it was before it; undoing the undo brings back the files of after. An
// entry editor open on an entry an undo takes away says so and saves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "companion/history_command.h"
#include "globals/globals.h"
#include "store/changes.h"
#include "store/data_files.h"
#include "store/date_order.h"
#include "store/history.h"
#include "store/settings.h"
#include "support/screens.h"
#include "support/tool_fixture.h"
#include "utility_screens/backup.h"

namespace fs = std::filesystem;

namespace {

// Every data file of the folder with its bytes. A missing file and an empty
// one read alike, as the program reads them (its year selector makes a
// year's category file empty to look at it).
std::map<std::string, std::string> DataFiles() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (IsDataFileName(name) && fs::file_size(name) > 0) files[name] = ReadFileBytes(name);
  }
  return files;
}

// The entries and total of an entry file's bytes.
std::pair<int64_t, Money> Figures(const std::string& bytes) {
  Money total = 0;
  for (size_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize)
    total += DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + at)).amount;
  return {static_cast<int64_t>(bytes.size() / kEntrySize), total};
}

}  // namespace

class UndoTest : public ToolTest {
 protected:
  // A fresh folder: year 2026, its entries out of date order, a macro and a statement.
  void Fresh() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    PersonalSettings s = DefaultSettings();
    s.reminderMode = 1;             // no reminders to clear
    s.lastStartDate = console->date;  // the date the sign-in notes is already there
    {
      const StepName notKept({.kind = StepKind::kNotKept});  // the folder as it is found, no step of its history
      SaveSettings(s);
    }
    ApplySettings(s);
    MakeYearFileNames("2026");
    WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
    WriteEntries("2026PWL.DAT", {Entry("12-10-26", "AB", -30000, "a2"), Entry("12-20-26", "AB", -10000, "a1"),
                                 Entry("12-15-26", "CD", 20000, "c1")});
    WriteFileBytes("standard.mcr", "AB\n-12\nbill one\nCD\n5\nrefund\n");
    WriteFileBytes("s.csv", "2026-03-01,MARKET,-4.50\n2026-03-02,PAY,100\n");
    for (const char* shipped : {"pwl.man", "aboutpwl.txt", "template.mcr"}) WriteFileBytes(shipped, "");  // for init
  }
  void Keys(const std::string& keys) {
    console->AddKeys(keys);
    RunProgram();
    ASSERT_TRUE(waiting) << keys;  // back at a screen, waiting for the next key
  }
};

TEST_F(UndoTest, EveryKindOfChangeIsAStepThatUndoTakesBackAndAgain) {
  const std::vector<std::string> import = {"import", "--csv", "s.csv", "--date-column", "1", "--note-column", "2",
                                           "--amount-column", "3", "--code", "EF", "--year", "2026"};
  const std::vector<std::string> entries = {"2026PWL.DAT"}, categories = {"2026CATS.DAT"},
                                 both = {"2026CATS.DAT", "2026PWL.DAT"};
  struct {
    const char* step;  // as history names it
    std::function<void()> change;
    const char* year;
    std::vector<std::string> kept;  // the files it kept
  } cases[] = {
      {"new entry", [&] { Keys("<INS>x<DOWN><ENTER><ENTER>25<ENTER>new one<ENTER>y"); }, "2026", entries},
      {"edit", [&] { Keys("<ENTER><UP><ENTER>changed<ENTER><F2>"); }, "2026", entries},
      {"delete", [&] { Keys("<DOWN><ENTER><DEL>y"); }, "2026", entries},
      {"re-sort", [&] { Keys("<F5>"); }, "2026", entries},
      {"recode AB\u2192XY", [&] { Keys("<RIGHT><F3><ENTER><ENTER>xy<ENTER>"); }, "2026", both},
      {"category AB changed", [&] { Keys("<RIGHT><F3><ENTER>Able<DEL><ENTER><ENTER>"); }, "2026", categories},
      {"category BB added", [&] { Keys("<RIGHT><INS>Bravo<ENTER>bb<ENTER>"); }, "2026", categories},
      {"category AB removed", [&] { Keys("<RIGHT><DEL><ENTER>n"); }, "2026", categories},
      {"category AB removed with its entries", [&] { Keys("<RIGHT><DEL><ENTER>yy"); }, "2026", both},
      {"macro standard.mcr played with 2 entries", [&] { Keys("<F3><ENTER><ENTER><ENTER><ENTER>"); }, "2026",
       entries},
      {"setup", [&] { Keys("<F10><ENTER>Jane<ENTER>"); }, "", {"PERSONAL.DAT"}},
      {"new year", [&] { Keys("<F9><UP><ENTER>y"); }, "2027", {"2027CATS.DAT", "2027PWL.DAT"}},
      {"import of s.csv with 2 rows", [&] { ASSERT_EQ(Tool(import), 0) << err; }, "2026", entries},
      {"new year", [&] { ASSERT_EQ(Tool({"init", "--year", "2025"}), 0) << err; }, "2025",
       {"2025CATS.DAT", "2025PWL.DAT"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.step);
    Fresh();
    const auto before = DataFiles();
    const size_t steps = ReadSteps().size();
    c.change();
    const auto after = DataFiles();
    ASSERT_NE(after, before);
    const std::vector<HistoryStep> now = ReadSteps();
    ASSERT_EQ(now.size(), steps + 1) << "the change is one step";
    const HistoryStep& step = now.back();
    EXPECT_EQ(StepText(step), c.step);
    EXPECT_EQ(step.year, c.year);
    std::vector<std::string> kept;
    for (const KeptFile& f : step.files) kept.push_back(f.name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept);
    if (*c.year) {  // the year's entries and total as they were
      const std::string entries = std::string(c.year) + "PWL.DAT";
      const auto was = Figures(before.count(entries) ? before.at(entries) : "");
      const auto is = Figures(after.count(entries) ? after.at(entries) : "");
      EXPECT_EQ(std::make_pair(step.before.entries, *step.before.total), was);
      EXPECT_EQ(std::make_pair(step.after.entries, *step.after.total), is);
    }
    ASSERT_EQ(Tool({"undo"}), 0) << err;
    EXPECT_EQ(DataFiles(), before);
    ASSERT_EQ(Tool({"undo"}), 0) << err;  // the undo undone
    EXPECT_EQ(DataFiles(), after);
    EXPECT_EQ(StepText(ReadSteps().back()), "undo of step " + std::to_string(step.number + 1));
  }
}

namespace {

// A change of the year's entry file as the new-entry screen makes it: one step.
void NewEntry(const std::string& entries, const std::string& note) {
  const StepName step({.kind = StepKind::kNewEntry});
  InsertEntry(entries, Entry("12-22-26", "AB", -100, note));
}

}  // namespace

TEST_F(UndoTest, AStepIsUndoneWithTheLaterStepsOfItsYearAndNoOthers) {
  Fresh();
  WriteCategories("2025CATS.DAT", {{"AB", "Alpha"}});
  WriteEntries("2025PWL.DAT", {Entry("06-01-25", "AB", -5, "last year")});
  const auto start = DataFiles();
  NewEntry("2026PWL.DAT", "first");  // step 1
  {
    const StepName step({.kind = StepKind::kDelete});
    RemoveEntry("2025PWL.DAT", 1);  // step 2
  }
  const auto twoSteps = DataFiles();
  NewEntry("2026PWL.DAT", "second");  // step 3
  // the newest of 2025: step 2 alone
  ASSERT_EQ(Tool({"undo", "--year", "2025"}), 0) << err;
  EXPECT_EQ(out, "undid step 2 of 2025 (delete): 2025PWL.DAT as before step 2\n"
                 "this undo is step 4: 'purseworth-tool undo 4' undoes it\n");
  EXPECT_EQ(DataFiles().at("2025PWL.DAT"), start.at("2025PWL.DAT"));
  EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"second", "first", "a2", "a1", "c1"}));
  // step 1 takes step 3 with it, and leaves 2025 as steps 2 and 4 left it
  ASSERT_EQ(Tool({"undo", "1"}), 0) << err;
  EXPECT_EQ(out, "undid step 1 of 2026 (new entry) and the 1 later step of 2026: 2026PWL.DAT as before step 1\n"
                 "this undo is step 5: 'purseworth-tool undo 5' undoes it\n");
  EXPECT_EQ(DataFiles(), start);
  ASSERT_EQ(Tool({"undo", "2"}), 0) << err;  // 2025 as before step 2 already: the undo changes nothing
  EXPECT_EQ(DataFiles(), start);
  ASSERT_EQ(Tool({"undo", "5"}), 0) << err;
  EXPECT_EQ(DataFiles().at("2026PWL.DAT"), ReadFileBytes("2026PWL.DAT"));
  EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"second", "first", "a2", "a1", "c1"}));
  EXPECT_NE(DataFiles(), twoSteps);
}

TEST_F(UndoTest, AnUndoThatCannotBeMadeSaysWhyAndChangesNothing) {
  struct {
    const char* what;
    std::function<void()> before;  // after the three steps
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {"another year's step", [] {}, {"undo", "--year", "2025", "3"}, 1, "undo: step 3 belongs to 2026, not to 2025\n"},
      {"no such step", [] {}, {"undo", "9"}, 1, "undo: there is no step 9 (the newest is 3)\n"},
      {"no step of the year", [] {}, {"undo", "-y", "2024"}, 1, "undo: there is no step of 2024 to undo\n"},
      {"not a number", [] {}, {"undo", "x3"}, 2, "undo: STEP must be a step's number, as history lists it"},
      {"pruned", [&] { ASSERT_EQ(Tool({"history", "--keep", "1,0,10"}), 0) << err; }, {"undo", "1"}, 1,
       "undo: step 1 is older than what is kept (the oldest kept step is 3)\n"},
      {"a kept file removed", [] { fs::remove(KeptPath(2, "2026PWL.DAT")); }, {"undo", "2"}, 1,
       "undo: the kept copy of 2026PWL.DAT as before step 2 is gone: nothing was changed\n"},
      {"a kept file written to", [] { WriteFileBytes(KeptPath(3, "2026PWL.DAT"), "not an entry file"); }, {"undo"},
       1, "undo: the kept copy of 2026PWL.DAT as before step 3 is damaged"},
      {"a kept file written over, its length the same",
       [] {
         std::string bytes = ReadFileBytes(KeptPath(3, "2026PWL.DAT"));
         bytes[kEntryAmountAt] ^= 1;
         WriteFileBytes(KeptPath(3, "2026PWL.DAT"), bytes);
       },
       {"undo"}, 1, "undo: the kept copy of 2026PWL.DAT as before step 3 is damaged"},
      {"bytes added at a kept file's end",
       [] { WriteFileBytes(KeptPath(3, "2026PWL.DAT"), ReadFileBytes(KeptPath(3, "2026PWL.DAT")) + "\r\n"); },
       {"undo"}, 1, "undo: the kept copy of 2026PWL.DAT as before step 3 is damaged"},
      {"a later step's record cut short", [] { WriteFileBytes(kHistoryFolder + std::string("/2.step"), "purs"); },
       {"undo", "1"}, 1,
       "undo: step 2 is missing from the history (a power cut cut it short), so the files as before step 1 are "
       "not known: nothing was changed\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    for (const char* note : {"one", "two", "three"}) NewEntry("2026PWL.DAT", note);
    c.before();
    const auto files = DataFiles();
    const size_t steps = ReadSteps().size();
    EXPECT_EQ(Tool(c.args), c.status);
    EXPECT_EQ(err.find("purseworth-tool: " + std::string(c.message)), 0u) << err;
    EXPECT_EQ(DataFiles(), files);
    EXPECT_EQ(ReadSteps().size(), steps);
  }
}

TEST_F(UndoTest, AnEditorOpenWhileAnUndoRunsSavesItsEntryWhereItIsNowOrSaysItIsGone) {
  struct {
    const char* what;
    const char* change;  // the step the undo takes back
    const char* open;    // the editor opened on an entry, then the undo, then its note typed and F2
    std::vector<std::string> notes;
    const char* message;
  } cases[] = {
      {"the entry the editor holds was made by the step", "<ENTER><UP><ENTER>changed<ENTER><F2>", "<ENTER>",
       {"a2", "a1", "c1"}, "Record is gone: nothing was saved..."},
      {"the entry moved up as the step's entry went", "<INS>x<DOWN><ENTER><ENTER>25<ENTER>new one<ENTER>y",
       "<DOWN><ENTER>", {"Za2", "a1", "c1"}, "Saving changes..."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Keys(c.change);
    console->pauseScreens.clear();
    console->AddKeys(c.open);
    console->AddAction([&] { ASSERT_EQ(Tool({"undo"}), 0) << err; });
    Keys("<UP><ENTER><INS>Z<ENTER><F2>");
    EXPECT_EQ(NotesOf("2026PWL.DAT"), c.notes);
    bool shown = false;
    for (const ScreenBuffer& s : console->pauseScreens) {
      Screen() = s;
      shown |= HeadlessConsole::ScreenText().find(c.message) != std::string::npos;
    }
    EXPECT_TRUE(shown) << c.message;
  }
}

TEST_F(UndoTest, ABackupLeavesTheHistoryOut) {
  Fresh();
  Keys("<INS>x<DOWN><ENTER><ENTER>25<ENTER>new one<ENTER>y");
  ASSERT_EQ(ReadSteps().size(), 1u);
  fs::create_directories("mnt/q");
  console->AddKeys("q");
  RunUntilWaiting([] { Backup("mnt"); });
  std::vector<std::string> copied;
  for (const auto& e : fs::directory_iterator("mnt/q")) copied.push_back(e.path().filename().string());
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"2026CATS.DAT", "2026PWL.DAT", "PERSONAL.DAT", "standard.mcr",
                                              "template.mcr"}));
}
