// When the file system says no: files that are not regular files are refused
// without waiting on them, and are never replaced by a regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "globals/globals.h"
#include "macros/macros.h"
#include "platform/errors.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/settings.h"
#include "support/harness.h"
#include "utility_screens/file_browser.h"

namespace fs = std::filesystem;

class RefusalTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    MakeYearFileNames("2026");
  }
};

TEST_F(RefusalTest, ALinkToADeviceAFifoOrAFolderIsRefusedWithoutWaiting) {
  // a reader that waited on the FIFO would end the test here instead of hanging it
  alarm(30);
  struct {
    const char* kind;
    int error;
    const char* description;
  } cases[] = {
      {"device", ENODEV, "Device unavailable"},
      {"fifo", ENODEV, "Device unavailable"},
      {"folder", EISDIR, "Permission denied"},
  };
  fs::create_directory("things");
  ASSERT_EQ(mkfifo("things/fifo", 0666), 0);
  fs::create_directory("things/folder");
  const bool root = geteuid() == 0;  // a device node can only be made by root: a copy of /dev/null
  if (root) {
    ASSERT_EQ(mknod("things/device", S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  for (auto c : cases) {
    if (!root && std::string(c.kind) == "device") continue;
    const std::string target = std::string("things/") + c.kind;
    for (const char* name : {"2026PWL.DAT", "view.txt", "standard.mcr"}) {
      fs::remove(name);
      fs::create_symlink(target, name);
    }
    // the data file: refused when read and when replaced, naming it
    try {
      CountEntries("2026PWL.DAT");
      ADD_FAILURE() << c.kind << ": read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), c.error) << c.kind;
      EXPECT_EQ(e.fileName(), "2026PWL.DAT") << c.kind;
    }
    try {
      ReplaceFile("2026PWL.DAT", "2026PWL.$$$", [](FileWriter& w) { w.Write("x", 1); });
      ADD_FAILURE() << c.kind << ": replaced";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), c.error) << c.kind;
      EXPECT_EQ(e.fileName(), "2026PWL.DAT") << c.kind;
    }
    EXPECT_TRUE(fs::is_symlink("2026PWL.DAT")) << c.kind;
    EXPECT_EQ(fs::status(target).type(), std::string(c.kind) == "device" ? fs::file_type::character
                                         : std::string(c.kind) == "fifo" ? fs::file_type::fifo
                                                                         : fs::file_type::directory)
        << c.kind;
    EXPECT_FALSE(fs::exists("2026PWL.$$$") || fs::exists("things/2026PWL.$$$")) << c.kind;
    // the viewed file: the browser's error line
    console->pauseScreens.clear();
    BrowseFile("view.txt", 22);
    const std::string line = std::string(c.description) + ": view.txt";
    EXPECT_EQ(Cols(12, 20, 19 + static_cast<int>(line.size())), line) << c.kind;
    // the macro file: the menu's " File not found "
    console->pauseScreens.clear();
    console->AddKeys("<ENTER><ENTER>");
    RunUntilWaiting(MacroMenu);
    ASSERT_EQ(console->pauseScreens.size(), 1u) << c.kind;
    Screen() = console->pauseScreens[0];
    EXPECT_EQ(Cols(14, 19, 34), " File not found ") << c.kind;
  }
  alarm(0);
}

TEST_F(RefusalTest, NoDataFileOfTheFolderIsAnOutput) {
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", 1, "one")});
  WriteFileBytes("2026CATS.DAT", "");
  WriteFileBytes("2019cats.dat", "");
  WriteFileBytes("PERSONAL.DAT", std::string(640, ' '));
  fs::create_directory("elsewhere");
  fs::create_symlink("../2026PWL.DAT", "elsewhere/link");
  fs::create_hard_link("2026CATS.DAT", "elsewhere/hard");
  fs::create_symlink("2030PWL.DAT", "dangling");
  const std::string here = fs::current_path().filename().string();
  struct {
    std::string output;
    bool refused;
  } cases[] = {
      {"2026PWL.DAT", true},
      {"2026pwl.dat", true},           // not there: its name in any case
      {"2025PWL.DAT", true},           // another year's, not there yet
      {"2019CATS.DAT", true},          // another year's, there in other letters
      {"personal.dat", true},
      {"elsewhere/link", true},        // a link to one
      {"elsewhere/hard", true},        // the same file by another name
      {"dangling", true},              // a link that would create one
      {"../" + here + "/PERSONAL.DAT", true},  // the folder by another path
      {"elsewhere/2026PWL.DAT", false},  // a file of that name in another folder
      {"report.txt", false},
      {"2026PWL.TXT", false},
      {"PWL.DAT", false},
  };
  for (const auto& c : cases) {
    try {
      RefuseDataFileAsOutput(c.output);
      EXPECT_FALSE(c.refused) << c.output;
    } catch (const FileError& e) {
      EXPECT_TRUE(c.refused) << c.output;
      EXPECT_EQ(std::string(e.what()), "Permission denied: " + c.output);
    }
  }
}
