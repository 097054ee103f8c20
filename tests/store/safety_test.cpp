// Every change of a data file survives a failed write at any point: each file
// is byte for byte as before or as after, and no scratch file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

#include "platform/errors.h"
#include "store/categories.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/ordering.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (auto& entry : std::filesystem::directory_iterator("."))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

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

class SafetyTest : public ScreenTest {
 protected:
  // Runs `operation` on the files `setup` makes, failing its first write, then
  // its second, and so on until it succeeds without a failure.
  void FailEveryWrite(const std::function<void()>& setup, const std::function<void()>& operation) {
    setup();
    std::map<std::string, std::string> before = Snapshot();
    FailWriteAt(0, 0);
    operation();
    int writes = WritesCounted();
    std::map<std::string, std::string> after = Snapshot();
    ASSERT_GT(writes, 0);
    ASSERT_NE(before, after);
    for (int k = 1; k <= writes; ++k) {
      for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry);
      setup();
      FailWriteAt(k, ENOSPC);
      try {
        operation();
        ADD_FAILURE() << "write " << k << " of " << writes << " did not fail";
      } catch (const FileError& e) {
        EXPECT_EQ(e.Description(), "Disk full");
      }
      FailWriteAt(0, 0);
      std::map<std::string, std::string> now = Snapshot();
      EXPECT_TRUE(now == before || now == after) << "write " << k << " of " << writes;
    }
  }
};

TEST_F(SafetyTest, InsertingAnEntry) {
  FailEveryWrite([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); },
                 [] { InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new")); });
}

TEST_F(SafetyTest, ReSortingAllPassesAndSomePasses) {
  FailEveryWrite([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); }, [] { ResortEntryFile("2026PWL.DAT", 3000); });
  FailEveryWrite([] { WriteEntries("2026PWL.DAT", ManyEntries(3000)); }, [] { ResortEntryFile("2026PWL.DAT", 3); });
}

TEST_F(SafetyTest, SortingCategories) {
  FailEveryWrite(
      [] {
        MakeYearFileNames("2026");
        std::vector<CategoryRecord> records;
        for (int i = 0; i < 5000; ++i) records.push_back({std::string(1, static_cast<char>('Z' - i % 26)) + "X", "n"});
        WriteCategories("2026CATS.DAT", records);
      },
      [] { SortCategories(); });
}

TEST_F(SafetyTest, WritingTheSettings) {
  FailEveryWrite([] { WriteFileBytes("PERSONAL.DAT", std::string(640, 'x')); },
                 [] {
                   PersonalSettings s = DefaultSettings();
                   SaveSettings(s);
                 });
}

TEST_F(SafetyTest, AReplacedFileKeepsItsPermissions) {
  WriteEntries("2026PWL.DAT", ManyEntries(10));
  std::filesystem::permissions("2026PWL.DAT", std::filesystem::perms(0640));
  InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
  EXPECT_EQ(std::filesystem::status("2026PWL.DAT").permissions(), std::filesystem::perms(0640));
}

TEST_F(SafetyTest, AReplacedLinkedFileIsChangedWhereTheLinkPoints) {
  std::filesystem::create_directory("real");
  WriteEntries("real/2026PWL.DAT", ManyEntries(10));
  std::filesystem::create_symlink("real/2026PWL.DAT", "2026PWL.DAT");
  InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink("2026PWL.DAT"));
  EXPECT_EQ(CountEntries("real/2026PWL.DAT"), 11);
}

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
