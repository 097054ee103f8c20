// Measures a full cash-flow report to a file, 100,000 entries and 40
// categories, all twelve months: against one sequential read of the entry
// file plus writing the report's own bytes (the least any report takes),
// against the record-by-record loops the report was first written as (the
// texts must be identical), and against `hledger balance` by category over
// the same entries as a journal.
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
#include "plain_report.h"
#include "platform/headless_console.h"
#include "report_screen/report.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

void Row(const char* what, double ours, double other, double ratio, const char* bound) {
  std::printf("%-52s %9.4f s %9.4f s %8.4f  %s\n", what, ours, other, ratio, bound);
}

// Runs both in turn, each after `prepare`; prints the medians and the median
// of the ratios pair by pair. Returns our median.
double Measure(const char* what, const char* bound, const std::function<void()>& prepare,
               const std::function<void()>& ours, const std::function<void()>& other) {
  Figures f = Compare(21, prepare, ours, other);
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

}  // namespace

int main() {
  std::string folder = (fs::temp_directory_path() / "purseworth-reports-bench").string();
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::printf("generating 100,000 entries and 40 categories in %s ...\n", folder.c_str());
  std::vector<CategoryRecord> categories = BenchCategories();
  std::vector<LedgerEntry> entries = BenchEntries(100000, "2026");
  WriteEntryFile(folder + "/2026PWL.DAT", entries);
  WriteCategoryFile(folder + "/2026CATS.DAT", categories);
  WriteJournal(folder + "/bench.journal", entries, categories);

  fs::current_path(folder);
  ResetProgramWide();
  MakeYearFileNames("2026");
  SetDefaultColors();
  pw.userName = Fit("Bench", 28);
  HeadlessConsole console;
  console.date = "12-22-2026";
  ReportRequest request = OpenYearReportRequest();
  request.categories = AllCategories(pw.categoryFileName);
  request.kind = ReportKind::kFull;
  request.destination = DestinationNamed("ours.txt");
  auto fresh = [] {
    for (const char* f : {"ours.txt", "plain.txt", "ic_file.$$$", "ex_file.$$$", "fresh0"})
      fs::remove(f);
  };
  auto ours = [&] {
    console.AddKeys("n");  // no note
    BuildReport(request);
  };

  std::printf("\n%-52s %11s %11s %8s  %s\n", "", "ours", "against", "ratio", "bound");
  // The least a report takes: the entries read once, its own text written.
  fresh();
  ours();
  const std::vector<uint64_t> sizes = {fs::file_size("ours.txt")};
  const double oursMedian = Measure("full report, 100,000 / a read and a write of its text", "<= 1.5", fresh, ours, [&] {
    SequentialRead("2026PWL.DAT");
    WriteFresh(sizes);
  });
  Measure("full report, 100,000 / one sequential read", "", fresh, ours, [] { SequentialRead("2026PWL.DAT"); });

  fresh();
  double oursOnce = Seconds(ours);
  double plain = Seconds([] {
    PlainReport("2026CATS.DAT", "2026PWL.DAT", "01", "12", true, Fit("Bench", 28), "12-22-2026", "ic_file.$$$",
                "ex_file.$$$", "plain.txt");
  });
  Row("full report, 100,000 / the loops record by record", oursOnce, plain, oursOnce / plain, "");
  std::string oursText = FileBytes("ours.txt");
  std::printf("%-52s %s (%zu bytes)\n", "  same text as the loops", oursText == FileBytes("plain.txt") ? "yes" : "NO",
              oursText.size());

  if (HaveHledger()) {
    std::vector<double> h;
    for (int i = 0; i < 3; ++i)
      h.push_back(Seconds([] { std::system("hledger -f bench.journal balance expenses income >/dev/null 2>&1"); }));
    Row("full report, 100,000 / hledger balance by category", oursMedian, Median(h), oursMedian / Median(h), "");
    bool same = ReportSubTotals(oursText) == HledgerBalances("bench.journal");
    std::printf("%-52s %s\n", "  same sub totals as hledger", same ? "yes" : "NO");
  }
  // purseworth-tool report, the same work without the screen (in this
  // process: the tool's own start, its libraries loaded, is companion_bench's)
  fresh();
  RunTool({"report", "--year", "2026", "--kind", "full", "--output", "ours.txt"}, 1, 2);
  const std::vector<uint64_t> toolSizes = {fs::file_size("ours.txt")};
  Measure("report --kind full -o FILE / a read and a write of its text", "<= 1.5", fresh,
          [] { RunTool({"report", "--year", "2026", "--kind", "full", "--output", "ours.txt"}, 1, 2); },
          [&] {
            SequentialRead("2026PWL.DAT");
            WriteFresh(toolSizes);
          });
  fs::current_path("/");
  fs::remove_all(folder);
  return 0;
}
