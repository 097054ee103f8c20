// The history's own rules: what it keeps and for how long, its folder's
// permissions, a file system without hard links, what a cut leaves of a
// step (cleaned away by the next), a change of two files completed at the
// next start in its step, and the listing of `purseworth-tool history`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "companion/history_command.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "store/changes.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/lock.h"
#include "store/settings.h"
#include "support/screens.h"
#include "support/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDay = 24 * 60 * 60;
constexpr int64_t kNoon = 1797940800;  // 2026-12-22 12:00 UTC

// The step is named for as long as the StepName object lives, so it has to stand before the
// insertion and outlast it. Each call adds one record and takes 100 off the ledger's total.
void NewEntry(const std::string& note) {
  const StepName step({.kind = StepKind::kNewEntry});
  InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", -100, note));
}

// The numbers come oldest first, so back() is the newest step in the tests below.
std::vector<int64_t> Numbers() {
  std::vector<int64_t> numbers;
  for (const HistoryStep& s : ReadSteps()) numbers.push_back(s.number);
  return numbers;
}

// Sorted, because a directory is listed in no particular order.
std::vector<std::string> HistoryFiles() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kHistoryFolder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each test starts with two categories, two entries, no history and a clock stopped at noon, so
// step numbers begin at 1 and times in the output are known in advance.
class HistoryTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ for certain only after tzset; without it the listed
    // hours could be local ones.
    tzset();
    WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}});
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -10000, "a1"), Entry("12-15-26", "CD", 20000, "c1")});
    fs::remove_all(kHistoryFolder);  // what making the fixture kept
    SetClockForTests(kNoon);
  }
  // The clock and the link and copy failures are settings of the whole process, so they are put
  // back here, or a test that ends early would pass them on to the next one.
  void TearDown() override {
    SetClockForTests(0);
    FailLinksWith(0);
    FailCopiesWith(0);
    ToolTest::TearDown();
  }
};

// A rule is steps, days and a size as a multiple of the data files. A step stays if it is among
// the newest steps or recent enough, as long as the kept files fit the size; the newest one stays
// even where they don't. With 3,0,10 the six daily steps shrink to 4, 5 and 6.
TEST_F(HistoryTest, TheRuleKeepsTheNewestStepsTheRecentDaysWithinASizeAndAlwaysTheNewest) {
  struct {
    KeepRule rule;
    std::vector<int64_t> kept;
  } cases[] = {
      {{3, 0, 10}, {4, 5, 6}},
      {{0, 2, 10}, {5, 6}},       // made less than 2 days ago: today's and yesterday's
      {{2, 3, 10}, {4, 5, 6}},    // either rule keeps a step
      {{100, 30, 0}, {6}},        // no room beside the data files: the newest still
      {{100, 30, 1}, {4, 5, 6}},  // 2026PWL.DAT as before steps 4 to 6: 290 + 348 + 406 bytes, within the 1,140 of now
      {{0, 0, 0}, {}},            // none
  };
  for (auto& c : cases) {
    SCOPED_TRACE(KeepRuleArgument(c.rule));
    // The rule in force goes with the folder: otherwise the rule of the case before would thin out
    // the six steps while they are being made.
    fs::remove_all(kHistoryFolder);
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -10000, "a1"), Entry("12-15-26", "CD", 20000, "c1")});
    for (int i = 0; i < 6; ++i) {
      // i = 0 is five days back and i = 5 is now. Step 4 is thus exactly two days old, and a rule
      // of two days no longer covers it.
      SetClockForTests(kNoon - (5 - i) * kDay);  // one step a day, the last today
      NewEntry("bill");
    }
    ASSERT_EQ(Numbers(), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    // Setting a rule applies it at once, without waiting for another change.
    SetKeepRule(c.rule);
    EXPECT_EQ(Numbers(), c.kept);
    EXPECT_EQ(KeepRuleArgument(ReadKeepRule()), KeepRuleArgument(c.rule));
    NewEntry("one more");  // the rule stays, and holds for the next step too
    const std::vector<int64_t> after = Numbers();
    EXPECT_EQ(after.empty(), c.rule.KeepsNothing());
    if (!after.empty()) {
      // Numbers run on from the newest step, whatever was removed below it.
      EXPECT_EQ(after.back(), 7);
    }
  }
}

