/*
 * Creates a ledger folder with the init command, tries a second init on it, then plays the
 * standard macro there and looks up the category of every entry it posted.
 */
#include "companion/init.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "companion/tool.h"
#include "globals/globals.h"
#include "macros/macros.h"
#include "store/categories.h"
#include "support/tool_fixture.h"

namespace fs = std::filesystem;

TEST_F(ToolTest, InitMakesALedgerFolderWhoseCategoriesTakeStandardMcr) {
  pw.shippedFolder = std::string(PW_CASES_DIR) + "/../../share";
  fs::create_directory("mine");
  // The folder has this file before init runs, so the loop below leaves it out of the comparison
  // with the shipped copies.
  WriteFileBytes("mine/pwl.man", "my own manual\r\n");
  ASSERT_EQ(Tool({"init", "mine"}), kToolOk) << err;
  EXPECT_EQ(out.substr(0, out.find('\n')), "2026CATS.DAT: 15 categories");
  EXPECT_EQ(ReadFileBytes("mine/pwl.man"), "my own manual\r\n") << "a file the folder has is kept";
  for (const std::string& name : kStarterFiles) {
    if (name == "pwl.man") continue;
    EXPECT_EQ(ReadFileBytes("mine/" + name), ReadFileBytes(pw.shippedFolder + "/" + name)) << name;
  }
  const std::string categories = ReadFileBytes("mine/2026CATS.DAT");
  // The second run has to fail without touching the categories, which is why their bytes are read
  // beforehand.
  EXPECT_EQ(Tool({"init", "mine"}), kToolDataError);
  EXPECT_NE(err.find("2026CATS.DAT is here already"), std::string::npos) << err;
  EXPECT_EQ(ReadFileBytes("mine/2026CATS.DAT"), categories);

  // standard.mcr played in the new folder: every entry it posts has its category
  fs::current_path("mine");
  MakeYearFileNames("2026");
  console->AddKeys("<ENTER><ENTER><ENTER>y");
  RunUntilWaiting(MacroMenu);
  const std::vector<LedgerEntry> posted = ReadAllEntries("2026PWL.DAT");
  EXPECT_EQ(posted.size(), 6u);
  for (const LedgerEntry& entry : posted) {
    // The placeholder stays in place if the lookup writes no name, which marks a code without a
    // category.
    std::string name = "none";
    CategoryName(entry.code, name);
    EXPECT_NE(name, "none") << entry.code;
  }
  fs::current_path("..");
}
