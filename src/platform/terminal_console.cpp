#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <vector>

#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/terminfo.h"

namespace {

constexpr int kEscapeWaitMs = 30;      // a lone ESC is told from a sequence by this wait
constexpr int kFrameMs = 33;           // long work shows the screen about 30 times a second
constexpr int kPollIntervalMs = 5;     // long work looks at the keyboard this often
constexpr int kAsksPerClockRead = 64;  // and at the clock once in this many of its asks
constexpr char kCtrlZ = 0x1A;          // the keyboard's suspend, which raw mode lets through as a byte

// DOS colour order to ANSI colour order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// The CGA palette, for terminals with 24-bit colour.
constexpr unsigned kCga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// What a signal handler writes to give the terminal back.
const char kRestoreSequence[] = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

volatile sig_atomic_t resized = 0;
// the program went on after a stop (or was told to go on without one): the terminal is to be taken again
volatile sig_atomic_t continued = 0;
// the terminal is in the program's modes (not given back, nor handed to a child)
volatile sig_atomic_t terminalTaken = 0;
struct termios signalSaved;
volatile sig_atomic_t signalHaveSaved = 0;

void OnResize(int) { resized = 1; }

void OnContinue(int) { continued = 1; }

// Gives the terminal back from where no object can be trusted (a signal
// handler, std::terminate).
void GiveBackInHaste() {
  if (write(STDOUT_FILENO, kRestoreSequence, sizeof(kRestoreSequence) - 1) < 0) {
    // nothing more can be done in a signal handler
  }
  if (signalHaveSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &signalSaved);
}

// The same before the program ends, which removes its scratch files too.
void RestoreInHaste() {
  RemoveScratchFiles();
  GiveBackInHaste();
}

void OnTerminate(int sig) {
  RestoreInHaste();
  signal(sig, SIG_DFL);
  raise(sig);
}

void Install(int sig, void (*handler)(int), int flags = 0);

// SIGTSTP, from the keyboard's Ctrl-Z or from outside: the terminal is given
// back, then the program stops as the signal's default would stop it. Going
// on, the main line takes the terminal again at its next flush or wait.
void OnStop(int) {
  const int savedErrno = errno;
  if (terminalTaken) {
    GiveBackInHaste();
    terminalTaken = 0;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  signal(SIGTSTP, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT; at once past it where no shell could go on with it (an orphaned group)
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  Install(SIGTSTP, OnStop, SA_RESTART);
  continued = 1;
  errno = savedErrno;
}

// Holds off SIGTSTP while the terminal is written or its modes are changed,
// so that a stop never cuts an escape sequence in two.
class HoldStop {
 public:
  HoldStop() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &old_);
  }
  ~HoldStop() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HoldStop(const HoldStop&) = delete;
  HoldStop& operator=(const HoldStop&) = delete;

 private:
  sigset_t old_;
};

// An exception that could not reach a handler (one thrown out of a destructor
// or a noexcept function) ends the program as a handled error does.
[[noreturn]] void OnUnhandledError() {
  RestoreInHaste();
  std::fprintf(stderr, "purseworth: %s\n", CurrentErrorText());
  std::_Exit(1);
}

// Without SA_RESTART a signal wakes a waiting read (a resize is drawn at once);
// a wait for keys (poll) wakes with it anyway.
void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

bool Ignored(int sig) {
  struct sigaction sa {};
  return sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN;
}

std::string Sgr(uint8_t attr, int colorMode) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 7;
  std::string s = "\x1b[0";
  if (colorMode == 24) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ";38;2;%u;%u;%u;48;2;%u;%u;%u", kCga[fg] >> 16, (kCga[fg] >> 8) & 255,
                  kCga[fg] & 255, kCga[bg] >> 16, (kCga[bg] >> 8) & 255, kCga[bg] & 255);
    s += buf;
  } else if (colorMode == 16) {
    s += ';';
    s += std::to_string(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
    s += ';';
    s += std::to_string(40 + kAnsi[bg]);
  } else if (colorMode == 8) {
    if (fg >= 8) s += ";1";
    s += ';';
    s += std::to_string(30 + kAnsi[fg & 7]);
    s += ';';
    s += std::to_string(40 + kAnsi[bg]);
  }
  return s + "m";
}

// The background most cells of the screen have (the lowest of equals).
int UsualBackground(const ScreenBuffer& screen) {
  int count[8] = {};
  for (const auto& row : screen.cells)
    for (const Cell& cell : row) ++count[(cell.attr >> 4) & 7];
  return static_cast<int>(std::max_element(count, count + 8) - count);
}

// On a terminal without colours a cell is reversed when its background is not
// the screen's usual one, which keeps every highlight of the screens in sight:
// the bars, boxes of information and warning, a field being typed, shadows.
// (The pointer is its own glyph on the usual background.) A glyph in its own
// background's colour shows nothing: a passcode being typed, the bars' filling.
struct MonoCell {
  uint8_t ch;
  bool reverse;
};

