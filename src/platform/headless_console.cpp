/*
 * Plays a script of keys, terminal bytes, gaps and actions to the program and records what it does
 * in return. KeyPressed and ReadKey draw on one queue: keys are taken from it directly, while
 * bytes go through a KeyBuffer, whose keys come out before the next entry is taken. Actions run
 * when a look or a read finds them at the front. The screen buffer is the shared one, so the
 * constructor resets it and only one such console should live at a time.
 */
#include "platform/headless_console.h"

#include "platform/cp437.h"
#include "platform/errors.h"

namespace {

class RecordedPrinter : public PrinterPort {
 public:
  RecordedPrinter(HeadlessConsole& console, int port) : console_(console), port_(port) {}
  void Write(std::string_view bytes) override {
    // Looked up at each write, so an error set after opening still takes effect; a failing write
    // records nothing.
    auto it = console_.printerWriteError.find(port_);
    if (it != console_.printerWriteError.end()) throw FileError(it->second, "LPT" + std::to_string(port_));
    console_.printed[port_] += bytes;
  }
  void Close() override {}

 private:
  HeadlessConsole& console_;
  int port_;
};

}  // namespace

HeadlessConsole::HeadlessConsole() {
  Screen() = ScreenBuffer{};
  InstallConsole(this);
}

HeadlessConsole::~HeadlessConsole() { InstallConsole(nullptr); }

void HeadlessConsole::AddKeys(std::string_view script) {
  for (Key k : ParseKeyScript(script)) AddKey(k);
}

void HeadlessConsole::AddKey(Key key) {
  Event e;
  e.key = key;
  script_.push_back(e);
}

void HeadlessConsole::AddBytes(std::string_view bytes) {
  Event e;
  e.isBytes = true;
  e.bytes = bytes;
  script_.push_back(std::move(e));
}

void HeadlessConsole::AddPollGap(int polls) {
  Event e;
  e.pollGap = polls;
  script_.push_back(e);
}

void HeadlessConsole::AddAction(std::function<void()> action) {
  Event e;
  e.action = std::move(action);
  script_.push_back(std::move(e));
}

void HeadlessConsole::RunActions() {
  while (!script_.empty() && script_.front().action) {
    // Taken out of the queue before it runs, because the action may itself add to the script.
    const std::function<void()> action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

// A batch of bytes counts as one however many keys it holds, and so does an unfinished sequence.
size_t HeadlessConsole::KeysLeft() const {
  size_t n = input_.KeyCount() + (input_.Pending() ? 1 : 0);
  for (const Event& e : script_)
    if (e.pollGap == 0 && !e.action) ++n;
  return n;
}

std::string HeadlessConsole::RowText(int row) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += Utf8Of(Cp437ToUnicode(CellAt(row, c).ch));
  return text;
}

Cell HeadlessConsole::CellAt(int row, int column) { return Screen().cells[row - 1][column - 1]; }

std::string HeadlessConsole::ScreenText() {
  std::string text;
  for (int r = 1; r <= kRows; ++r) text += RowText(r) + "\n";
  return text;
}

void HeadlessConsole::Flush() { ++flushes; }

void HeadlessConsole::Tick() {}

bool HeadlessConsole::KeyPressed() {
  RunActions();
  if (input_.Pressed()) return true;
  while (!script_.empty()) {
    Event& e = script_.front();
    if (e.pollGap == 0) return true;
    // A gap of 2 answers no twice and is gone after the second, so the third look can find the
    // next key.
    --e.pollGap;
    if (e.pollGap == 0) script_.pop_front();
    return false;
  }
  return false;
}

Key HeadlessConsole::ReadKey() {
  Flush();
  while (!input_.HasKey()) {
    // Unfinished bytes are settled before the script goes on, as if the terminal's wait had run
    // out: a lone ESC becomes the ESC key.
    if (input_.Pending()) {
      input_.Settle();
      continue;
    }
    RunActions();
    while (!script_.empty() && script_.front().pollGap > 0) script_.pop_front();
    RunActions();
    if (script_.empty()) {
      if (onScriptEnd) onScriptEnd();
      throw ScriptExhausted();
    }
    Event e = std::move(script_.front());
    script_.pop_front();
    if (!e.isBytes) return e.key;
    input_.Add(e.bytes);
  }
  return input_.Take();
}

void HeadlessConsole::Beep() { ++beeps; }

void HeadlessConsole::Pause(int seconds) {
  Flush();
  pauses.push_back(seconds);
  // A full copy, since the program goes on drawing in the shared buffer.
  pauseScreens.push_back(Screen());
}

std::string HeadlessConsole::SystemDate() { return date; }

int HeadlessConsole::RunCommand(const std::string& commandLine) {
  commands.push_back(commandLine);
  return onCommand ? onCommand(commandLine) : 0;
}

std::unique_ptr<PrinterPort> HeadlessConsole::OpenPrinter(int port) {
  auto it = printerOpenError.find(port);
  if (it != printerOpenError.end()) throw FileError(it->second, "LPT" + std::to_string(port));
  return std::make_unique<RecordedPrinter>(*this, port);
}
