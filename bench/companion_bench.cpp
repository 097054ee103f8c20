// Measures purseworth-tool as whole processes, side by side in one run:
//   - the summary report over 100,000 entries against `ledger balance` and
//     `hledger balance` over the exported journals of the same entries, and
//     the full report to a file against one read of the entry file plus one
//     write of the report's bytes;
//   - the export of 1,000,000 entries against one sequential read of the
//     entry file plus one sequential write of the export's size;
//   - the chart of 1,000,000 entries against the summary report of them;
//   - the import of 100,000 CSV rows into a year of 1,000,000 entries, which
//     looks for each row among the year's entries and rewrites the entry file
//     once, against one read and one write of the resulting file and against
//     placing the rows one by one; and its peak memory, in this process.
//
//   companion_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "companion/tool.h"
#include "generate.h"
#include "measure.h"
#include "store/date_order.h"
#include "store/fileio.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Time(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program (no shell) with its output to `output`; false when it fails.
bool Run(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = -1;
  bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (started) waitpid(pid, &status, 0);
  return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Have(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) return true;
  std::printf("%s is missing (make deps installs it); its rows are left out\n", program);
  return false;
}

void Row(const char* what, double ours, double other, const char* bound) {
  std::printf("%-58s %9.4f s %9.4f s %9.5f  %s\n", what, ours, other, ours / other, bound);
}

void SequentialWrite(const std::string& file, uint64_t size, bool flushed = true) {
  std::vector<char> block(256 * 1024, 'x');
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (uint64_t done = 0; done < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
    done += n;
  }
  if (flushed) fsync(fd);
  close(fd);
}

void Year(const std::string& folder, int64_t count) {
  fs::create_directories(folder);
  WriteEntryFile(folder + "/2026PWL.DAT", BenchEntries(count, "2026"));
  WriteCategoryFile(folder + "/2026CATS.DAT", BenchCategories());
}

}  // namespace

