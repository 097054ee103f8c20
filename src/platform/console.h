// The platform the program runs on: an 80 x 25 colour text screen held as a
// buffer of cells, the keyboard, the clock, the bell, child processes and the
// printer ports. Two backends implement it: a real terminal and a headless one
// for tests. Everything above this layer draws into the cell buffer and asks
// the console for keys.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/keys.h"

constexpr int kRows = 25;
constexpr int kColumns = 80;

// A character of code page 437 and its colour attribute (background * 16 + foreground).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenBuffer {
  Cell cells[kRows][kColumns];
  int cursorRow = 1, cursorColumn = 1;  // where text is written next (1-based)
  bool cursorVisible = false;
  bool cursorInsertShape = false;  // the taller cursor of insert mode
  int fg = 7, bg = 0;              // the current colours
};

// Output to one printer port, opened for one job.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends bytes; throws FileError when the port fails.
  virtual void Write(std::string_view bytes) = 0;
  // Ends the job; throws FileError when the port fails.
  virtual void Close() = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Shows the cell buffer now.
  virtual void Flush() = 0;
  // Called during long work: shows the buffer when the last flush is older than a frame.
  virtual void Tick() = 0;
  // Whether Tick would show the buffer now (so long work can bring a progress line up to date first).
  virtual bool FrameDue() = 0;

  // Whether a key is waiting (never waits).
  virtual bool KeyPressed() = 0;
  // Waits for the next key; the buffer is shown first.
  virtual Key ReadKey() = 0;

  virtual void Beep() = 0;
  // Waits whole seconds; a key press ends the wait early and stays to be read.
  virtual void Pause(int seconds) = 0;

  // The system date as "MM-DD-YYYY", in local time.
  virtual std::string SystemDate() = 0;

  // Runs a command line through the shell with the terminal handed to it, and
  // waits for it; returns its exit status.
  virtual int RunCommand(const std::string& commandLine) = 0;

  // Opens printer port 1 to 3 (LPT1 to LPT3); throws FileError when it cannot be opened.
  virtual std::unique_ptr<PrinterPort> OpenPrinter(int port) = 0;
};

// The console and screen the program uses; the backend installs itself.
Console& TheConsole();
void InstallConsole(Console* console);
ScreenBuffer& Screen();

// Drawing into the cell buffer, in the manner of the DOS text screen: text is
// written at a position in the current colours, never past column 80.
void SetColors(int fg, int bg);
void SetForeground(int fg);
void SetBackground(int bg);
int CurrentForeground();
int CurrentBackground();
void GotoRowColumn(int row, int column);
// Writes code page 437 text at the cursor, which moves behind it.
void Write(std::string_view text);
void WriteAt(int row, int column, std::string_view text);
void PutCharAt(int row, int column, uint8_t ch);
// Fills the whole screen with blanks in the current colours.
void ClearScreen();
void ShowCursor(bool visible);
void SetCursorInsertShape(bool insert);
// Writes a line of text as a teletype would: at the cursor, then to the start
// of the next row, scrolling the screen up a row below row 25.
void WriteLine(std::string_view text);

// Colour of a slot value as the screen shows it (out-of-range values wrap).
inline int ForegroundColor(int value) { return ((value % 16) + 16) % 16; }
inline int BackgroundColor(int value) { return ((value % 8) + 8) % 8; }
