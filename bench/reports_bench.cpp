// Measures the reads of a whole year, at 100,000 and 1,000,000 entries with
// 40 categories, all twelve months, each with its peak memory: the full
// cash-flow report to a file (F4's and purseworth-tool's) against one
// sequential read of the entry file plus writing the report's own bytes (the
// least any report takes); the summary and `purseworth-tool check` against
// one read. At 100,000 also against the record-by-record loops the report
// was first written as (tests/reports compares their texts), and against
// `hledger balance` by category over the same entries as a journal.
//
//   reports_bench
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "companion/tool.h"
#include "generate.h"
#include "generate_journal.h"
#include "globals/globals.h"
#include "measure.h"
#include "platform/headless_console.h"
#include "report_screen/report.h"
#include "store/settings.h"
#include "support/plain_report.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void Row(const std::string& what, double ours, double other, double ratio, const char* bound) {
  std::printf("%-58s %9.4f s %9.4f s %8.4f  %s\n", what.c_str(), ours, other, ratio, bound);
}

// The peak memory of a measure against what a read of the year may hold:
// 16 MiB and 8 bytes an entry, besides the entry file's own pages where it
// is mapped and read in place (the system's cache, shared, not held).
void PeakRow(const Memory& memory, int64_t entries, bool mapped) {
  const double file = static_cast<double>(entries) * kEntrySize / (1024.0 * 1024.0);
  const double bound = 16 + 8.0 * static_cast<double>(entries) / (1024.0 * 1024.0);
  if (mapped)
    std::printf("%-58s %9.1f MiB: %.1f of the mapped file, %.1f its own (bound %.1f); %.1f kept after\n",
                "  peak memory", memory.peak, std::min(memory.peak, file), std::max(0.0, memory.peak - file), bound,
                memory.kept);
  else
    std::printf("%-58s %9.1f MiB (bound %.1f); %.1f kept after\n", "  peak memory", memory.peak, bound, memory.kept);
}

// Runs both in turn, each after `prepare`; prints the medians and the median
// of the ratios pair by pair. Returns our median.
double Measure(const std::string& what, const char* bound, int runs, const std::function<void()>& prepare,
               const std::function<void()>& ours, const std::function<void()>& other) {
  Figures f = Compare(runs, prepare, ours, other);
  Row(what, f.ours, f.other, f.ratio, bound);
  return f.ours;
}

// What a report must write at the least: new files of these sizes, in blocks.
void WriteFresh(const std::vector<uint64_t>& sizes) {
  std::vector<char> block(256 * 1024, 'x');
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string name = "fresh" + std::to_string(i);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    for (uint64_t done = 0; done < sizes[i];) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), sizes[i] - done));
      if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) break;
      done += n;
    }
    close(fd);
  }
}

// Debian's hledger, which make test and make bench install; without it its rows are left out.
bool HaveHledger() {
  if (std::system("command -v hledger >/dev/null 2>&1") == 0) return true;
  std::printf("hledger is missing (make bench installs it); its rows are left out\n");
  return false;
}