MonoCell MonoLook(Cell cell, int usualBackground) {
  const int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
  return {fg == bg ? static_cast<uint8_t>(' ') : cell.ch, bg != usualBackground};
}

void MoveTo(std::string& out, int row, int column) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
  out += buf;
}

// The words of `text` in lines of at most `width` columns (a longer word is cut).
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  const auto room = static_cast<size_t>(std::max(width, 1));
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start).substr(0, room);
    start = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

bool TerminalMovesCursor() { return AbilitiesOf(nullptr).movesCursor; }

TerminalConsole::TerminalConsole() : charset_(LocaleCharset()) {
  const char* colorterm = std::getenv("COLORTERM");
  colorMode_ = ColorModeFor(AbilitiesOf(nullptr), colorterm ? colorterm : "");
  input_.SetCharset(charset_.Keys());
  if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
    haveSaved_ = true;
    signalSaved = saved_;
    signalHaveSaved = 1;
  }
  Install(SIGWINCH, OnResize);
  // ignored as the program started, a stop is not the program's to take
  if (!Ignored(SIGTSTP)) Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGTERM, OnTerminate);
  Install(SIGHUP, OnTerminate);
  Install(SIGINT, OnTerminate);
  Install(SIGQUIT, OnTerminate);
  // a crash gives the terminal back too, then ends as the crash would have
  Install(SIGABRT, OnTerminate);
  Install(SIGSEGV, OnTerminate);
  Install(SIGBUS, OnTerminate);
  std::set_terminate(OnUnhandledError);
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit then fails the write (EFBIG, "File too large")
  // instead of killing the program in the middle of a change.
  signal(SIGXFSZ, SIG_IGN);
  lastFlush_ = lastPoll_ = Clock::now();
  Enter();
  InstallConsole(this);
}

TerminalConsole::~TerminalConsole() {
  Restore();
  InstallConsole(nullptr);
}

void TerminalConsole::Restore() { Leave(); }

void TerminalConsole::Enter() {
  HoldStop hold;
  continued = 0;
  if (haveSaved_) {
    struct termios raw = saved_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  active_ = true;
  terminalTaken = 1;
  shownValid_ = false;  // whatever the terminal shows now, the whole screen is drawn again
  Send("\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J");
  shownCursorVisible_ = false;
  shownInsertShape_ = false;
  CheckSize();
}

void TerminalConsole::Leave() {
  HoldStop hold;
  if (!active_) return;
  active_ = false;
  terminalTaken = 0;
  Send(kRestoreSequence);
  if (haveSaved_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

void TerminalConsole::Send(const std::string& bytes) {
  HoldStop hold;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;  // the terminal is gone; the keyboard read will notice
    }
    done += static_cast<size_t>(n);
  }
  bytesWritten_ += bytes.size();
}

void TerminalConsole::CheckSize() {
  resized = 0;
  struct winsize ws {};
  int rows = 25, cols = 80;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  if (rows != termRows_ || cols != termColumns_ || !shownValid_) {
    termRows_ = rows;
    termColumns_ = cols;
    shownValid_ = false;
  }
  tooSmall_ = rows < kRows || cols < kColumns;
}

void TerminalConsole::Render(std::string& out) {
  const ScreenBuffer& screen = Screen();
  if (tooSmall_) {
    if (!shownValid_) {
      out += "\x1b[0m\x1b[2J";
      const std::string message = "Purseworth needs a terminal of at least 80 x 25; this one is " +
                                  std::to_string(termColumns_) + " x " + std::to_string(termRows_) + ".";
      // wrapped by words: lines do not wrap by themselves here
      int row = 1;
      for (const std::string& line : WrapWords(message, termColumns_)) {
        if (row > termRows_) break;
        MoveTo(out, row++, 1);
        out += line;
      }
      out += "\x1b[?25l";
      shownValid_ = true;
      shownCursorVisible_ = false;
    }
    return;
  }
  int rowOffset = (termRows_ - kRows) / 2;
  int columnOffset = (termColumns_ - kColumns) / 2;
  const bool mono = colorMode_ == 0;
  if (mono) {
    // which cells are reversed follows the usual background: when it changes, every cell may change
    const int usual = UsualBackground(screen);
    if (usual != shownUsualBackground_) shownValid_ = false;
    shownUsualBackground_ = usual;
  }
  if (!shownValid_) out += "\x1b[0m\x1b[2J";
  int atRow = -1, atColumn = -1;
  int look = -1;  // the colour attribute sent last, or without colours whether reversed
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = screen.cells[r][c];
      if (shownValid_ && shown_[r][c] == cell) continue;
      if (r != atRow || c != atColumn) MoveTo(out, r + 1 + rowOffset, c + 1 + columnOffset);
      uint8_t ch = cell.ch;
      if (mono) {
        const MonoCell m = MonoLook(cell, shownUsualBackground_);
        ch = m.ch;
        if (m.reverse != look) {
          out += m.reverse ? "\x1b[0;7m" : "\x1b[0m";
          look = m.reverse;
        }
      } else if (cell.attr != look) {
        out += Sgr(cell.attr, colorMode_);
        look = cell.attr;
      }
      out += charset_.Glyph(ch);
      shown_[r][c] = cell;
      atRow = r;
      atColumn = c + 1;
    }
  }
  if (screen.cursorVisible) {
    if (!shownCursorVisible_ || screen.cursorInsertShape != shownInsertShape_ || !shownValid_)
      out += screen.cursorInsertShape ? "\x1b[1 q" : "\x1b[3 q";
    int row = std::min(std::max(screen.cursorRow, 1), kRows);
    int column = std::min(std::max(screen.cursorColumn, 1), kColumns);
    MoveTo(out, row + rowOffset, column + columnOffset);
    if (!shownCursorVisible_ || !shownValid_) out += "\x1b[?25h";
  } else if (shownCursorVisible_ || !shownValid_) {
    out += "\x1b[?25l";
  }
  shownCursorVisible_ = screen.cursorVisible;
  shownInsertShape_ = screen.cursorInsertShape;
  shownValid_ = true;
}

