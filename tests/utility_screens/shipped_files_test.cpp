// The files in share/ that the program shows and plays, and how a ledger
// folder without them finds those installed with the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "globals/globals.h"
#include "macros/macros.h"
#include "store/entries.h"
#include "store/settings.h"
#include "support/harness.h"
#include "utility_screens/help.h"

namespace {

const std::string kShare = std::string(PW_CASES_DIR) + "/../../share/";

// A name that can't be opened gives an empty vector, not an error, so callers check the size
// before they index. getline drops only the newline.
std::vector<std::string> FileLines(const std::string& name) {
  std::ifstream in(kShare + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(ShippedFiles, TextsFitTheBrowserAndBeginWithTheirHeading) {
  for (const char* name : {"pwl.man", "aboutpwl.txt", "template.mcr", "standard.mcr"}) {
    std::vector<std::string> lines = FileLines(name);
    // ASSERT leaves the whole test at once, so the [0] lookups after the loop are never reached
    // with an empty vector.
    ASSERT_GT(lines.size(), 5u) << name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 78u) << name << " line " << i + 1;
      EXPECT_EQ(lines[i].find_first_of("\t\r"), std::string::npos) << name << " line " << i + 1;
    }
  }
  // rfind with position 0 can match only at the start, which makes this a prefix test: more text
  // may follow the heading in the manual, while the about file's first line must match in full.
  EXPECT_EQ(FileLines("pwl.man")[0].rfind("Purseworth 1.2(E)", 0), 0u);
  EXPECT_EQ(FileLines("aboutpwl.txt")[0], "About Purseworth 1.2(E)");
}

class ShippedMacroTest : public ScreenTest {
 protected:
  // The year set here has to agree with the 2026PWL.DAT that Play reads back.
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    MakeYearFileNames("2026");
  }
  std::vector<LedgerEntry> Play(const std::string& name) {
    // copy_file throws if the target exists, so a test can play each name only once in its folder.
    std::filesystem::copy_file(kShare + name, name);
    // Keys are queued first, as the test can't add any while PlayMacro is running.
    console->AddKeys("<ENTER>y");
    PlayMacro(name);
    return ReadAllEntries("2026PWL.DAT");
  }
};

TEST_F(ShippedMacroTest, TheExampleIsSixMonthlyEntries) {
  std::vector<LedgerEntry> entries = Play("standard.mcr");
  ASSERT_EQ(entries.size(), 6u);
  Money total = 0;
  std::string codes;
  for (const LedgerEntry& e : entries) {
    total += e.amount;
    // Joining the codes checks their order as well as their values; each adds a blank, hence the
    // one at the end of the expected text.
    codes += e.code + " ";
  }
  EXPECT_EQ(codes, "UT UT SA RE PH IN ");
  EXPECT_EQ(total, MoneyFromText("1376.40"));
  // Index 3 is the fourth entry, the one with code RE.
  EXPECT_EQ(entries[3].note, Fit("rent for the flat", 40));
}

TEST_F(ShippedMacroTest, TheTemplateHoldsOnlyComments) { EXPECT_TRUE(Play("template.mcr").empty()); }

class InstalledFilesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    std::filesystem::create_directory("installed");
    // This must name the same directory as the relative paths around it, so the working directory
    // has to be the test's folder.
    pw.shippedFolder = folder + "/installed";
    WriteFileBytes("installed/pwl.man", "Installed manual\r\nbody\r\n");
    WriteFileBytes("installed/aboutpwl.txt", "Installed about\r\nbody\r\n");
    WriteFileBytes("installed/template.mcr", "' the installed template\r\n");
  }
};

TEST_F(InstalledFilesTest, TheHelpScreenShowsTheFoldersOwnElseTheInstalledFile) {
  struct {
    const char* key;
    const char* name;
    const char* own;  // the ledger folder's own file, nullptr: none
    const char* heading;
  } cases[] = {
      {"m", "pwl.man", nullptr, "Installed manual"},
      {"m", "pwl.man", "Own manual\r\n", "Own manual"},
      {"a", "aboutpwl.txt", nullptr, "Installed about"},
      {"a", "aboutpwl.txt", "Own about\r\n", "Own about"},
      {"m", "PWL.MAN", "Own manual of a DOS disk\r\n", "Own manual of a DOS disk"},  // in any letter case
      {"a", "AboutPwl.Txt", "Own about of a DOS disk\r\n", "Own about of a DOS disk"},
  };
  for (auto c : cases) {
    // Clears what the previous case wrote, or its own file would hide the installed one; remove
    // just returns false for a name that isn't there.
    for (const char* name : {"pwl.man", "aboutpwl.txt", "PWL.MAN", "AboutPwl.Txt"}) std::filesystem::remove(name);
    if (c.own) WriteFileBytes(c.name, c.own);
    console->AddKeys(c.key);
    RunUntilWaiting(HelpScreen);
    // Only as many characters as the heading has are compared, so whatever follows it in the row
    // doesn't matter.
    EXPECT_EQ(Row(1).substr(0, std::string(c.heading).size()), c.heading) << c.name;
  }
}

TEST_F(InstalledFilesTest, MakeNewMacroCopiesTheInstalledTemplateIntoAFolderThatHasNone) {
  pw.editorGiven = true;
  pw.editorCommand = "myeditor";
  // The empty name is the case where the folder has no template.
  for (const std::string name : {"", "template.mcr", "TEMPLATE.MCR"}) {  // the folder's own, in any letter case
    std::filesystem::remove("template.mcr");
    std::filesystem::remove("TEMPLATE.MCR");
    if (!name.empty()) WriteFileBytes(name, "' my own template\r\n");
    // Without this, commands from earlier passes would remain and the comparison with a single
    // command would fail.
    console->commands.clear();
    console->AddKeys("<DOWN><DOWN><ENTER>");
    RunUntilWaiting(MacroMenu);
    const std::string opened = name.empty() ? "template.mcr" : name;
    EXPECT_EQ(console->commands, std::vector<std::string>{"myeditor '" + opened + "'"});
    EXPECT_EQ(ReadFileBytes(opened), name.empty() ? ReadFileBytes("installed/template.mcr") : "' my own template\r\n");
    // For TEMPLATE.MCR the lower-case name must not exist, which can hold only where file names
    // are case-sensitive; in the other two cases it must, as the copy or as the folder's own.
    EXPECT_EQ(std::filesystem::exists("template.mcr"), name != "TEMPLATE.MCR") << "no copy beside the own one";
  }
}