TEST_F(HistoryTest, OnlyTheUserReadsTheHistory) {
  // A fixed mask makes the expected modes independent of who runs the test. It is put back before
  // the first assertion, which could leave the function early.
  const mode_t mask = umask(022);
  NewEntry("bill");
  NewEntry("another");
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(kHistoryFolder, &st), 0);
  // 07777 strips the file type from the mode and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  const std::vector<std::string> files = HistoryFiles();
  // Each step is a record, N.step, and one kept file per data file it changed, named N. and the
  // data file's name.
  EXPECT_EQ(files, (std::vector<std::string>{"1.2026PWL.DAT", "1.step", "2.2026PWL.DAT", "2.step"}));
  for (const std::string& name : files) {
    ASSERT_EQ(stat((std::string(kHistoryFolder) + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  ASSERT_EQ(stat("2026PWL.DAT", &st), 0);
  // A hard link shares its mode with the file it was made from, so this also shows that the 0600
  // of the kept file doesn't reach the new data file.
  EXPECT_EQ(st.st_mode & 07777, 0644u);  // the data file keeps its own
}

TEST_F(HistoryTest, WithoutHardLinksAStepKeepsCopiesOrNothingAndSaysWhich) {
  // The two error numbers are what linking and copying fail with, 0 for no failure. Copying is
  // tried when linking fails; if both fail, the listing and undo name the copy's error, here
  // ENOSPC and not EPERM.
  struct {
    int link, copy;
    Kept how;
    const char* says;
    int undo;
  } cases[] = {
      {0, 0, Kept::kLink, "as hard links;", 0},
      {EXDEV, 0, Kept::kCopy, "as copies (the file system makes no hard links here: Invalid cross-device link);", 0},
      {EPERM, ENOSPC, Kept::kLost,
       "none kept (the file system made neither a hard link nor a copy: No space left on device);", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.says);
    fs::remove_all(kHistoryFolder);
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -10000, "a1")});
    const std::string before = ReadFileBytes("2026PWL.DAT");
    FailLinksWith(c.link);
    FailCopiesWith(c.copy);
    NewEntry("bill");  // the change is made whatever is kept of it
    // Switched off before undo runs, so that only the keeping of this one step is affected.
    FailLinksWith(0);
    FailCopiesWith(0);
    EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"bill", "a1"}));
    ASSERT_EQ(ReadSteps().size(), 1u);
    // The file is listed in the step even when nothing of it could be kept; its how then says
    // kLost, and undo refuses instead of restoring part of it.
    ASSERT_EQ(ReadSteps()[0].files.size(), 1u);
    EXPECT_EQ(ReadSteps()[0].files[0].how, c.how);
    ASSERT_EQ(Tool({"history"}), 0) << err;
    // Found at position 0 means that the output begins with this text.
    EXPECT_EQ(out.find("purseworth.history: 1 step, "), 0u) << out;
    EXPECT_NE(out.find(std::string(" bytes, ") + c.says), std::string::npos) << out;
    EXPECT_EQ(Tool({"undo"}), c.undo) << err;
    if (c.undo == 0) {
      EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
    } else {
      EXPECT_EQ(err, "purseworth-tool: undo: 2026PWL.DAT as before step 1 was not kept (No space left on device): "
                     "nothing was changed\n");
    }
  }
}

TEST_F(HistoryTest, AKeptFileWhoseTimeWasLostOnTheWayIsKnownByItsBytes) {
  {
    // The braces end this step's name before NewEntry gives its own, which makes the two changes
    // steps 1 and 2.
    const StepName step({.kind = StepKind::kCategoryAdded, .code = "EF"});
    AppendCategory("2026CATS.DAT", {"EF", Fit("Echo", 16)});
  }
  NewEntry("bill");
  // Step 1 kept the categories without EF, and step 2 the ledger without the bill. Both are read
  // now to compare with what undo brings back.
  const std::string categories = ReadFileBytes(KeptPath(1, "2026CATS.DAT"));
  const std::string entries = ReadFileBytes(KeptPath(2, "2026PWL.DAT"));
  for (const std::string& kept : {KeptPath(1, "2026CATS.DAT"), KeptPath(2, "2026PWL.DAT")})
    fs::last_write_time(kept, fs::last_write_time(kept) - std::chrono::hours(24));  // as a copy without -p leaves it
  // Undoing step 1 goes back to before it, so step 2 is undone as well and both files return.
  ASSERT_EQ(Tool({"undo", "1"}), 0) << err;
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), categories);
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  std::string changed = categories;
  // Index 2 is the first letter of the name, after the two of the code. Neither length nor time
  // could show this change for certain; the contents have to be checked.
  changed[2] = 'a';  // Alpha: the length the same, a byte not
  WriteFileBytes(KeptPath(1, "2026CATS.DAT"), changed);
  EXPECT_EQ(Tool({"undo", "1"}), 1);
  EXPECT_EQ(err.find("purseworth-tool: undo: the kept copy of 2026CATS.DAT as before step 1 is damaged"), 0u) << err;
}

