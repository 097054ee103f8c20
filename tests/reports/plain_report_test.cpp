// The report's text against the record-by-record loops it was first written
// as, byte for byte: over spans of months, amounts of every width (zero,
// sub-cent halves, too wide for their field), a code that stands twice,
// odd dates, and a year whose text crosses the output's 256 KiB blocks at
// every offset, appended to a file that ends inside a block, from an entry
// file that ends inside its last record.
#include <gtest/gtest.h>

#include <random>

#include "globals/globals.h"
#include "platform/console.h"
#include "report_screen/report.h"
#include "store/fileio.h"
#include "support/harness.h"
#include "support/plain_report.h"

namespace {

const std::vector<CategoryRecord> kCategories = {
    {"AU", Fit("Auto", 16)},      {"CA", Fit("Caf\x82s", 16)}, {"FO", Fit("Food", 16)},    {"FO", Fit("Food again", 16)},
    {"GI", Fit("Gifts", 16)},     {"HO", Fit("Housing", 16)},  {"IN", Fit("Interest", 16)}, {"NO", Fit("No entries", 16)},
    {"PA", Fit("Paycheck", 16)},  {"SA", Fit("Sales", 16)},    {"TX", Fit("Taxes", 16)},    {"ut", Fit("utilities", 16)}};

// An amount in ten-thousandths: mostly of everyday size with any last
// digits, some zero, some half a cent, some too wide for the report's field.
Money AnAmount(std::mt19937_64& random) {
  const uint64_t kind = random() % 100;
  Money amount = static_cast<Money>(random() % 50'000'000);
  if (kind < 3) amount = 0;
  else if (kind < 6) amount = static_cast<Money>(random() % 100'000) * 100 + 50;
  else if (kind < 8) amount = 100'000'000'000'000 + static_cast<Money>(random() % 1'000'000'000'000);
  return random() % 2 ? amount : -amount;
}

std::string ADate(std::mt19937_64& random) {
  static const char* kOdd[] = {"00-05-26", "13-02-26", " 7-04-26", "1 -09-26", "12-31-25", "ab-01-26"};
  if (random() % 50 == 0) return kOdd[random() % 6];
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-26", static_cast<int>(1 + random() % 12),
                static_cast<int>(1 + random() % 28));
  return date;
}

std::string ANote(std::mt19937_64& random) {
  std::string note;
  for (size_t i = random() % 41; i > 0; --i)
    note += static_cast<char>(random() % 4 == 0 ? 1 + random() % 255 : 'a' + random() % 26);
  return note;
}

// `count` entries of 2026 over the categories' codes and one of no category.
void WriteYear(int64_t count) {
  std::mt19937_64 random(20260101);
  std::vector<LedgerEntry> entries;
  for (int64_t i = 0; i < count; ++i) {
    const std::string code = random() % 30 == 0 ? "ZZ" : kCategories[random() % kCategories.size()].code;
    entries.push_back(Entry(ADate(random), code == "NO" ? "AU" : code, AnAmount(random), ANote(random)));
  }
  WriteEntries("2026PWL.DAT", entries);
  WriteCategories("2026CATS.DAT", kCategories);
}

class PlainReportTest : public ScreenTest {
 protected:
  // The program's report and the loops' of the months, each appended to a
  // file that holds `before` already.
  void ExpectSameText(int first, int last, bool full, const std::string& before) {
    MakeYearFileNames("2026");
    pw.userName = Fit("Pat Example", 28);
    WriteFileBytes("ours.txt", before);
    WriteFileBytes("plain.txt", before);
    ReportRequest request = OpenYearReportRequest();
    request.categories = AllCategories(pw.categoryFileName);
    request.firstMonth = first;
    request.lastMonth = last;
    request.kind = full ? ReportKind::kFull : ReportKind::kSummary;
    request.destination = DestinationNamed("ours.txt");
    console->AddKeys("n");  // no note
    RunUntilWaiting([&] { BuildReport(request); });
    ASSERT_FALSE(waiting);
    PlainReport("2026CATS.DAT", "2026PWL.DAT", MonthDigits(first), MonthDigits(last), full, pw.userName,
                TheConsole().SystemDate(), "ic_file.$$$", "ex_file.$$$", "plain.txt");
    const std::string ours = ReadFileBytes("ours.txt"), plain = ReadFileBytes("plain.txt");
    ASSERT_GT(plain.size(), before.size() + 1000);
    size_t differs = 0;
    while (differs < std::min(ours.size(), plain.size()) && ours[differs] == plain[differs]) ++differs;
    const size_t from = differs > 80 ? differs - 80 : 0;
    EXPECT_EQ(ours.size(), plain.size()) << "months " << first << " to " << last;
    EXPECT_EQ(differs, std::max(ours.size(), plain.size()))
        << "months " << first << " to " << last << ": first difference at byte " << differs << ", ours \""
        << ours.substr(from, 160) << "\", the loops' \"" << plain.substr(from, 160) << "\"";
  }
};

}  // namespace

TEST_F(PlainReportTest, AYearWhoseTextCrossesManyBlocks) {
  WriteYear(20000);  // some 1.4 MB of item lines: six blocks of 256 KiB
  // the file ends 40 bytes into a record, which the program reads padded with zero bytes
  const std::string year = ReadFileBytes("2026PWL.DAT");
  WriteFileBytes("2026PWL.DAT", year + year.substr(kEntrySize * 7, 40));
  ExpectSameText(1, 12, true, std::string(100003, 'r'));  // an earlier report appended to, ending inside a block
  ExpectSameText(1, 12, false, "");
}

TEST_F(PlainReportTest, SpansOfMonths) {
  WriteYear(3000);
  for (auto [first, last] : {std::pair{1, 1}, {3, 7}, {10, 12}, {12, 12}}) ExpectSameText(first, last, true, "");
}
