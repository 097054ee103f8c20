// The console of tests: keys come from a script, time is virtual, and what the
// program sends to the bell, the shell and the printers is recorded.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

// Thrown when the program waits for a key and the script has none left: the
// test sees the screen as the user would at that moment, instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the program waits for a key and the key script is used up") {}
};

class HeadlessConsole : public Console {
 public:
  HeadlessConsole();
  ~HeadlessConsole() override;

  // Script
  void AddKeys(std::string_view script);  // the notation of ParseKeyScript
  void AddKey(Key key);
  // Bytes as a terminal sends them in one read, decoded as the terminal's
  // console decodes them; what they leave begun (a lone ESC) is waited out
  // when a key is read, nothing more having come within the wait.
  void AddBytes(std::string_view bytes);
  // The next `polls` looks for a waiting key find none, as if the next
  // scripted key were pressed only after that much long work.
  void AddPollGap(int polls);
  // Runs `action` when the program next reads or looks for a key, before the
  // keys added after it: what happens meanwhile (another program changes a
  // file), or a test's look at that moment.
  void AddAction(std::function<void()> action);
  size_t KeysLeft() const;
  // Called when the program waits for a key and the script is used up, just
  // before ScriptExhausted is thrown: a test's look at that moment.
  std::function<void()> onScriptEnd;

  std::string date = "01-01-2000";

  // What the program did
  int beeps = 0;
  int flushes = 0;
  std::vector<int> pauses;                 // seconds asked for, in order
  std::vector<ScreenBuffer> pauseScreens;  // the screen at each pause (tests put one back to read it)
  std::vector<std::string> commands;       // command lines run through the shell
  std::function<int(const std::string&)> onCommand;  // stands in for the command
  std::map<int, std::string> printed;      // port (1 to 3) -> bytes sent
  std::map<int, int> printerOpenError;     // port -> errno its opening fails with
  std::map<int, int> printerWriteError;    // port -> errno its first write fails with

  // Reading the screen
  static std::string RowText(int row);  // the 80 characters of a row, as UTF-8
  static Cell CellAt(int row, int column);
  static int Fg(int row, int column) { return CellAt(row, column).attr & 15; }
  static int Bg(int row, int column) { return CellAt(row, column).attr >> 4; }
  static std::string ScreenText();  // all 25 rows, one per line

  // Console
  void Flush() override;
  void Tick() override;
  bool FrameDue() override { return false; }
  bool KeyPressed() override;
  Key ReadKey() override;
  void Beep() override;
  void Pause(int seconds) override;
  std::string SystemDate() override;
  int RunCommand(const std::string& commandLine) override;
  std::unique_ptr<PrinterPort> OpenPrinter(int port) override;

 private:
  struct Event {
    Key key;
    int pollGap = 0;
    bool isBytes = false;
    std::string bytes;
    std::function<void()> action;
  };
  // Runs the actions at the front of the script.
  void RunActions();
  std::deque<Event> script_;
  KeyBuffer input_;  // the keys of bytes read so far
};