TEST_F(HistoryTest, WhatACutLeavesOfAStepTheNextStepCleansAway) {
  const std::string folder = std::string(kHistoryFolder) + "/";
  // In the first four cases step 3 is no longer whole, so its remains are cleared away and the
  // next change takes number 3 again. In the last one it is whole, and the change becomes step 4.
  struct {
    const char* what;
    std::function<void()> cut;  // after steps 1 to 3
    std::vector<int64_t> steps;  // after the next change
  } cases[] = {
      {"a kept file without its record", [&] { fs::remove(folder + "3.step"); }, {1, 2, 3}},
      {"a record not yet renamed", [&] { fs::rename(folder + "3.step", folder + "3.step.tmp"); }, {1, 2, 3}},
      {"a record whose bytes did not reach the disk", [&] { WriteFileBytes(folder + "3.step", ""); }, {1, 2, 3}},
      {"a record whose kept file did not", [&] { fs::remove(folder + "3.2026PWL.DAT"); }, {1, 2, 3}},
      {"nothing", [] {}, {1, 2, 3, 4}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(kHistoryFolder);
    for (const char* note : {"one", "two", "three"}) NewEntry(note);
    c.cut();
    NewEntry("four");
    EXPECT_EQ(Numbers(), c.steps);
    for (const std::string& name : HistoryFiles()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    // Three steps make six files and four make eight; a leftover of the broken step would raise
    // the count.
    EXPECT_EQ(HistoryFiles().size(), 2 * c.steps.size()) << "a record and a kept file per step";
    // The newest record must be readable and belong to the change just made, not be what is left
    // of the broken one.
    EXPECT_EQ(ReadSteps().back().what.kind, StepKind::kNewEntry);
  }
}

// Removing a category and then its entries are two changes that become one step: the second takes
// over the kept category file of the first, and the first step disappears. The test undoes that
// last part by hand to get the state of a cut.
TEST_F(HistoryTest, AJoinCutOffIsFinishedByTheNext) {
  {
    const StepName step({.kind = StepKind::kCategoryRemoved, .code = "AB"});
    RemoveCategoryAsRead("2026CATS.DAT", 1, {"AB", Fit("Alpha", 16)});
  }
  const std::string folder = std::string(kHistoryFolder) + "/";
  // Second links outside the folder keep step 1's two files alive when the join removes them, so
  // they can be put back later.
  fs::create_hard_link(folder + "1.step", "joined.step");
  fs::create_hard_link(folder + "1.2026CATS.DAT", "joined.DAT");
  {
    const StepName step({.kind = StepKind::kCategoryRemovedWithEntries, .code = "AB"});
    RemoveEntriesOfRemovedCategory("2026CATS.DAT", "2026PWL.DAT", "AB");
  }
  EXPECT_EQ(HistoryFiles(), (std::vector<std::string>{"2.2026CATS.DAT", "2.2026PWL.DAT", "2.step"}));
  ASSERT_EQ(Numbers(), std::vector<int64_t>{2});
  // joined holds the number of the step taken over, 0 for none.
  EXPECT_EQ(ReadSteps()[0].joined, 1);
  fs::rename("joined.step", folder + "1.step");  // as the join was cut off
  fs::rename("joined.DAT", folder + "1.2026CATS.DAT");
  // Reading the steps is enough to finish the join: step 1 isn't reported, and its files are gone
  // from the folder right after.
  EXPECT_EQ(Numbers(), std::vector<int64_t>{2});
  EXPECT_EQ(HistoryFiles(), (std::vector<std::string>{"2.2026CATS.DAT", "2.2026PWL.DAT", "2.step"}));
  // the category file changed meanwhile by another hand: the removal's step is left as it is
  {
    const StepName step({.kind = StepKind::kCategoryRemoved, .code = "CD"});
    // CD stands at place 1 since AB was removed.
    RemoveCategoryAsRead("2026CATS.DAT", 1, {"CD", Fit("Charlie", 16)});
  }
  WriteCategories("2026CATS.DAT", {{"EF", "Echo"}});
  {
    const StepName step({.kind = StepKind::kCategoryRemovedWithEntries, .code = "CD"});
    RemoveEntriesOfRemovedCategory("2026CATS.DAT", "2026PWL.DAT", "CD");
  }
  // The category file is no longer what step 3 left, so joining would claim a change that step
  // didn't make. Steps 3 and 4 stay separate.
  EXPECT_EQ(Numbers(), (std::vector<int64_t>{2, 3, 4}));
  EXPECT_EQ(ReadSteps().back().joined, 0);
}

TEST_F(HistoryTest, AFailedRenameKeepsNothing) {
  const std::string before = ReadFileBytes("2026PWL.DAT");
  {
    const StepName step({.kind = StepKind::kNewEntry});
    // ReplaceFile is called directly here, so the test itself takes the folder's lock and names
    // the step.
    const FolderLock lock("2026PWL.DAT");
    // the scratch file gone before its rename, which then fails
    EXPECT_THROW(ReplaceFile("2026PWL.DAT", "2026PWL.$$$",
                             [](FileWriter& w) {
                               w.Write("x", 1);
                               fs::remove("2026PWL.$$$");
                             }),
                 FileError);
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  EXPECT_TRUE(ReadSteps().empty());
  // Not even the kept file may stay behind. Listing the folder would throw if it didn't exist, so
  // it is there and empty.
  EXPECT_TRUE(HistoryFiles().empty());
}

// Figures carried on from step 1 would give 3 entries and 9900 as the state before step 2. The
// file was rewritten in between, so the step has to show 1 entry and 500000.
TEST_F(HistoryTest, AStepsFiguresAreThoseOfTheFileEvenWhenAnotherHandChangedIt) {
  NewEntry("bill");
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "CD", 500000, "written by another program")});
  NewEntry("another");
  const HistoryStep step = ReadSteps().back();
  EXPECT_EQ(step.before.entries, 1);
  EXPECT_EQ(step.before.total, 500000);
  EXPECT_EQ(step.after.entries, 2);
  EXPECT_EQ(step.after.total, 500000 - 100);
}

