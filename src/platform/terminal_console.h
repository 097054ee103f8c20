// The console on a real terminal: raw keyboard, the cell buffer drawn with
// only its changed cells, colours as the terminal can show them, characters
// in the locale's character set. Ctrl-Z and SIGTSTP give the terminal back
// and stop the program; going on, it takes the terminal again and draws the
// whole screen anew.
#pragma once
#include <termios.h>

#include <chrono>
#include <string>

#include "platform/charset.h"
#include "platform/console.h"

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on standard input and output (raw mode, the
  // alternate screen); the destructor gives it back, and so does an error
  // that nothing handles (std::terminate), which then ends the program with
  // the error on standard error and exit status 1. SIGTERM, SIGHUP and
  // SIGINT give it back too and remove the scratch files (src/platform/cleanup.h).
  TerminalConsole();
  ~TerminalConsole() override;
  // Gives the terminal back as it was; safe to call more than once.
  void Restore();

  void Flush() override;
  void Tick() override;
  bool FrameDue() override;
  bool KeyPressed() override;
  Key ReadKey() override;
  void Beep() override;
  void Pause(int seconds) override;
  std::string SystemDate() override;
  int RunCommand(const std::string& commandLine) override;
  std::unique_ptr<PrinterPort> OpenPrinter(int port) override;

  // Bytes written to the terminal so far (for the benchmark of what a screen costs).
  size_t bytesWritten() const { return bytesWritten_; }

 private:
  using Clock = std::chrono::steady_clock;

  void Enter();
  void Leave();
  void Send(const std::string& bytes);
  void CheckSize();
  void Render(std::string& out);
  // Reads what the terminal has sent, waiting at most `timeoutMs` (-1: until
  // something arrives); returns false when nothing came.
  bool Fill(int timeoutMs);
  int EscapeWaitLeftMs() const;

  TerminalCharset charset_;
  struct termios saved_ {};
  bool haveSaved_ = false;
  bool active_ = false;
  int colorMode_ = 16;  // 0 (none), 8, 16 or 24 (bits): see ColorModeFor
  int shownUsualBackground_ = -1;  // without colours, the background shown as not reversed
  int termRows_ = 25, termColumns_ = 80;
  bool tooSmall_ = false;
  bool shownValid_ = false;
  Cell shown_[kRows][kColumns];
  bool shownCursorVisible_ = false;
  bool shownInsertShape_ = false;
  KeyBuffer input_;
  Clock::time_point pendingSince_;  // when the bytes of the key still arriving began
  Clock::time_point lastFlush_;
  Clock::time_point lastPoll_;
  int asksToClock_ = 0;  // KeyPressed's asks until it reads the clock again
  size_t bytesWritten_ = 0;
};

// Whether the terminal TERM names can put its cursor anywhere (not "dumb").
bool TerminalMovesCursor();
// Whether standard output is a terminal the program can run on.
bool StdoutIsTerminal();
// Whether standard input is a terminal the keys can come from.
bool StdinIsTerminal();
