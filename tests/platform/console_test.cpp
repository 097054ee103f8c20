// The screen buffer's teletype output: WriteLine's wrapping and scrolling.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RowOf(int row) {
  std::string text;
  for (const Cell& cell : Screen().cells[row - 1]) text += static_cast<char>(cell.ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(WriteLine, WrapsAtTheRowsEndAndScrollsOnceALineEndsOnTheLastRow) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcd";
  struct {
    int row, column;
    size_t length;  // of the line, the letters' first characters
    int scrolls, cursorRow;
    std::string rows[3];  // rows 23 to 25 afterwards
  } cases[] = {
      {23, 1, 3, 0, 24, {"abc", "", ""}},
      {24, 1, 3, 0, 25, {"", "abc", ""}},
      {25, 1, 3, 1, 25, {"", "abc", ""}},  // the row below a line on the last row is blank at once
      {25, 1, 0, 1, 25, {"", "", ""}},
      {25, 1, 80, 1, 25, {"", letters.substr(0, 80), ""}},
      {25, 1, 82, 2, 25, {letters.substr(0, 80), "cd", ""}},
      {24, 78, 5, 1, 25, {std::string(77, ' ') + "abc", "de", ""}},
  };
  const ScreenBuffer before = Screen();
  for (auto& c : cases) {
    SetColors(7, 0);
    ClearScreen();
    for (int r = 1; r <= 3; ++r) WriteAt(r, 1, "r0" + std::to_string(r));  // how far the screen scrolled
    GotoRowColumn(c.row, c.column);
    WriteLine(letters.substr(0, c.length));
    const std::string what = std::to_string(c.row) + "," + std::to_string(c.column) + ": " + std::to_string(c.length);
    EXPECT_EQ(RowOf(1), "r0" + std::to_string(1 + c.scrolls)) << what;
    for (int r = 23; r <= 25; ++r) EXPECT_EQ(RowOf(r), c.rows[r - 23]) << what << ", row " << r;
    EXPECT_EQ(Screen().cursorRow, c.cursorRow) << what;
    EXPECT_EQ(Screen().cursorColumn, 1) << what;
  }
  Screen() = before;
}