// A damaged file's amounts at the ends of the range: the step's total is the file's still.
TEST_F(HistoryTest, AStepsTotalHoldsForAmountsAtTheEndsOfTheRange) {
  // The totals fit 64 bits but the differences don't: going from the lowest amount to the highest
  // adds 2^64 - 1, and removing the lowest adds 2^63. A total kept up by adding such a difference
  // would overflow, while the file's own sums are simply INT64_MAX and 0.
  struct {
    const char* what;
    StepKind kind;
    std::function<void()> change;
    Money total;
  } cases[] = {
      {"the lowest amount made the highest", StepKind::kEdit,
       [] { RewriteEntry("2026PWL.DAT", 1, Entry("12-01-26", "AB", INT64_MAX, "high")); }, INT64_MAX},
      {"the lowest amount removed", StepKind::kDelete, [] { RemoveEntry("2026PWL.DAT", 1); }, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(kHistoryFolder);
    // The second amount is 0, so the sum of both is exactly INT64_MIN and still fits.
    WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", INT64_MIN, "low"), Entry("12-02-26", "CD", 0, "nothing")});
    {
      const StepName step({.kind = c.kind});
      c.change();
    }
    ASSERT_EQ(ReadSteps().size(), 1u);
    EXPECT_EQ(ReadSteps()[0].before.total, INT64_MIN);
    EXPECT_EQ(ReadSteps()[0].after.total, c.total);
  }
}

TEST_F(HistoryTest, AChangeThatFailsAtAnyStepLeavesItsStepWholeOrNone) {
  const std::string before = ReadFileBytes("2026PWL.DAT");
  // One run without a failure counts the steps; the loop then repeats the same change and fails
  // each of them in turn. Every round removes the history folder first, so creating it is among
  // the steps each time, as in the counted run.
  ResetStepCount();
  NewEntry("bill");
  const int steps = StepsCounted();
  for (int k = 1; k <= steps; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    fs::remove_all(kHistoryFolder);
    WriteFileBytes("2026PWL.DAT", before);
    FailStepAt(k, ENOSPC);
    // The failure is reported even where the new file is already in place, so an error alone
    // doesn't tell whether the change was made; the bytes do.
    EXPECT_THROW(NewEntry("bill"), FileError);
    FailStepAt(0, 0);
    if (ReadFileBytes("2026PWL.DAT") == before) {
      EXPECT_TRUE(ReadSteps().empty());
      continue;
    }
    ASSERT_EQ(ReadSteps().size(), 1u);  // renamed, the folder's flush failed: the change is made, and its step
    ASSERT_EQ(Tool({"undo"}), 0) << err;
    EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  }
}

// Fails each step of three changes that touch several files, then does what the next start does,
// and accepts only two outcomes: all files as before with no step, or all as after. A completed
// change must also be one step that undo takes back as a whole.
TEST_F(HistoryTest, AChangeOfTwoFilesCutOffIsCompletedAtTheNextStartInItsStep) {
  WriteFileBytes("2027CATS.DAT", "");  // as the year selector leaves it
  const std::vector<std::string> files = {"2026CATS.DAT", "2026PWL.DAT", "2027CATS.DAT", "2027PWL.DAT"};
  // Stands for a file that doesn't exist, since an empty string already means an empty file: at
  // the start 2027CATS.DAT is empty and 2027PWL.DAT is missing.
  const std::string missing = "(missing)";
  auto read = [&] {
    std::vector<std::string> bytes;
    for (const std::string& name : files) bytes.push_back(FileExists(name) ? ReadFileBytes(name) : missing);
    return bytes;
  };
  const std::vector<std::string> before = read();
  struct {
    StepKind kind;
    std::function<void()> change;
  } cases[] = {
      {StepKind::kRecode,
       [] {
         const StepName step({.kind = StepKind::kRecode, .code = "AB", .newCode = "XY"});
         RecodeCategory("2026CATS.DAT", 1, {"AB", Fit("Alpha", 16)}, {"XY", Fit("Alpha", 16)}, "2026PWL.DAT");
       }},
      {StepKind::kNewYear,
       [] {
         const StepName step({.kind = StepKind::kNewYear});
         MakeYearFiles("2026CATS.DAT", "2027CATS.DAT", "2027PWL.DAT");
       }},
      {StepKind::kCategoryRemovedWithEntries,
       [] {
         const StepName step({.kind = StepKind::kCategoryRemovedWithEntries, .code = "CD"});
         RemoveEntriesOfRemovedCategory("2026CATS.DAT", "2026PWL.DAT", "CD");
       }},
  };
  // without hard links too: completed, the step keeps the copies made before the cut, not copies of the new files
  for (int link : {0, EXDEV}) {
    for (auto& c : cases) {
      SCOPED_TRACE(link == 0 ? "hard links" : "copies");
      FailLinksWith(link);
      // Files that were missing are removed again, not written empty, because undo has to bring
      // back just that state.
      auto restore = [&] {
        fs::remove_all(kHistoryFolder);
        for (size_t i = 0; i < files.size(); ++i) {
          if (before[i] == missing)
            fs::remove(files[i]);
          else
            WriteFileBytes(files[i], before[i]);
        }
      };
      restore();
      ResetStepCount();
      // The unharmed run gives both the number of steps to fail and the bytes that a finished
      // change leaves.
      c.change();
      const int steps = StepsCounted();
      const std::vector<std::string> after = read();
      int completedInItsStep = 0;
      for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        restore();
        FailStepAt(k, ENOSPC);
        EXPECT_THROW(c.change(), FileError);
        FailStepAt(0, 0);
        // Looked up before the completion, which removes the record: whether it was there tells a
        // change really finished afterwards from one that was already done.
        const bool cut = FileExists(kIntentFileName);
        CompleteUnfinishedChange();  // what the next start does first
        const std::vector<HistoryStep> now = ReadSteps();
        if (read() != after) {
          EXPECT_EQ(read(), before);
          EXPECT_TRUE(now.empty());
          continue;
        }
        if (now.empty()) continue;  // cut after the intent record went: the history without the step
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0].what.kind, c.kind);
        // Two files for a recoding (categories and ledger) and for a new year (both of its files),
        // but one for the removal, which changes the ledger and leaves the category file alone.
        EXPECT_EQ(now[0].files.size(), c.kind == StepKind::kCategoryRemovedWithEntries ? 1u : 2u);
        // The figures are read afresh from the ledger of the step's own year, so a step completed
        // later must not carry the figures from before the cut.
        const EntryFigures figures = EntryFiguresOf(now[0].year + "PWL.DAT");
        EXPECT_EQ(now[0].after.entries, figures.entries);
        EXPECT_EQ(now[0].after.total, figures.total);
        // Adds 1 only if an intent record was there. The check after the loop makes sure that some
        // round really went through a completion; otherwise the test would pass without trying
        // one.
        completedInItsStep += cut;
        ASSERT_EQ(Tool({"undo"}), 0) << err;
        EXPECT_EQ(read(), before);
      }
      EXPECT_GT(completedInItsStep, 0);
    }
  }
}

