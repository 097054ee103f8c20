// Power cuts, not only kills: the calls that each kind of change makes to its
// files are recorded and replayed as a power cut at each point of them could
// have left the disk. Each such folder, started again by the program and by
// the companion, holds every data file whole and as before the change or as
// after it, a year's two files both as before or both as after, and a
// history with the change's step whole, keeping the files of before, or
// without it; and a power cut once a change is done keeps it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "companion/tool.h"
#include "store/history.h"
#include "store/intent.h"
#include "support/power_cuts.h"
#include "support/program_changes.h"

namespace {

// 11,600 bytes: an entry file of some blocks of the disk and part of one more
constexpr int kEntries = 200;

bool IsScratch(const std::string& name) { return name.ends_with(".$$$"); }

bool InHistory(const std::string& name) { return name.starts_with(std::string(kHistoryFolder) + "/"); }

// What a data file holds; a missing one counts as empty, as the program makes
// it when it opens its year.
std::string BytesOf(const FolderContents& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? std::string() : it->second;
}

// The names of data files among those of some folders.
std::set<std::string> DataNames(std::initializer_list<const FolderContents*> folders) {
  std::set<std::string> names;
  for (const FolderContents* files : folders)
    for (const auto& [name, bytes] : *files)
      if (!IsScratch(name) && name != kIntentFileName && !InHistory(name)) names.insert(name);
  return names;
}

void PutFolder(const FolderContents& files) {
  EmptyFolder();
  for (const auto& [name, bytes] : files) {
    if (name.find('/') != std::string::npos) std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    WriteFileBytes(name, bytes);
  }
}

}  // namespace

class PowerCutTest : public ScreenTest {
 protected:
  struct Change {
    std::string name;
    std::function<void()> make;
    std::function<void()> before = {};  // what the change takes back, made before the cut ones
  };

  void NewConsole() {
    console.reset();
    console = std::make_unique<HeadlessConsole>();
    console->date = "12-22-2026";
  }

  // From the main screen back to it.
  void Keys(const KeyedChange& change) {
    NewConsole();
    AddChangeKeys(*console, change);
    RunProgram();
    ASSERT_TRUE(waiting) << "the change ends on the main screen";
  }

  void Tool(const std::vector<std::string>& args) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    RunTool(args, null, null);
    close(null);
  }

  void Fixture() {
    ChangesFixture(kEntries);
    WriteFileBytes("bank.csv", "12/01/2026,-12.50,market\n12/02/2026,-3,bus\n12/03/2026,2000,salary\n");
  }

  // Every state a power cut during the change can leave, started again both ways.
  void CutEverywhere(const Change& change, const FolderContents& signedIn) {
    SCOPED_TRACE(change.name);
    Fixture();
    if (change.before) change.before();
    const FolderContents start = FolderBytes(true);
    std::vector<RecordedCall> calls;
    {
      const CallRecorder recorder;
      change.make();
      calls = recorder.calls();
    }
    const FolderContents after = FolderBytes(true);
    bool changed = false;
    // (an undo puts back the files of before the sign-in's change)
    const FolderContents& unchanged = change.before ? start : signedIn;
    for (const std::string& name : DataNames({&after})) changed |= BytesOf(after, name) != BytesOf(unchanged, name);
    ASSERT_TRUE(changed) << "the change changes a data file";
    std::set<FolderContents> seen;
    const int failures = Failures();
    for (size_t done = 0; done <= calls.size(); ++done) {
      for (const FolderContents& state : PowerCutStates(start, calls, done)) {
        if (done == calls.size()) {
          for (const std::string& name : DataNames({&state, &after}))
            EXPECT_TRUE(BytesOf(state, name) == BytesOf(after, name))
                << name << " is not as after the change in a power cut once it is done";
          if (Failures() > failures) return;
        }
        if (!seen.insert(state).second) continue;
        const std::string where = "a power cut after call " + std::to_string(done) + " of " + std::to_string(calls.size());
        PutFolder(state);
        NewConsole();
        RunProgram();
        EXPECT_TRUE(waiting) << where << ": the program starts";
        ExpectWhole(change.name, where + ", the program started", {&start, &signedIn, &after});
        PutFolder(state);
        Tool({"check"});
        ExpectWhole(change.name, where + ", the companion started", {&start, &signedIn, &after});
        ExpectHistoryWhole(where, start, signedIn);
        if (Failures() > failures) return;  // one state tells; the rest would say the same
      }
    }
    states += seen.size();
  }

  // The folder's data files each as in one of the folders `known`, a year's
  // two files both as before or both as after, and no change left to do.
  void ExpectWhole(const std::string& change, const std::string& where, std::initializer_list<const FolderContents*> known) {
    const FolderContents now = FolderBytes();
    EXPECT_FALSE(FileExists(kIntentFileName)) << where;
    for (const std::string& name : DataNames({&now})) {
      bool whole = false;
      for (const FolderContents* files : known) whole |= BytesOf(*files, name) == BytesOf(now, name);
      EXPECT_TRUE(whole) << name << " is neither as before nor as after " << where;
    }
    const FolderContents& before = **known.begin();
    const FolderContents& after = *known.begin()[known.size() - 1];
    for (const char* year : {"2026", "2027"}) {
      const auto pair = YearFiles(now, year);
      // a category goes before its entries are asked about: gone alone, it is as after an answer N
      const bool categoryAlone = change == "category removed with its entries" &&
                                 pair == std::make_pair(YearFiles(after, year).first, YearFiles(before, year).second);
      EXPECT_TRUE(pair == YearFiles(before, year) || pair == YearFiles(after, year) || categoryAlone)
          << year << "'s two files disagree after " << where;
    }
  }

  // The history as the next change or `history` finds it, what a cut left
  // cleaned away: the steps of before as they were, and any step of the
  // change whole, keeping each file as it was before the change (or, for
  // the settings, after the sign-in, whose date is no step).
  void ExpectHistoryWhole(const std::string& where, const FolderContents& start, const FolderContents& signedIn) {
    const std::vector<HistoryStep> steps = ReadSteps();
    const FolderContents now = FolderBytes(true);
    std::set<std::string> kept = {std::string(kHistoryFolder) + "/keep"};
    for (const HistoryStep& s : steps) {
      EXPECT_FALSE(s.damaged) << "step " << s.number << " after " << where;
      const std::string record = std::string(kHistoryFolder) + "/" + std::to_string(s.number) + ".step";
      kept.insert(record);
      if (start.count(record)) {
        EXPECT_EQ(BytesOf(now, record), BytesOf(start, record)) << "step " << s.number << " after " << where;
        for (const KeptFile& f : s.files) {
          kept.insert(KeptPath(s.number, f.name));
          EXPECT_EQ(BytesOf(now, KeptPath(s.number, f.name)), BytesOf(start, KeptPath(s.number, f.name)))
              << "step " << s.number << " keeps " << f.name << " as it did, after " << where;
        }
        continue;
      }
      for (const KeptFile& f : s.files) {
        kept.insert(KeptPath(s.number, f.name));
        const std::string bytes = f.how == Kept::kNew ? "" : BytesOf(now, KeptPath(s.number, f.name));
        EXPECT_TRUE(bytes == BytesOf(start, f.name) || bytes == BytesOf(signedIn, f.name))
            << "step " << s.number << " keeps " << f.name << " as before the change, after " << where;
      }
    }
    for (const auto& [name, bytes] : now) {
      if (InHistory(name)) {
        EXPECT_TRUE(kept.count(name)) << name << " is no whole step's, after " << where;
      }
    }
  }

  static int Failures() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  size_t states = 0;
};