void TerminalConsole::Flush() {
  if (continued) Enter();
  if (resized) CheckSize();
  std::string out;
  Render(out);
  if (!out.empty()) Send(out);
  lastFlush_ = Clock::now();
}

bool TerminalConsole::FrameDue() {
  return Clock::now() - lastFlush_ >= std::chrono::milliseconds(kFrameMs) || resized || continued;
}

void TerminalConsole::Tick() {
  if (FrameDue()) Flush();
}

int TerminalConsole::EscapeWaitLeftMs() const {
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pendingSince_).count();
  return static_cast<int>(std::max<long long>(0, kEscapeWaitMs - waited));
}

bool TerminalConsole::Fill(int timeoutMs) {
  struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
  int r = poll(&pfd, 1, timeoutMs);
  lastPoll_ = Clock::now();
  if (r <= 0) return false;
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    // The terminal has gone away: end as a hang-up would.
    Restore();
    RemoveScratchFiles();
    std::_Exit(1);
  }
  if (n < 0) return false;
  std::string_view bytes(buf, static_cast<size_t>(n));
  std::string rest;
  const bool suspend = bytes.find(kCtrlZ) != std::string_view::npos;
  if (suspend) {
    for (char b : bytes)
      if (b != kCtrlZ) rest += b;
    bytes = rest;
  }
  if (!bytes.empty()) {
    if (!input_.Pending()) pendingSince_ = Clock::now();
    input_.Add(bytes);
  }
  // As the terminal itself would with its signals on, the whole job is
  // stopped, the program among it (OnStop); the keys around it stay to be read.
  if (suspend) kill(0, SIGTSTP);
  return true;
}

bool TerminalConsole::KeyPressed() {
  // Bytes of a key still arriving (a lone ESC) are a key pressed: the next
  // ReadKey waits them out, and keys typed ahead keep their order.
  if (input_.Pressed()) return true;
  // Long work asks once a step, a few nanoseconds apart: the clock, which
  // costs as much as a step, is read once in so many asks.
  if (--asksToClock_ > 0) return false;
  asksToClock_ = kAsksPerClockRead;
  if (Clock::now() - lastPoll_ >= std::chrono::milliseconds(kPollIntervalMs)) Fill(0);
  return input_.Pressed();
}

Key TerminalConsole::ReadKey() {
  Flush();
  while (!input_.HasKey() || tooSmall_) {
    if (resized || continued) Flush();
    if (tooSmall_) {
      // Keys typed at a screen that cannot be seen are not acted on.
      input_.Clear();
      Fill(250);
      continue;
    }
    if (input_.Pending()) {
      if (!Fill(EscapeWaitLeftMs()) && !input_.HasKey()) input_.Settle();
    } else {
      Fill(250);  // bounded, so a resize signal that just missed the wait is seen
    }
  }
  // Long work after a key looks at the keyboard at once: a key typed ahead
  // of it (ESC after F5) is waiting there before its first step.
  lastPoll_ = Clock::time_point{};
  asksToClock_ = 0;
  return input_.Take();
}

void TerminalConsole::Beep() { Send("\a"); }

void TerminalConsole::Pause(int seconds) {
  Flush();
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!input_.HasKey()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (resized || continued) Flush();
    int wait = static_cast<int>(left);
    if (input_.Pending()) wait = std::min(wait, EscapeWaitLeftMs());
    if (!Fill(wait) && input_.Pending() && EscapeWaitLeftMs() == 0) input_.Settle();
  }
}

std::string TerminalConsole::SystemDate() { return LocalDate(); }

int TerminalConsole::RunCommand(const std::string& commandLine) {
  Flush();
  Leave();
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  int status = -1;
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  input_.Clear();
  Enter();
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<PrinterPort> TerminalConsole::OpenPrinter(int port) { return OpenPrinterPort(port); }