TEST_F(HistoryTest, AnIntentRecordOfTheFirstKindIsStillCompleted) {
  // as a program before the history wrote it: mark, recode, the codes, the two names, the category file's bytes
  std::string record = "PWINTENT1";
  record += '\x01';
  record += "ABXY";
  // Each name is preceded by its length in two bytes, the low one first: 12 and 0 for
  // 2026CATS.DAT, 11 and 0 for 2026PWL.DAT.
  for (std::string name : {"2026CATS.DAT", "2026PWL.DAT"})
    record += std::string{static_cast<char>(name.size()), '\0'} + name;
  const std::string categories = "XYAlpha           CDCharlie         ";
  record += '\x01';
  // The length takes four bytes here, again the low one first: two records of 18 bytes make 36.
  record += std::string{static_cast<char>(categories.size()), '\0', '\0', '\0'} + categories;
  WriteFileBytes(kIntentFileName, record);
  CompleteUnfinishedChange();
  EXPECT_FALSE(FileExists(kIntentFileName));
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), categories);
  // The record holds the new category bytes in full but only the two codes for the ledger, so the
  // entries are recoded from AB to XY during the completion.
  EXPECT_EQ(ReadAllEntries("2026PWL.DAT")[0].code, "XY");
  EXPECT_TRUE(ReadSteps().empty());  // a change of before the history: no step of it
}