TEST_F(PowerCutTest, EveryKindOfChangeLeavesWholeFilesAsBeforeOrAsAfter) {
  Fixture();
  Keys({"sign-in", ""});
  const FolderContents signedIn = FolderBytes();
  std::vector<Change> changes;
  for (const KeyedChange& change : KeyedChanges()) changes.push_back({change.name, [this, change] { Keys(change); }});
  auto import = [this] {
    Tool({"import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
          "--note-column", "3", "--code", "AB", "--date-format", "MM/DD/YYYY"});
  };
  changes.push_back({"import", import});
  changes.push_back({"undo of an import", [this] { Tool({"undo"}); }, import});
  for (const Change& change : changes) CutEverywhere(change, signedIn);
  RecordProperty("states", static_cast<int>(states));  // each started again by the program and by the companion
}

// The replay itself, on calls written out: a replacement that keeps the old
// file under a second name (a hard link) first, with and without its flushes.
TEST(PowerCutStates, WhatALinkAndAReplacementLeave) {
  auto call = [](FileCall::Kind kind, std::string name, std::string newName = {}, std::string bytes = {}) {
    return RecordedCall{kind, std::move(name), std::move(newName), {1, 77}, 0, std::move(bytes)};
  };
  const FolderContents start = {{"2026PWL.DAT", "old bytes"}};
  const std::vector<RecordedCall> flushed = {
      call(FileCall::kCreate, "2026PWL.$$$"),       call(FileCall::kWrite, "2026PWL.DAT", {}, "new bytes!"),
      call(FileCall::kSync, "2026PWL.$$$"),         call(FileCall::kClose, "2026PWL.$$$"),
      call(FileCall::kLink, "2026PWL.DAT", "history/2026PWL.1"), call(FileCall::kSyncFolder, "history"),
      call(FileCall::kRename, "2026PWL.$$$", "2026PWL.DAT"),     call(FileCall::kSyncFolder, "."),
  };
  std::set<std::string> kept;
  for (size_t done = 0; done <= flushed.size(); ++done) {
    for (const FolderContents& state : PowerCutStates(start, flushed, done)) {
      kept.insert(BytesOf(state, "2026PWL.DAT"));
      if (state.count("history/2026PWL.1")) {
        EXPECT_EQ(state.at("history/2026PWL.1"), "old bytes") << done;
      }
    }
  }
  EXPECT_EQ(kept, (std::set<std::string>{"old bytes", "new bytes!"}));
  EXPECT_EQ(PowerCutStates(start, flushed, flushed.size()),
            (std::vector<FolderContents>{{{"2026PWL.DAT", "new bytes!"}, {"history/2026PWL.1", "old bytes"}}}));

  // without the scratch file's flush its bytes may be lost after the rename
  std::vector<RecordedCall> unflushed = flushed;
  unflushed.erase(unflushed.begin() + 2);
  std::set<std::string> lost;
  for (const FolderContents& state : PowerCutStates(start, unflushed, unflushed.size()))
    lost.insert(BytesOf(state, "2026PWL.DAT"));
  EXPECT_EQ(lost, (std::set<std::string>{"", "new b", "new bytes!"}));
  // without the folder's, the rename may be
  std::vector<RecordedCall> unsynced = flushed;
  unsynced.pop_back();
  std::set<std::string> undone;
  for (const FolderContents& state : PowerCutStates(start, unsynced, unsynced.size()))
    undone.insert(BytesOf(state, "2026PWL.DAT"));
  EXPECT_EQ(undone, (std::set<std::string>{"old bytes", "new bytes!"}));
}
