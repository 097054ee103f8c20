/*
 * Runs the backup screen on a small folder of files, with folders under mnt standing in for
 * drives, and checks the rows shown, the pauses and the bytes that arrive. SetUp lays out names in
 * mixed case beside files that must be left behind; each test then queues keys, lets the screen
 * run until it returns or wants another key, and reads the rows back. The last test checks by
 * itself how a drive letter becomes a folder.
 */
#include "utility_screens/backup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "store/fileio.h"
#include "support/harness.h"

namespace fs = std::filesystem;

class BackupTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    root = folder + "/mnt";
    // Only drive Q exists at first; a test that needs another letter makes its folder, and Z stays
    // missing.
    fs::create_directories(root + "/q");
    WriteFileBytes("2026PWL.DAT", "entries");
    WriteFileBytes("personal.dat", "settings");
    WriteFileBytes("x.Dat", "mixed case");
    WriteFileBytes("Bills.MCR", "macro");
    WriteFileBytes("notes.txt", "not copied");
    WriteFileBytes("2026PWL.$$$", "scratch");
    fs::create_directory("folder.dat");  // a directory is no file to copy
  }
  // Afterwards `waiting` is true if the screen still wanted a key when the queue ran out, and
  // false if it returned. The `::` is needed to reach the function under test, since this method
  // hides its name.
  void Backup(const std::string& keys) {
    console->AddKeys(keys);
    RunUntilWaiting([&] { ::Backup(root); });
  }
  // Rows from `first` on, trimmed, up to the first empty one.
  std::vector<std::string> Lines(int first) const {
    std::vector<std::string> lines;
    // The loop condition ensures that the row holds something other than blanks, so
    // find_last_not_of has a position to cut at.
    for (int r = first; r <= 25 && !Trim(Row(r)).empty(); ++r) lines.push_back(Row(r).substr(0, Row(r).find_last_not_of(' ') + 1));
    return lines;
  }
  std::string root;
};

TEST_F(BackupTest, DataFilesThenMacroFilesAreCopied) {
  // An older copy under the same name shows that the backup replaces what it finds.
  WriteFileBytes(root + "/q/2026PWL.DAT", "an older copy");
  Backup("1 <F2><ENTER>Q");  // keys that are not letters are ignored
  EXPECT_FALSE(waiting);
  EXPECT_EQ(Row(9).substr(0, 42), "target drive? (A, B, etc.) (ESC to abort) ");
  EXPECT_EQ(Lines(11), (std::vector<std::string>{"working...", "2026PWL.DAT", "personal.dat", "x.Dat",
                                                 "        3 file(s) copied", "Bills.MCR", "        1 file(s) copied",
                                                 "Done!"}));
  EXPECT_EQ(console->pauses, std::vector<int>{2});
  for (const char* name : {"2026PWL.DAT", "personal.dat", "x.Dat", "Bills.MCR"})
    EXPECT_EQ(ReadFileBytes(root + "/q/" + name), ReadFileBytes(name)) << name;
  // The count catches extra files, which the comparison by name above would miss.
  std::vector<std::string> inTarget;
  for (auto& e : fs::directory_iterator(root + "/q")) inTarget.push_back(e.path().filename().string());
  EXPECT_EQ(inTarget.size(), 4u);  // no text file, no scratch file, no folder
  fs::create_directory(root + "/a");  // the first letter is a drive too
  Backup("a");
  EXPECT_EQ(ReadFileBytes(root + "/a/Bills.MCR"), "macro");
}

TEST_F(BackupTest, TheTextsBeforeTheDriveLetter) {
  Backup("");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(Lines(2), (std::vector<std::string>{"this will copy all .DAT and .MCR files to the target drive for backup"}));
  EXPECT_EQ(Lines(4), (std::vector<std::string>{"any existing backup .DAT and .MCR files on the target drive will be",
                                                "over-written without warning"}));
  EXPECT_EQ(Lines(7), (std::vector<std::string>{"insert a floppy disk in the target drive, and press the drive letter..."}));
  EXPECT_TRUE(Trim(Row(1)).empty());
}

TEST_F(BackupTest, EscCopiesNothing) {
  Backup("<ESC>");
  EXPECT_FALSE(waiting);
  EXPECT_TRUE(Trim(Row(11)).empty());  // no "working...", no "Done!"
  EXPECT_TRUE(fs::is_empty(root + "/q"));
  EXPECT_TRUE(console->pauses.empty());
}

TEST_F(BackupTest, AMissingDriveGivesItsOwnErrorForEachCopy) {
  Backup("z");
  // The message shows the letter as a capital but the folder in small letters. It comes twice,
  // once for the .DAT files and once for the .MCR files.
  const std::string error = "Invalid drive - Z: (" + root + "/z)";
  EXPECT_EQ(Lines(11), (std::vector<std::string>{"working...", error, error, "Done!"}));
}

TEST_F(BackupTest, AFailedCopyLeavesTheOlderCopyWhole) {
  WriteFileBytes(root + "/q/2026PWL.DAT", "an older copy");
  fs::remove("Bills.MCR");
  // Set only after the files are written, so that the failing step falls inside the backup.
  FailStepAt(1, ENOSPC);
  Backup("q");
  FailStepAt(0, 0);
  // The full disk ends the .DAT group at its first file, with no line for personal.dat or x.Dat,
  // yet the .MCR group still runs and reports its own result.
  EXPECT_EQ(Lines(11), (std::vector<std::string>{"working...", "Disk full - 2026PWL.DAT", "        0 file(s) copied",
                                                 "File not found - *.MCR", "        0 file(s) copied", "Done!"}));
  EXPECT_EQ(ReadFileBytes(root + "/q/2026PWL.DAT"), "an older copy");
  // The unfinished scratch file must not be left beside the older copy.
  EXPECT_FALSE(fs::exists(root + "/q/2026PWL.$$$"));
}

TEST(DriveFolder, IsTheLetterInSmallCapitals) {
  EXPECT_EQ(DriveFolder('B', "/mnt"), "/mnt/b");
  EXPECT_EQ(DriveFolder('b', "/mnt"), "/mnt/b");
}
