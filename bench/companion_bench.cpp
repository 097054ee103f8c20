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
//     placing the rows one by one, and its peak memory, in this process;
//   - the import's learning (LearningImport): how many rows of a household's
//     bank notes get their payee's code, how many of new payees get none,
//     and what learning costs in time (on one CPU) and memory.
//
//   companion_bench [--learning]   (--learning: the learning's rows alone)
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "companion/tool.h"
#include "generate.h"
#include "generate_bank.h"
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
// `peakKiB`, when given, is set to the most memory the program held (its maximum resident set).
bool Run(const std::vector<std::string>& args, const std::string& output = "/dev/null", long* peakKiB = nullptr) {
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
  rusage usage{};
  if (started) wait4(pid, &status, 0, &usage);
  if (peakKiB != nullptr) *peakKiB = usage.ru_maxrss;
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

// The import's learning on a household's bank notes: 1,000 payees known from
// a year of 1,000,000 entries and the year before of as many, and a statement
// of 100,000 rows of which 1 in 10 is of one of 200 payees new to them.
void LearningImport(const std::string& tool, const std::string& root) {
  const std::string folder = root + "/learning";
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string fallback;
  for (const CategoryRecord& c : BenchCategories())
    if (Trim(c.name) == "Other") fallback = c.code;
  const int known = 1000, fresh = 200, rows = 100000;
  const std::vector<BenchPayee> payees = BenchPayees(known, fresh, fallback);
  const std::vector<BenchPayee> knownPayees(payees.begin(), payees.begin() + known);
  // The year before is copied into place, as the year is before each run, so
  // that both stand in the system's cache as the program's own writes (of
  // 1 MiB) leave a file. Written a few KiB at a time, by WriteEntryFile's
  // stdio, its cached pages would be small ones, which take two to three
  // times as long to read: some 3 to 6 ms more.
  WriteEntryFile("2025.DAT", BenchBankEntries(1000000, "2025", knownPayees, 2025));
  fs::copy_file("2025.DAT", "2025PWL.DAT", fs::copy_options::overwrite_existing);
  fs::remove("2025.DAT");
  WriteEntryFile("2026PWL.DAT", BenchBankEntries(1000000, "2026", knownPayees, 2026));
  WriteCategoryFile("2026CATS.DAT", BenchCategories());
  fs::copy_file("2026PWL.DAT", "before.DAT", fs::copy_options::overwrite_existing);
  std::mt19937_64 random(100000);
  std::vector<const BenchPayee*> paid;  // each row's payee
  std::string csv;
  for (int i = 0; i < rows; ++i) {
    const bool isNew = random() % 10 == 0;
    paid.push_back(isNew ? &payees[static_cast<size_t>(known) + random() % fresh]
                         : &payees[DrawPayee(known, random)]);
    char line[128];
    // amounts to a tenth of a cent, which no entry of the years has: no row is taken as one the year holds
    std::snprintf(line, sizeof line, "2026-%02d-%02d,-%d.%02d%d,%s\n", 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), static_cast<int>(random() % 500),
                  static_cast<int>(random() % 100), 1 + static_cast<int>(random() % 9),
                  Trim(BankNote(*paid.back(), random, true)).c_str());
    csv += line;
  }
  std::FILE* f = std::fopen("bank.csv", "wb");
  std::fwrite(csv.data(), 1, csv.size(), f);
  std::fclose(f);
  std::string().swap(csv);
  const std::vector<std::string> import = {tool, "import", "--year", "2026", "--csv", "bank.csv", "--date-column",
                                           "1", "--amount-column", "2", "--note-column", "3", "--code", fallback};
  auto with = [&](const char* option) {
    std::vector<std::string> args = import;
    args.push_back(option);
    return args;
  };

  // what each row got, from the dry run's lines: "  record N  MM-DD-YY  CODE ...  REASON"
  Run(with("--dry-run"), "dry.txt");
  std::FILE* dry = std::fopen("dry.txt", "rb");
  char text[512];
  int lines = -1, knownRows = 0, knownRight = 0, knownLearned = 0, newRows = 0, newLearned = 0;
  while (std::fgets(text, sizeof text, dry) != nullptr) {
    if (++lines == 0 || lines > rows) continue;  // the summary line
    char code[3] = {};
    std::sscanf(text, " record %*d %*s %2c", code);
    const BenchPayee& payee = *paid[static_cast<size_t>(lines - 1)];
    const bool learned = std::strstr(text, "  learned from \"") != nullptr;
    if (&payee >= &payees[static_cast<size_t>(known)]) {
      ++newRows;
      newLearned += learned;
      if (learned && newLearned <= 5) std::printf("  a new payee's row learned a code: %s", text);
    } else {
      ++knownRows;
      knownRight += payee.code == code;
      if (payee.code != code && knownRows - knownRight <= 5)
        std::printf("  a known payee's row (%s) got %s: %s", payee.code.c_str(), code, text);
      knownLearned += learned;
    }
  }
  std::fclose(dry);
  if (lines != rows)
    std::printf("  the dry run lists %d rows, not %d: some were taken as in the year already\n", lines, rows);
  std::printf("%-58s %9.2f %%  (%d of %d; %d learned)  >= 95 %%\n", "  rows of payees of 2025 given their payee's code",
              100.0 * knownRight / knownRows, knownRight, knownRows, knownLearned);
  std::printf("%-58s %9d    (of %d)  0\n", "  rows of payees new to the ledger given a learned code", newLearned,
              newRows);

  // the time learning adds, on one CPU, as each import starts with nothing left to write
  cpu_set_t all, one;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof one, &one);
  std::vector<double> learning, plain, ratios;
  for (int i = 0; i < 5; ++i) {
    double run[2];
    for (int learn = 1; learn >= 0; --learn) {
      fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
      sync();
      run[learn] = Time([&] { Run(learn ? import : with("--no-learn")); });
    }
    learning.push_back(run[1]);
    plain.push_back(run[0]);
    ratios.push_back(run[1] / run[0]);
  }
  sched_setaffinity(0, sizeof all, &all);
  std::printf("%-58s %9.4f s %9.4f s %9.5f  %s\n", "import learning, 100,000 into 2 x 1,000,000 / --no-learn (1 CPU)",
              Median(learning), Median(plain), Median(ratios), "<= 1.5");

  // the most memory the import holds, with its learning and without, into this
  // year and into years of 100,000 entries, where the bound leaves less room
  auto peaks = [&](int64_t entries) {
    // A child holds its parent's memory until it runs the program, and its
    // peak counts it: the generator's goes back first, and the peak so far
    // is reset to what is held (clear_refs), less than any import holds.
    malloc_trim(0);
    auto resetPeak = [] {
      std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
      if (f != nullptr) std::fputs("5", f), std::fclose(f);
    };
    long held = 0, without = 0;
    fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
    resetPeak();
    Run(import, "/dev/null", &held);
    fs::copy_file("before.DAT", "2026PWL.DAT", fs::copy_options::overwrite_existing);
    resetPeak();
    Run(with("--no-learn"), "/dev/null", &without);
    char what[64];
    std::snprintf(what, sizeof what, "  the import's peak memory into 2 x %lld entries",
                  static_cast<long long>(entries));
    std::printf("%-58s %9.1f MiB, %.1f MiB without learning (bound %.1f MiB)\n", what, held / 1024.0,
                without / 1024.0, 16 + 8.0 * static_cast<double>(entries) / 1048576);
  };
  peaks(1000000);
  WriteEntryFile("2025PWL.DAT", BenchBankEntries(100000, "2025", knownPayees, 2025));
  WriteEntryFile("before.DAT", BenchBankEntries(100000, "2026", knownPayees, 2026));
  peaks(100000);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = PW_TOOL;
  // a folder of this run's own: two runs side by side would remove each other's files
  const std::string root =
      (fs::temp_directory_path() / ("purseworth-companion-bench-" + std::to_string(getpid()))).string();
  fs::remove_all(root);
  if (argc > 1 && std::string(argv[1]) == "--learning") {
    LearningImport(tool, root);
    fs::current_path("/");
    fs::remove_all(root);
    return 0;
  }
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
  LearningImport(tool, root);
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
