/*
 * Holds the one screen buffer and the pointer to the installed console that the program shares.
 * Drawing changes only the cells, the cursor and the current colours; nothing here calls the
 * console, so a change becomes visible once a backend shows the buffer. A backend has to be
 * installed before TheConsole is called, but drawing works without one.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
Console* installed = nullptr;
ScreenBuffer screen;

uint8_t Attribute() {
  // Foreground 14 on background 1 gives 1 * 16 + 14 = 30, or 0x1E.
  return static_cast<uint8_t>(BackgroundColor(screen.bg) * 16 + ForegroundColor(screen.fg));
}

// Moves every row up by one, leaving the cursor on a blank last row.
void ScrollUp() {
  std::memmove(&screen.cells[0], &screen.cells[1], sizeof(screen.cells[0]) * (kRows - 1));
  Cell blank{' ', Attribute()};
  for (auto& cell : screen.cells[kRows - 1]) cell = blank;
  screen.cursorRow = kRows;
}
}  // namespace

Console& TheConsole() {
  if (!installed) throw std::logic_error("no console installed");
  return *installed;
}

void InstallConsole(Console* console) { installed = console; }

ScreenBuffer& Screen() { return screen; }

void SetColors(int fg, int bg) {
  screen.fg = fg;
  screen.bg = bg;
}
void SetForeground(int fg) { screen.fg = fg; }
void SetBackground(int bg) { screen.bg = bg; }
int CurrentForeground() { return screen.fg; }
int CurrentBackground() { return screen.bg; }

void GotoRowColumn(int row, int column) {
  screen.cursorRow = row;
  screen.cursorColumn = column;
}

// Clips at the screen's edges yet counts the characters it drops: six characters from column 78
// fill columns 78 to 80 and leave the cursor at 84.
void Write(std::string_view text) {
  int row = screen.cursorRow;
  int column = screen.cursorColumn;
  uint8_t attr = Attribute();
  if (row >= 1 && row <= kRows) {
    for (char c : text) {
      if (column >= 1 && column <= kColumns) screen.cells[row - 1][column - 1] = Cell{static_cast<uint8_t>(c), attr};
      ++column;
    }
  } else {
    column += static_cast<int>(text.size());
  }
  screen.cursorColumn = column;
}

void WriteAt(int row, int column, std::string_view text) {
  GotoRowColumn(row, column);
  Write(text);
}

void PutCharAt(int row, int column, uint8_t ch) {
  WriteAt(row, column, std::string_view(reinterpret_cast<const char*>(&ch), 1));
}

void ClearScreen() {
  Cell blank{' ', Attribute()};
  for (auto& row : screen.cells)
    for (auto& cell : row) cell = blank;
  GotoRowColumn(1, 1);
}

void ShowCursor(bool visible) { screen.cursorVisible = visible; }
void SetCursorInsertShape(bool insert) { screen.cursorInsertShape = insert; }

// An empty text still takes one pass and moves down a row. From column 1 of row 25, 100 characters
// put 80 there, scroll, put 20 on the new last row and scroll again.
void WriteLine(std::string_view text) {
  // Text longer than the row goes on over the following rows, as on a teletype.
  do {
    if (screen.cursorRow > kRows) ScrollUp();
    if (screen.cursorColumn < 1 || screen.cursorColumn > kColumns) screen.cursorColumn = 1;
    size_t room = static_cast<size_t>(kColumns - screen.cursorColumn + 1);
    std::string_view part = text.substr(0, std::min(room, text.size()));
    Write(part);
    text.remove_prefix(part.size());
    ++screen.cursorRow;
    screen.cursorColumn = 1;
  } while (!text.empty());
  if (screen.cursorRow > kRows) ScrollUp();
}
