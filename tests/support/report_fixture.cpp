/*
 * Prepares a fixed year for report tests and runs the report or its options dialog on it through
 * the headless console. Request describes a report, Report builds it and returns the bytes
 * written, and Golden loads the text to compare them with. The golden texts depend on the records
 * written in SetUp, so a changed record needs changed golden files.
 */
#include "support/report_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "globals/globals.h"
#include "report_screen/options.h"
#include "report_screen/report.h"
#include "store/settings.h"

namespace fs = std::filesystem;

void ReportTest::SetUp() {
  // The base has to go first: it makes the empty folder and resets the variables that the next
  // lines fill.
  ScreenTest::SetUp();
  SetDefaultColors();
  MakeYearFileNames("2026");
  pw.userName = Fit("Pat Example", 28);
  WriteCategories("2026CATS.DAT", {{"AU", Fit("Auto", 16)},
                                   {"FO", Fit("Food", 16)},
                                   {"GI", Fit("Gifts", 16)},
                                   {"HO", Fit("Housing", 16)},
                                   {"PA", Fit("Paycheck", 16)},
                                   {"XX", Fit("Unused", 16)}});
  // Newest first, with the special cases a report meets: a zero amount, two entries on one day, a
  // code without a category, and no entry at all for XX.
  WriteEntries("2026PWL.DAT", {Entry("12-20-26", "FO", -1500000, "groceries"),
                               Entry("11-02-26", "PA", 25000000, "salary november"),
                               Entry("11-01-26", "HO", -12000000, "rent"),
                               Entry("10-15-26", "AU", -500000, "fuel"),
                               Entry("10-01-26", "PA", 25000000, "salary october"),
                               Entry("07-04-26", "PA", 3000000, "bonus"),
                               Entry("07-04-26", "AU", -3000000, "repair"),
                               Entry("06-01-26", "GI", 0, "birthday card"),
                               Entry("03-03-26", "FO", -800000, "market"),
                               Entry("02-10-26", "ZZ", -9990000, "a code of no category")});
}

ReportRequest ReportTest::Request(char kind, int first, int last, const std::string& destination) {
  ReportRequest request = OpenYearReportRequest();
  request.categories = AllCategories(pw.categoryFileName);
  request.firstMonth = first;
  request.lastMonth = last;
  // Any letter but 'F' gives a summary.
  request.kind = kind == 'F' ? ReportKind::kFull : ReportKind::kSummary;
  request.destination = DestinationNamed(destination);
  return request;
}

std::string ReportTest::Report(const ReportRequest& request, const std::string& noteKeys) {
  // Keys are queued before the run, because a question that finds no key ends it with `waiting`
  // set.
  console->AddKeys(noteKeys);
  RunUntilWaiting([&] { BuildReport(request); });
  EXPECT_FALSE(waiting) << "the report waits for a key";
  const std::string& file = request.destination.fileName;
  // An empty result means that the destination names no file or that none was made.
  return !file.empty() && fs::exists(file) ? ReadFileBytes(file) : "";
}

void ReportTest::Dialog(const std::string& keys) {
  console->AddKeys(keys);
  RunUntilWaiting(ReportOptions);
}

std::string ReportTest::FolderFiles() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator("."))
    if (!IsFolderMachinery(e.path().filename().string())) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  std::string text;
  for (auto& n : names) text += n + " ";
  return text;
}

std::string Golden(const std::string& name) {
  // Located from this source file's path, since tests run in a folder of their own.
  std::ifstream in(fs::path(__FILE__).parent_path().parent_path() / "reports" / "golden" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text, lines = s.str();
  EXPECT_FALSE(lines.empty()) << "no golden report " << name;
  for (char c : lines) {
    // Golden files are kept with bare LF; one saved with CR LF would come out with CR twice.
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}