int main() {
  const std::string tool = PW_TOOL;
  const std::string root = (fs::temp_directory_path() / "purseworth-companion-bench").string();
  fs::remove_all(root);
  std::printf("on %d processor(s)\n", Processors());
  std::printf("%-58s %11s %11s %9s  %s\n", "", "ours", "against", "ratio", "bound");

  {  // the report against ledger and hledger
    const std::string folder = root + "/report";
    Year(folder, 100000);
    fs::current_path(folder);
    Run({tool, "export", "--year", "2026", "--format", "ledger", "--output", "year.ledger"});
    Run({tool, "export", "--year", "2026", "--format", "hledger", "--output", "year.journal"});
    auto report = [&] { Run({tool, "report", "--year", "2026", "--from", "1", "--to", "12", "--kind", "summary"}); };
    std::vector<double> ours;
    for (int i = 0; i < 21; ++i) ours.push_back(Time(report));
    const double oursMedian = Median(ours);
    if (Have("ledger")) {
      std::vector<double> runs;
      for (int i = 0; i < 5; ++i) runs.push_back(Time([] { Run({"ledger", "-f", "year.ledger", "balance"}); }));
      Row("report, 100,000 entries / ledger balance (processes)", oursMedian, Median(runs), "<= 0.01");
    }
    if (Have("hledger")) {
      std::vector<double> runs;
      for (int i = 0; i < 3; ++i) runs.push_back(Time([] { Run({"hledger", "-f", "year.journal", "balance"}); }));
      Row("report, 100,000 entries / hledger balance (processes)", oursMedian, Median(runs), "<= 0.002");
    }
    std::vector<double> full;
    for (int i = 0; i < 11; ++i)
      full.push_back(Time([&] { Run({tool, "report", "--year", "2026", "--from", "1", "--to", "12", "--kind", "full"}); }));
    std::printf("%-58s %9.4f s\n", "  the full report, 100,000 entries (process)", Median(full));
    std::vector<double> toFile, plain;
    for (int i = 0; i < 11; ++i) {
      fs::remove("report.txt");
      toFile.push_back(Time([&] {
        Run({tool, "report", "--year", "2026", "--kind", "full", "--output", "report.txt"});
      }));
      const uint64_t size = fs::file_size("report.txt");
      fs::remove("plain.txt");
      plain.push_back(Time([&] {
        SequentialRead("2026PWL.DAT");
        SequentialWrite("plain.txt", size, false);
      }));
    }
    Row("report --kind full -o FILE, 100,000 / a read and a write", Median(toFile), Median(plain), "");
  }

  {  // the export against reading the entries and writing the journal's bytes
    const std::string folder = root + "/export";
    Year(folder, 1000000);
    fs::current_path(folder);
    for (const char* format : {"hledger", "csv"}) {
      std::vector<double> ours, plain;
      uint64_t size = 0;
      for (int i = 0; i < 5; ++i) {
        sync();  // as for the import below
        ours.push_back(Time([&] { Run({tool, "export", "--year", "2026", "--format", format, "--output", "out.txt"}); }));
        size = fs::file_size("out.txt");
        sync();
        plain.push_back(Time([&] {
          SequentialRead("2026PWL.DAT");
          SequentialWrite("plain.txt", size);
        }));
      }
      std::string what = std::string("export ") + format + ", 1,000,000 entries / a read and a write";
      Row(what.c_str(), Median(ours), Median(plain), "<= 5");
      std::printf("%-58s %llu bytes\n", "  the export's size", static_cast<unsigned long long>(size));
    }
    std::vector<double> chart, summary;
    for (int i = 0; i < 11; ++i) {
      chart.push_back(Time([&] { Run({tool, "chart", "--year", "2026", "--output", "chart.svg"}); }));
      summary.push_back(Time([&] { Run({tool, "report", "--year", "2026", "--kind", "summary"}); }));
    }
    Row("chart, 1,000,000 entries / the summary report (processes)", Median(chart), Median(summary), "<= 2");
  }

  {  // the import: one rewrite of the entry file
    const std::string folder = root + "/import";
    Year(folder, 1000000);
    fs::current_path(folder);
    // rows of the same kind as the year's, none of them one the year holds already
    std::vector<LedgerEntry> rows = BenchEntries(100000, "2026");
    for (LedgerEntry& e : rows) e.note = Fit("bank " + Trim(e.note), kNoteSize);
    std::string csv = "date,amount,note,code\n";
    for (const LedgerEntry& e : rows) {
      Money cents = e.amount / 100;
      char line[128];
      std::snprintf(line, sizeof line, "2026-%.2s-%.2s,%s%lld.%02lld,%s,%s\n", e.date.c_str(), e.date.c_str() + 3,
                    cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                    static_cast<long long>(std::llabs(cents) % 100), Trim(e.note).c_str(), e.code.c_str());
      csv += line;
    }
    std::FILE* f = std::fopen("bank.csv", "wb");
    std::fwrite(csv.data(), 1, csv.size(), f);
    std::fclose(f);
    fs::copy_file("2026PWL.DAT", "before.DAT");
    const std::vector<std::string> import = {tool,     "import", "--year",          "2026", "--csv",         "bank.csv",
                                             "--skip-rows", "1", "--date-column", "1",    "--amount-column", "2",
                                             "--note-column", "3", "--code-column", "4"};
    std::vector<double> ours, plain;
    for (int i = 0; i < 5; ++i) {
      fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
      // Each starts with nothing of the other's left to write: the flush of
      // a file commits the file system's journal, which first writes out
      // whatever else is waiting, as the copy just made is.
      sync();
      ours.push_back(Time([&] { Run(import); }));
      const uint64_t size = fs::file_size("2026PWL.DAT");
      sync();
      plain.push_back(Time([&] {
        SequentialRead("before.DAT");
        SequentialWrite("plain.DAT", size);
      }));
    }
    std::printf("%-58s %lld entries\n", "  the entry file after the import",
                static_cast<long long>(fs::file_size("2026PWL.DAT") / kEntrySize));
    Row("import, 100,000 rows into 1,000,000 / a read and a write", Median(ours), Median(plain), "<= 3");
    // its memory in this process: a process's own peak counts what the one that started it held
    const Memory memory = MemoryOf([&] {
      fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
      const int out = open("/dev/null", O_WRONLY);
      RunTool(std::vector<std::string>(import.begin() + 1, import.end()), out, out);
      close(out);
    });
    std::printf("%-58s %9.1f MiB (bound %.1f); %.1f kept after\n", "  peak memory", memory.peak,
                16 + 8.0 * 1100000 / (1 << 20), memory.kept);
    // placing rows one by one rewrites the file once per row
    fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
    const int sample = 20;
    double one = Time([&] {
      for (int i = 0; i < sample; ++i) InsertEntry("2026PWL.DAT", rows[static_cast<size_t>(i)]);
    });
    Row("import, 100,000 rows / one insertion per row (from 20)", Median(ours), one / sample * 100000, "");
  }
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
