// The files in share/ that the program shows and plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "macros/macros.h"
#include "store/entries.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

// PW_CASES_DIR must be defined as a string when this is compiled; share/ is found two levels above
// the folder it names.
const std::string kShare = std::string(PW_CASES_DIR) + "/../../share/";

// A file that cannot be opened gives no lines, which the test's size check turns into a failure.
// getline takes off only the line feed, so a carriage return stays in the line for the test to
// find.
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
    ASSERT_GT(lines.size(), 5u) << name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].size(), 78u) << name << " line " << i + 1;
      EXPECT_EQ(lines[i].find_first_of("\t\r"), std::string::npos) << name << " line " << i + 1;
    }
  }
  // Index 0 relies on the ASSERT_GT above, which ends the test for a file of five lines or fewer.
  EXPECT_EQ(FileLines("pwl.man")[0].rfind("Purseworth 1.2(E)", 0), 0u);
  EXPECT_EQ(FileLines("aboutpwl.txt")[0], "About Purseworth 1.2(E)");
}

class ShippedMacroTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    // This year must agree with the 2026PWL.DAT that Play reads back.
    MakeYearFileNames("2026");
  }
  // The keys are queued first because PlayMacro takes them while it runs. copy_file throws when
  // the target exists, so a macro can be played once per folder.
  std::vector<LedgerEntry> Play(const std::string& name) {
    std::filesystem::copy_file(kShare + name, name);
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
    codes += e.code + " ";
  }
  EXPECT_EQ(codes, "UT UT SA RE PH IN ");
  EXPECT_EQ(total, MoneyFromText("1376.40"));
  EXPECT_EQ(entries[3].note, Fit("rent for the flat", 40));
}

TEST_F(ShippedMacroTest, TheTemplateHoldsOnlyComments) { EXPECT_TRUE(Play("template.mcr").empty()); }
