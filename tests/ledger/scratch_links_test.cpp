// Scratch files in a shared scratch path (a folder such as /tmp/) never follow
// a symbolic link planted at their names: nothing outside is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/errors.h"
#include "store/settings.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

const char* kScratchNames[] = {"tempcont.$$$", "temptext.$$$", "tempcats.$$$", "temp.$$$"};

// A year, a shared scratch folder with a link at every scratch name, each
// pointing at a file of its own in a folder outside. The scratch path is
// relative: its field holds 30 characters, fewer than a test folder's path
// may have.
void PlantLinks(const std::string& shared, const std::string& outside) {
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  s.scratchPath = Fit(shared + "/", 30);
  SaveSettings(s);
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", -10000, "one"), Entry("11-01-26", "AB", 20000, "two")});
  WriteFileBytes("pwl.man", "Manual\r\nline\r\n");
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  fs::create_directories(outside);
  for (const char* name : kScratchNames) {
    WriteFileBytes(outside + "/" + name, "untouched");
    fs::create_symlink(outside + "/" + name, shared + "/" + name);
  }
}

void ExpectOutsideUntouched(const std::string& outside) {
  for (const char* name : kScratchNames) EXPECT_EQ(ReadFileBytes(outside + "/" + name), "untouched") << name;
}

// The screens that use the scratch path: a category's list, the manual in the
// file browser, a report of picked categories on the screen.
const char* kVisit = "<RIGHT><ENTER><ESC><F1>m<ESC><ESC><F4>s<ENTER>n1<ENTER>12<ENTER>f<DOWN><DOWN><DOWN><ENTER>n<ESC>";

}  // namespace

class ScratchLinkTest : public ScreenTest {};

TEST_F(ScratchLinkTest, ALinkAtAScratchNameIsReplacedNotFollowed) {
  PlantLinks("shared", folder + "/outside");
  console->AddKeys(kVisit);
  RunProgram();
  EXPECT_TRUE(waiting);
  ExpectOutsideUntouched(folder + "/outside");
  for (const char* name : kScratchNames)  // every name was used, its link removed first
    EXPECT_FALSE(fs::is_symlink("shared/" + std::string(name))) << name;
}

TEST_F(ScratchLinkTest, ALinkThatCannotBeRemovedStopsTheScreenInstead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant links that belong to another user";
  // Planted by root in a sticky folder, the links cannot be removed by the
  // user the program runs as; the program then refuses the name.
  PlantLinks("shared", folder + "/outside");
  fs::permissions(folder, fs::perms::all);
  for (const char* name : {"2026CATS.DAT", "2026PWL.DAT", "PERSONAL.DAT", "pwl.man"})
    fs::permissions(name, fs::perms::all);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    console->AddKeys(kVisit);
    try {
      RunProgram();
    } catch (const FileError& e) {
      _exit(std::string(e.what()).find("Permission denied") != std::string::npos ? 2 : 4);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);  // ended with "Permission denied" at the first scratch file
  ExpectOutsideUntouched(folder + "/outside");
}
