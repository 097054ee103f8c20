// What reaches the terminal: the real program on a pseudo-terminal of 80 x 25,
// with the bytes it writes counted for a move of the pointer, a PgDn, and full
// redraws of the main screen; and the time and peak memory of F5's re-sort
// of 5,000,000 entries in reverse order as the user sees it, from the key to
// its " DONE! ", against a copy of the file flushed to disk.
//
//   terminal_bench [path/to/purseworth]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "generate.h"
#include "measure.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

int master = -1;
pid_t child = -1;

// Reads what the program writes until it has been quiet for a while.
std::string Drain(int quietMs = 300) {
  std::string out;
  char buf[65536];
  while (true) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

size_t Send(const std::string& keys) {
  if (write(master, keys.data(), keys.size()) < 0) return 0;
  return Drain().size();
}

// Reads what the program writes until `text` is among it; false when it has
// not come within a minute.
bool AwaitText(const std::string& text) {
  std::string out;
  char buf[65536];
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > 1024) out.erase(0, out.size() - 1024);  // a text split between reads stays whole
  }
  return out.find(text) != std::string::npos;
}

// The program started on a new pseudo-terminal of 80 x 25 in `folder`.
void Start(const std::string& binary, const std::string& folder, struct winsize& size) {
  size.ws_row = 25;
  size.ws_col = 80;
  child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

void Quit() {
  Send("\x1b");
  Send("y");
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
}

void Row(const char* what, size_t bytes, size_t bound) {
  std::printf("%-52s %7zu bytes   bound %6zu   %s\n", what, bytes, bound, bytes <= bound ? "within" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = fs::absolute(argc > 1 ? argv[1] : "build/purseworth").string();
  std::string folder = (fs::temp_directory_path() / "purseworth-terminal-bench").string();
  fs::remove_all(folder);
  fs::create_directories(folder);
  // the year the program opens: this one
  const std::time_t now = std::time(nullptr);
  const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
  const std::string entryFile = folder + "/" + year + "PWL.DAT";
  WriteEntryFile(entryFile, BenchEntries(100000, year));
  WriteCategoryFile(folder + "/" + year + "CATS.DAT", BenchCategories());

  struct winsize size {};
  Start(binary, folder, size);
  std::printf("the program on a pseudo-terminal of 80 x 25, 100,000 entries, 40 categories, on %d processor(s)\n\n",
              Processors());
  size_t first = Drain(500).size();
  Row("reminder screen, first picture", first, 12 * 1024);
  Row("main screen after the reminders", Send("x"), 12 * 1024);
  Row("pointer one row down", Send("\x1b[B"), 64);
  Row("pointer one row up", Send("\x1b[A"), 64);
  Row("PgDn", Send("\x1b[6~"), 4 * 1024);
  Row("PgUp", Send("\x1b[5~"), 4 * 1024);
  Row("Tab (the other bar)", Send("\t"), 4 * 1024);
  Row("main screen drawn again after help (F1, ESC)", (Send("\x1bOP"), Send("\x1b")), 12 * 1024);
  // a resize paints everything again, from a cleared terminal
  size.ws_col = 81;
  ioctl(master, TIOCSWINSZ, &size);
  kill(child, SIGWINCH);
  Drain();
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  kill(child, SIGWINCH);
  Row("whole main screen painted after a resize", Send("\x1b[B") , 12 * 1024);

  Quit();

  {  // F5 on 5,000,000 entries in reverse order
    std::vector<LedgerEntry> entries = BenchEntries(5000000, year);
    std::reverse(entries.begin(), entries.end());
    WriteEntryFile(folder + "/reversed.dat", entries);
    entries = {};
    fs::copy_file(folder + "/reversed.dat", entryFile, fs::copy_options::overwrite_existing);
    Start(binary, folder, size);
    Drain(1000);
    Send("x");  // past the reminders
    std::vector<double> ours, copies, ratios;
    Memory memory;
    bool done = true;
    for (int run = 0; run < 3 && done; ++run) {
      fs::copy_file(folder + "/reversed.dat", entryFile, fs::copy_options::overwrite_existing);
      sync();  // nothing of the copy left to write when the re-sort flushes its file
      auto resort = [&] {
        ours.push_back(Seconds([&] {
          if (write(master, "\x1b[15~", 5) != 5 || !AwaitText("DONE!")) done = false;
        }));
      };
      if (run == 0) memory = MemoryOfProcess(child, resort);
      else resort();
      Drain(2500);  // its two seconds' pause, and the main screen again
      sync();
      copies.push_back(Seconds([&] { CopyAndFlush(folder + "/reversed.dat", folder + "/copy.dat"); }));
      ratios.push_back(ours.back() / copies.back());
    }
    Quit();
    if (!done) {
      std::printf("the re-sort of 5,000,000 entries did not end with DONE!\n");
    } else {
      std::printf("\n%-52s %9.4f s %9.4f s %6.2f   bound 3\n", "F5 re-sort, reversed 5,000,000 / copy and flush",
                  Median(ours), Median(copies), Median(ratios));
      const double file = 5000000.0 * kEntrySize / (1 << 20);
      std::printf("%-52s %9.1f MiB (bound %.1f: the file twice and 16 MiB); %.1f kept after\n",
                  "  peak memory of the program", memory.peak, 2 * file + 16, memory.kept);
    }
  }
  fs::remove_all(folder);
  return 0;
}
