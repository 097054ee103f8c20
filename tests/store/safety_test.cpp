// Every change of a data file survives a failure at any of its steps (an open,
// a write, a flush, a close, a rename): the folder is byte for byte as before
// or as after, and no scratch file is left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "globals/globals.h"
#include "platform/errors.h"
#include "store/categories.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "store/settings.h"
#include "store/textfile.h"
#include "support/faults.h"
#include "support/harness.h"

namespace {

// Dates are scattered but depend on i alone: i = 1 gives 08-14-26. Each call must build the same
// records, because FailEachStep runs the setup again for every step and compares bytes. Days stop
// at 28, so they are valid in any month.
std::vector<LedgerEntry> ManyEntries(int n) {
  std::vector<LedgerEntry> entries;
  for (int i = 0; i < n; ++i) {
    std::string month = std::to_string(1 + (i * 7) % 12), day = std::to_string(1 + (i * 13) % 28);
    if (month.size() < 2) month = "0" + month;
    if (day.size() < 2) day = "0" + day;
    entries.push_back(Entry(month + "-" + day + "-26", i % 3 ? "AB" : "CD", i * 100 - 5000, "note " + std::to_string(i)));
  }
  return entries;
}

}  // namespace

using SafetyTest = ScreenTest;

TEST_F(SafetyTest, InsertingAnEntry) {
  FailEachStep([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); },
                 [] { InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new")); });
}

// 3000 passes sort 3000 records completely, while 3 leave them partly sorted. Both have to change
// the file, since FailEachStep refuses an operation that leaves the folder as it was.
TEST_F(SafetyTest, ReSortingAllPassesAndSomePasses) {
  FailEachStep([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); }, [] { ResortEntryFile("2026PWL.DAT", 3000); });
  FailEachStep([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); }, [] { ResortEntryFile("2026PWL.DAT", 3); });
}

TEST_F(SafetyTest, SortingCategories) {
  FailEachStep(
      [] {
        // SortCategories takes its file from the program-wide names, so these are set before it
        // runs.
        MakeYearFileNames("2026");
        std::vector<CategoryRecord> records;
        // The codes run from ZX down to AX over and over, so the sort has work to do.
        for (int i = 0; i < 5000; ++i) records.push_back({std::string(1, static_cast<char>('Z' - i % 26)) + "X", "n"});
        WriteCategories("2026CATS.DAT", records);
      },
      [] { SortCategories(); });
}

TEST_F(SafetyTest, WritingTheSettings) {
  // The old content differs from the defaults, so a half-done save could not pass for either
  // state.
  FailEachStep([] { WriteFileBytes("PERSONAL.DAT", std::string(640, 'x')); },
                 [] {
                   PersonalSettings s = DefaultSettings();
                   SaveSettings(s);
                 });
}

TEST_F(SafetyTest, AReplacedFileKeepsItsPermissions) {
  WriteEntries("2026PWL.DAT", ManyEntries(10));
  // A replacement is a new file, which would otherwise get the mode of its creation.
  std::filesystem::permissions("2026PWL.DAT", std::filesystem::perms(0640));
  InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
  EXPECT_EQ(std::filesystem::status("2026PWL.DAT").permissions(), std::filesystem::perms(0640));
}

TEST_F(SafetyTest, AReplacedLinkedFileIsChangedWhereTheLinkPoints) {
  namespace fs = std::filesystem;
  fs::create_directory("real");
  fs::create_directory("year");
  for (const char* link : {"2026PWL.DAT", "year/2026PWL.DAT"}) {  // the link in the folder, or named with a folder
    WriteEntries("real/2026PWL.DAT", ManyEntries(10));
    fs::remove(link);
    fs::create_symlink(fs::absolute("real/2026PWL.DAT"), link);
    InsertEntry(link, Entry("12-22-26", "AB", 1, "new"));
    EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(CountEntries("real/2026PWL.DAT"), 11) << link;
    for (const char* folder : {".", "real", "year"})  // the scratch copy went where the file is, and is gone
      for (const auto& entry : fs::directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
  }
}

// The scratch name is already taken by a link. The byte written must land in a new plain file
// under that name, not in the link's target.
TEST_F(SafetyTest, AScratchFileNeverFollowsAPlantedLink) {
  std::filesystem::create_directory("outside");
  WriteFileBytes("outside/target", "keep");
  std::filesystem::create_symlink("outside/target", "tempcont.$$$");
  int fd = CreateScratchFile("tempcont.$$$");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "x", 1), 1);
  close(fd);
  EXPECT_EQ(ReadFileBytes("outside/target"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink("tempcont.$$$"));
}

// A link put at the scratch file's name between its removal and its making
// (by another program of the user, or in a folder others may write) is
// refused, not written through.
TEST_F(SafetyTest, ALinkPutAtTheScratchNameAsItIsMadeIsRefused) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
    EmptyFolder();
    std::filesystem::create_directory("outside");
    WriteFileBytes("outside/target", "keep");
    WriteEntries("2026PWL.DAT", ManyEntries(10));
    WriteFileBytes("2026PWL.$$$", "left by a crash");
    const std::string entries = ReadFileBytes("2026PWL.DAT");
    TraceFileCalls([&](const FileCall& call) {
      if (call.kind != FileCall::kUnlink || call.name != "2026PWL.$$$") return;
      if (hard)
        std::filesystem::create_hard_link("outside/target", "2026PWL.$$$");
      else
        std::filesystem::create_symlink("outside/target", "2026PWL.$$$");
    });
    try {
      InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
      ADD_FAILURE() << "the change went through the link";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), EEXIST);
      EXPECT_EQ(e.fileName(), "2026PWL.DAT");
    }
    TraceFileCalls(nullptr);
    EXPECT_EQ(ReadFileBytes("outside/target"), "keep");
    EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  }
}

TEST_F(SafetyTest, WithStandardInputClosedAFileOnDescriptorZeroIsLikeAnyOther) {
  // the companion may be started so, from a script: the first file opened then gets descriptor 0
  WriteEntries("2026PWL.DAT", ManyEntries(3));
  struct ClosedInput {
    int kept = dup(STDIN_FILENO);
    ClosedInput() { close(STDIN_FILENO); }
    ~ClosedInput() {
      dup2(kept, STDIN_FILENO);
      close(kept);
    }
  };
  int64_t listed = 0;
  {
    const ClosedInput closed;
    ASSERT_GE(closed.kept, 0);
    EnsureFile("2026PWL.DAT");  // opened as 0 and closed again
    ScratchRecordWriter list("tempcont.$$$", kEntrySize);  // created as 0
    list.WriteText("one record");
    list.Close();
    listed = CountEntries("tempcont.$$$");
  }
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(CountEntries("2026PWL.DAT"), 3);
}

TEST_F(SafetyTest, AFolderThatCannotBeFlushedCountsAsFlushedAndOtherFailuresDoNot) {
  // the file systems of /proc and /sys keep nothing to flush: fsync says EINVAL
  EXPECT_EQ(SyncFolder("/proc"), 0);
  EXPECT_EQ(SyncFolder("no such folder"), -1);
  EXPECT_EQ(errno, ENOENT);
}