TEST_F(HistoryTest, TheListingShowsTheStepsNewestFirstWithTheYearsFigures) {
  NewEntry("bill");
  // 90 seconds later is 12:01:30, listed as 12:01: the seconds are cut off, not rounded.
  SetClockForTests(kNoon + 90);
  {
    const StepName step({.kind = StepKind::kSetup});
    // Settings belong to no year, so the line of this step has neither a year nor figures.
    ChangeSettings([](PersonalSettings& s) { s.userName = Fit("Jane", 28); });
  }
  {
    const StepName step({.kind = StepKind::kRecode, .code = "AB", .newCode = "X\x82"});
    RecodeCategory("2026CATS.DAT", 1, {"AB", Fit("Alpha", 16)}, {"X\x82", Fit("Alpha", 16)}, "2026PWL.DAT");
  }
  ASSERT_EQ(Tool({"history"}), 0) << err;
  // The totals follow from the entries: -10000 + 20000 is shown as $1.00, and the new entry's -100
  // makes it $0.99. Recoding changes neither the number nor the total.
  EXPECT_EQ(out,
            "purseworth.history: 3 steps, 966 bytes, as hard links; the data files 850 bytes\n"
            "kept: the last 100 steps and every step of 30 days, within 10 times the data files\n"
            "     3  2026-12-22 12:01  2026  recode AB\u2192X\u00e9  3 \u2192 3  $0.99 \u2192 $0.99\n"
            "     2  2026-12-22 12:01        setup\n"
            "     1  2026-12-22 12:00  2026  new entry     2 \u2192 3  $1.00 \u2192 $0.99\n");
  // The new rule keeps steps 2 and 3, and the year then leaves out step 2, so just step 3 is
  // listed.
  ASSERT_EQ(Tool({"history", "-y", "2026", "--keep", "2,0,10"}), 0) << err;
  EXPECT_NE(out.find("\n     3  2026-12-22 12:01  2026  recode AB\u2192X\u00e9  3 \u2192 3"), std::string::npos) << out;
  EXPECT_EQ(out.find("     2  "), std::string::npos) << out;  // the settings' step is not 2026's
  EXPECT_EQ(out.find("     1  "), std::string::npos) << out;  // and the oldest is no longer kept
  // A malformed argument ends with 2, unlike the 1 of an undo that couldn't be done.
  EXPECT_EQ(Tool({"history", "--keep", "2,0"}), 2);
  EXPECT_EQ(err.find("purseworth-tool: history: --keep must be three whole numbers STEPS,DAYS,TIMES"), 0u) << err;
}
