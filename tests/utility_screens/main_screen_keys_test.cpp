// F1, F3, F7, F10 and the space bar on the main screen: each opens its screen,
// and leaving it brings the main screen back on its first page.
#include <gtest/gtest.h>

#include "support/harness.h"

TEST_F(ScreenTest, TheToolKeysOfTheMainScreen) {
  std::vector<LedgerEntry> entries;
  for (int i = 1; i <= 30; ++i) entries.push_back(Entry("12-01-26", "AB", 10000, "entry " + std::to_string(i)));
  WriteEntries("2026PWL.DAT", entries);
  struct {
    const char* key;
    int row, column;
    const char* shows;  // what the screen shows at row, column
    const char* leave;
  } cases[] = {
      {"<F1>", 3, 6, " Navigation ", "<ESC>"},
      {"<F3>", 7, 9, " Purseworth Macro Menu ", "<ESC>"},
      {"<F7>", 9, 1, "target drive? (A, B, etc.) (ESC to abort) ", "<ESC>"},
      {"<F10>", 3, 10, "Current User name: ", "<ESC>"},
      {"<SPACE>", 2, 64, "  RevuRure  ", "<ENTER>"},
  };
  for (auto c : cases) {
    console->AddKeys(std::string("x<PGDN>") + c.key);  // x: past the reminders
    RunProgram();
    const std::string shows = c.shows;
    EXPECT_EQ(Cols(c.row, c.column, c.column + static_cast<int>(shows.size()) - 1), shows) << c.key;
    console->AddKeys(std::string("x<PGDN>") + c.key + c.leave);
    RunProgram();
    EXPECT_EQ(Cols(3, 3, 3), "\x10") << c.key;
    EXPECT_NE(Row(3).find("entry 1 "), std::string::npos) << c.key << ": " << Row(3);
  }
}