std::string Capture(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

// The sub totals of a report's summaries by account name as the journal has
// them ("expenses:Bank-fees" -> "1234.50").
std::map<std::string, std::string> ReportSubTotals(const std::string& report) {
  std::map<std::string, std::string> totals;
  std::istringstream lines(report);
  std::string line, section;
  while (std::getline(lines, line)) {
    if (line.find("went OUT") != std::string::npos) section = "expenses:";
    if (line.find("came IN") != std::string::npos) section = "income:";
    if (line.find("Line items") != std::string::npos) break;
    if (line.size() > 40 && line[16] == '$' && line.find(" %)") != std::string::npos) {
      std::string name = Trim(line.substr(0, 16)), amount;
      std::replace(name.begin(), name.end(), ' ', '-');
      for (char c : line.substr(17, 14))
        if (c != ' ' && c != ',') amount += c;
      totals[section + name] = amount;
    }
  }
  return totals;
}

// hledger's balances as CSV, signs as the report shows them (income positive).
std::map<std::string, std::string> HledgerBalances(const std::string& journal) {
  std::map<std::string, std::string> totals;
  std::istringstream lines(Capture("hledger -f " + journal + " balance -O csv expenses income 2>&1"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 5 || line[0] != '"' || line.rfind("\"account\"", 0) == 0 || line.rfind("\"total\"", 0) == 0)
      continue;
    size_t comma = line.find("\",\"");
    if (comma == std::string::npos) continue;
    std::string account = line.substr(1, comma - 1), amount = line.substr(comma + 3);
    amount.erase(std::remove_if(amount.begin(), amount.end(), [](char c) { return c == '"' || c == '\r'; }),
                 amount.end());
    if (!amount.empty() && amount[0] == '-') amount.erase(0, 1);
    totals[account] = amount;
  }
  return totals;
}

// The year of `n` entries in `folder`, and at 100,000 its journal.
void MakeYear(const std::string& folder, int64_t n) {
  fs::create_directories(folder);
  const std::vector<CategoryRecord> categories = BenchCategories();
  const std::vector<LedgerEntry> entries = BenchEntries(n, "2026");
  WriteEntryFile(folder + "/2026PWL.DAT", entries);
  WriteCategoryFile(folder + "/2026CATS.DAT", categories);
  if (n == 100000) WriteJournal(folder + "/bench.journal", entries, categories);
}

void MeasureYear(const std::string& folder, int64_t n, HeadlessConsole& console) {
  fs::current_path(folder);
  ResetProgramWide();
  MakeYearFileNames("2026");
  SetDefaultColors();
  pw.userName = Fit("Bench", 28);
  ReportRequest request = OpenYearReportRequest();
  request.categories = AllCategories(pw.categoryFileName);
  request.kind = ReportKind::kFull;
  request.destination = DestinationNamed("ours.txt");
  auto fresh = [] {
    for (const char* f : {"ours.txt", "plain.txt", "ic_file.$$$", "ex_file.$$$", "fresh0"}) fs::remove(f);
  };
  auto ours = [&] {
    console.AddKeys("n");  // no note
    BuildReport(request);
  };
  const std::string size = n == 100000 ? "100,000" : "1,000,000";
  const int runs = n == 100000 ? 21 : 7;

  // The least a report takes: the entries read once, its own text written.
  fresh();
  ours();
  const std::vector<uint64_t> sizes = {fs::file_size("ours.txt")};
  auto readAndWrite = [&] {
    SequentialRead("2026PWL.DAT");
    WriteFresh(sizes);
  };
  const double oursMedian =
      Measure("full report (F4) to a file, " + size + " / a read and a write of its text", "<= 2", runs, fresh, ours,
              readAndWrite);
  fresh();
  PeakRow(MemoryOf(ours), n, true);
  Measure("full report, " + size + " / one sequential read", "", runs, fresh, ours,
          [] { SequentialRead("2026PWL.DAT"); });

  if (n == 100000) {
    fresh();
    double oursOnce = Seconds(ours);
    double plain = Seconds([] {
      PlainReport("2026CATS.DAT", "2026PWL.DAT", "01", "12", true, Fit("Bench", 28), "12-22-2026", "ic_file.$$$",
                  "ex_file.$$$", "plain.txt");
    });
    Row("full report, 100,000 / the loops record by record", oursOnce, plain, oursOnce / plain, "");
    if (HaveHledger()) {
      std::vector<double> h;
      for (int i = 0; i < 3; ++i)
        h.push_back(Seconds([] { std::system("hledger -f bench.journal balance expenses income >/dev/null 2>&1"); }));
      Row("full report, 100,000 / hledger balance by category", oursMedian, Median(h), oursMedian / Median(h), "");
      bool same = ReportSubTotals(FileBytes("ours.txt")) == HledgerBalances("bench.journal");
      std::printf("%-58s %s\n", "  same sub totals as hledger", same ? "yes" : "NO");
    }
  }

  // purseworth-tool's commands, the same work without the screen (in this
  // process: the tool's own start, its libraries loaded, is companion_bench's)
  auto tool = [](std::vector<std::string> args) {
    return [args] {
      const int out = open("/dev/null", O_WRONLY);
      RunTool(args, out, out);
      close(out);
    };
  };
  const auto full = tool({"report", "--year", "2026", "--kind", "full", "--output", "ours.txt"});
  fresh();
  full();
  const std::vector<uint64_t> toolSizes = {fs::file_size("ours.txt")};
  Measure("report --kind full -o FILE, " + size + " / a read and a write of its text", "<= 2", runs, fresh, full, [&] {
    SequentialRead("2026PWL.DAT");
    WriteFresh(toolSizes);
  });
  fresh();
  PeakRow(MemoryOf(full), n, true);
  const auto summary = tool({"report", "--year", "2026", "--kind", "summary", "--output", "ours.txt"});
  Measure("report --kind summary -o FILE, " + size + " / one read", "<= 1.5", runs, fresh, summary,
          [] { SequentialRead("2026PWL.DAT"); });
  fresh();
  PeakRow(MemoryOf(summary), n, false);
  const auto check = tool({"check", "--year", "2026"});
  Measure("check, " + size + " / one read", "<= 2", runs, [] {}, check, [] { SequentialRead("2026PWL.DAT"); });
  PeakRow(MemoryOf(check), n, false);
  fresh();
}

}  // namespace

int main() {
  std::string root = (fs::temp_directory_path() / "purseworth-reports-bench").string();
  fs::remove_all(root);
  HeadlessConsole console;
  console.date = "12-22-2026";
  std::printf("on %d processor(s)\n", Processors());
  std::printf("\n%-58s %11s %11s %8s  %s\n", "", "ours", "against", "ratio", "bound");
  for (int64_t n : {100000, 1000000}) {
    const std::string folder = root + "/" + std::to_string(n);
    MakeYear(folder, n);
    MeasureYear(folder, n, console);
  }
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
