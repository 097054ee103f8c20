/*
 * Checks finished reports as text, by whole bytes or by lines at fixed offsets, in files, at
 * printer ports and on the screen shown when a report fails. A test fills a request, runs it
 * through Report and usually splits the result with Lines; At finds a heading from which
 * neighbouring lines are counted, so a layout change shifts those offsets. Reports are appended to
 * a file that already exists, so a test that reuses a name must remove the file or allow for its
 * earlier bytes. Injected write failures are switched off with FailStepAt(0, 0) before the results
 * are read.
 */
#include "report_screen/report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "globals/globals.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "store/fileio.h"
#include "support/report_fixture.h"

namespace {

// The report's lines, without their CR LF.
std::vector<std::string> Lines(const std::string& report) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find("\r\n", at);
    // A last line without CR LF is kept as well. Text that ends in CR LF yields no empty line
    // after it, because the position then equals the size and the loop stops.
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The number of the first line that begins with `start`, or the line count.
size_t At(const std::vector<std::string>& lines, const std::string& start) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0) return i;
  return lines.size();
}

// Stands directly above the category lines. With no such line it is three lines above the total,
// which is how the tests below recognise an empty summary.
const std::string kColumnHeads = " Category              Sub Total             Graph";

}  // namespace

TEST_F(ReportTest, AFullReportOfAllCategories) {
  // the typed note keeps its trailing blanks up to the field's width
  EXPECT_EQ(Report(Request('F', 1, 12, "out.txt"), "y  Quarterly review<ENTER>"), Golden("full_all.txt"));
  // the entries of the report are held in memory: no income or expense scratch file
  EXPECT_EQ(FolderFiles(), "2026CATS.DAT 2026PWL.DAT out.txt ");
}

// The dialog must reach this same golden text when Housing and Food are picked by hand in this
// order, so the order of request.categories matters.
TEST_F(ReportTest, ASummaryOfPickedCategoriesOverAMonthSpan) {
  ReportRequest request = Request('S', 10, 12, "out.txt");
  request.categories = {{"HO", Fit("Housing", 16)}, {"FO", Fit("Food", 16)}};
  EXPECT_EQ(Report(request), Golden("summary_picked.txt"));
}

TEST_F(ReportTest, TheSectionsHoldTheReportedEntriesByCategory) {
  // the categories AU FO GI HO PA XX are groups 0 to 5
  const ReportEntries staged = StageReportEntries(Request('F', 1, 12, "out.txt"), pw.entryFileName);
  EXPECT_EQ(staged.income.groupCount, (std::vector<int64_t>{0, 0, 1, 0, 3, 0}));  // Gifts' zero amount is income
  EXPECT_EQ(staged.expense.groupCount, (std::vector<int64_t>{2, 2, 0, 1, 0, 0}));
  // Money counts ten-thousandths, so this is 350.00 for the two Auto entries.
  EXPECT_EQ(staged.expense.groupSum[0], 3500000);  // made positive
  // The index is the month number: slot 10 is October with 50.00. November could not be this low,
  // as it holds the rent of 1,200.00.
  EXPECT_EQ(staged.expense.monthSum[10], 500000);
  // their entries, in the order of the file
  auto notes = [&](const ReportSection& section, size_t group) {
    std::vector<std::string> notes;
    // A section holds record numbers, not entries. Items yields them in runs, and each number is
    // looked up again in staged.entries, which must therefore still be held.
    for (std::span<const uint32_t> run : staged.Items(section, group))
      for (uint32_t k : run) notes.push_back(Trim(EntryView(staged.entries->record(k)).note()));
    return notes;
  };
  EXPECT_EQ(notes(staged.expense, 0), (std::vector<std::string>{"fuel", "repair"}));
  EXPECT_EQ(notes(staged.income, 4), (std::vector<std::string>{"salary november", "salary october", "bonus"}));
  // With false as the last argument only the counts and sums are made. No runs or records are
  // kept, so Items has nothing to offer for such a result.
  const ReportEntries summary = StageReportEntries(Request('S', 1, 12, "out.txt"), pw.entryFileName, false);
  EXPECT_TRUE(summary.runs.empty());
  EXPECT_EQ(summary.entries, nullptr);
}

TEST_F(ReportTest, SurplusDeficitOrNeither) {
  struct {
    int first, last;
    const char* line;  // nullptr: neither line
  } cases[] = {
      {10, 11, " a SURPLUS of    $      3,750.00"},
      {12, 12, " a DEFICIT of    $        150.00"},
      {7, 7, nullptr},  // 300.00 in and out
      {8, 9, nullptr},  // nothing in the months
  };
  for (auto c : cases) {
    std::vector<std::string> lines = Lines(Report(Request('S', c.first, c.last, "out.txt")));
    // The next case writes to the same name, and its report would otherwise follow this one,
    // leaving At to find the older headings.
    std::filesystem::remove("out.txt");
    // The result line is the second after the IN total. When income equals expense that place is
    // blank and the dashed rule follows at once.
    size_t result = At(lines, " Total Money IN ->") + 2;
    if (c.line) {
      EXPECT_EQ(lines[result], c.line);
    } else {
      EXPECT_EQ(lines[result], "") << c.first;
      EXPECT_EQ(lines[result + 1], std::string(78, '-')) << c.first;
    }
  }
  // no entries in the months: both summaries empty
  std::vector<std::string> empty = Lines(Report(Request('S', 8, 9, "out.txt")));
  EXPECT_EQ(empty[At(empty, " Total Money OUT ->") - 3], kColumnHeads);
  EXPECT_EQ(empty[At(empty, " Total Money OUT ->")], " Total Money OUT -> $          0.00");
  EXPECT_EQ(empty[At(empty, " Total Money IN ->") - 3], kColumnHeads);
  EXPECT_EQ(empty[At(empty, " Total Money IN ->")], " Total Money IN ->  $          0.00");
}

TEST_F(ReportTest, SharesAndBars) {
  // The largest amount gets 34 bars and the others their proportion of it, so 50.00 beside 150.00
  // gives 11.33, drawn as 11. The percentage is of the total instead. An amount longer than 13
  // characters, such as 123,456,789.00, is printed whole behind a % sign.
  struct {
    std::vector<Money> amounts;  // expenses of categories A, B ... in hundredths
    std::vector<std::string> lines;
  } cases[] = {
      {{15000, 5000},
       {"A               $        150.00 ( 75.00 %) " + std::string(34, '|'),
        "B               $         50.00 ( 25.00 %) " + std::string(11, '|')}},
      // the largest share 68.00: 1.00 gives 0.5 bars and 3.00 gives 1.5, both to even
      {{6800, 100, 300, 2800},
       {"A               $         68.00 ( 68.00 %) " + std::string(34, '|'),
        "B               $          1.00 (  1.00 %) ", "C               $          3.00 (  3.00 %) ||",
        "D               $         28.00 ( 28.00 %) " + std::string(14, '|')}},
      // shares of 0.00005 and 0.00015 round to even at four decimals
      {{1, 3, 19996},
       {"A               $          0.01 (  0.00 %) ", "B               $          0.03 (  0.02 %) ",
        "C               $        199.96 ( 99.98 %) " + std::string(34, '|')}},
      {{1234567890}, {"A               $ 12,345,678.90 (100.00 %) " + std::string(34, '|')}},
      {{12345678900, 1},
       {"A               $ %123,456,789.00 (100.00 %) " + std::string(34, '|'),
        "B               $          0.01 (  0.00 %) "}},
  };
  for (auto& c : cases) {
    std::vector<CategoryRecord> categories;
    std::vector<LedgerEntry> entries;
    for (size_t i = 0; i < c.amounts.size(); ++i) {
      std::string code = {static_cast<char>('A' + i), ' '};
      categories.push_back({code, Fit(code.substr(0, 1), 16)});
      // The factor 100 turns hundredths into the ten-thousandths of Money, and the minus sign
      // makes the entry an expense: 15000 becomes -1500000, or 150.00 going out.
      entries.push_back(Entry("05-01-26", code, -c.amounts[i] * 100, "x"));
    }
    WriteCategories("2026CATS.DAT", categories);
    WriteEntries("2026PWL.DAT", entries);
    std::vector<std::string> lines = Lines(Report(Request('S', 1, 12, "out.txt")));
    std::filesystem::remove("out.txt");
    // The first category line has index 9 because no note is written. The blank line checked after
    // the loop proves that no further category follows.
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[9 + i], c.lines[i]);
    EXPECT_EQ(lines[9 + c.lines.size()], "");
  }
}

TEST_F(ReportTest, AZeroIncomeIsALineItemButNoSummaryLine) {
  std::vector<std::string> lines = Lines(Report(Request('F', 6, 6, "out.txt")));
  EXPECT_EQ(lines[At(lines, " Total Money IN ->") - 3], kColumnHeads);  // no IN summary line
  EXPECT_TRUE(Has(lines, " Category: Gifts           "));
  EXPECT_TRUE(Has(lines, " 06-01-26  $          0.00  birthday card                           "));
  EXPECT_FALSE(Has(lines, " Category: Food            "));  // its entries lie outside the month
}

TEST_F(ReportTest, ANoteOfBlanksIsNotWritten) {
  std::string plain = Report(Request('S', 1, 12, "plain.txt"));
  // Two file names are used because a second report to the same file would be appended and could
  // never equal the first.
  EXPECT_EQ(Report(Request('S', 1, 12, "blank.txt"), "y   <ENTER>"), plain);
  EXPECT_EQ(Lines(plain)[5], " --- Summary of money that went OUT ---");
}

TEST_F(ReportTest, ReportsToOneFileFollowEachOther) {
  ReportRequest request = Request('S', 10, 12, "out.txt");
  WriteFileBytes("out.txt", "kept\r\n");
  Report(request);
  // Skips the 6 bytes of the earlier content, so that one holds a single report to compare against
  // both copies.
  std::string one = ReadFileBytes("out.txt").substr(6);
  EXPECT_EQ(Lines(one).back(), "\f");
  EXPECT_EQ(Report(request), "kept\r\n" + one + one);
}

TEST_F(ReportTest, ALongReportIsMadeInPartsAsItIsPrintedLineByLine) {
  // enough entries for a text of many blocks, some with amounts too wide for the field
  std::vector<LedgerEntry> entries;
  // ZZ is in no category, so its entries must not show up. The sign below follows i % 3 and the
  // code i % 6, so AU and HO receive only income and the other codes only expenses.
  const char* codes[] = {"AU", "FO", "GI", "HO", "PA", "ZZ"};
  for (int i = 0; i < 90000; ++i) {
    // Every 7919th entry, beginning with entry 0, is 123,456,789.00. The others run from 0.0001 to
    // 999.9999, which brings in fractions of a cent.
    Money amount = (i % 7919 == 0 ? 1234567890000 : 1 + i * 3571 % 9999999) * (i % 3 == 0 ? 1 : -1);
    char date[9];
    std::snprintf(date, sizeof date, "%02d-%02d-26", 1 + i % 12, 1 + i % 28);
    entries.push_back(Entry(date, codes[i % 6], amount, "entry " + std::to_string(i)));
  }
  WriteEntries("2026PWL.DAT", entries);
  // appended after a start that ends inside a block of the file
  const std::string kept(1001, 'k');
  WriteFileBytes("file.txt", kept);
  const std::string file = Report(Request('F', 1, 12, "file.txt"));
  ASSERT_GT(file.size(), 16u * 256 * 1024);  // of many blocks, from many parts
  Report(Request('F', 1, 12, "LPT2"));
  // The file already began with the 1001 bytes of kept, while the port receives the report alone.
  EXPECT_EQ(kept + console->printed[2], file);
  std::vector<std::string> lines = Lines(file);
  EXPECT_TRUE(Has(lines, " 01-01-26  $" + FormatAmount(1234567890000) + "  " + Fit("entry 0", 40)));

  // a disk that fills part of the way through keeps what was written before
  console->pauses.clear();
  console->pauseScreens.clear();
  // A late write is made to fail so that earlier ones have already reached the file. The part left
  // must be a true beginning of the full text, neither empty nor complete.
  FailStepAt(7, ENOSPC);
  Report(Request('F', 1, 12, "part.txt"));
  FailStepAt(0, 0);
  ASSERT_EQ(console->pauseScreens.size(), 1u);
  // Cols reads the current screen, so the picture saved during the error's pause is put back
  // first.
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(12, 20, 38), "Disk full: part.txt");
  const std::string part = ReadFileBytes("part.txt");
  EXPECT_FALSE(part.empty());
  EXPECT_LT(part.size(), file.size() - kept.size());
  EXPECT_EQ(file.substr(kept.size(), part.size()), part);
}

TEST_F(ReportTest, ToAPrinterPort) {
  std::string file = Report(Request('F', 1, 12, "file.txt"));
  Report(Request('F', 1, 12, "LPT2"));
  EXPECT_EQ(console->printed[2], file);
  EXPECT_FALSE(std::filesystem::exists("LPT2"));
}

namespace {

// A console whose printer ports are plain files in place of the devices.
class FilePrinterConsole : public HeadlessConsole {
 public:
  std::unique_ptr<PrinterPort> OpenPrinter(int port) override {
    // Ports count from 1 but the device files from 0, so LPT1 is lp0. The second argument is the
    // name that error messages show.
    return OpenDevicePrinter("lp" + std::to_string(port - 1), "LPT" + std::to_string(port));
  }
};

}  // namespace

TEST_F(ReportTest, ToAPrinterDevice) {
  std::string file = Report(Request('S', 1, 12, "file.txt"));
  // Destroys the old console before the new one is constructed; assignment alone would construct
  // the new one first.
  console.reset();
  console = std::make_unique<FilePrinterConsole>();
  console->date = "12-22-2026";
  // The device file has to exist beforehand, since opening a port does not create it. LPT3 fails
  // below because there is no lp2.
  WriteFileBytes("lp0", "");
  Report(Request('S', 1, 12, "LPT1"));
  EXPECT_EQ(ReadFileBytes("lp0"), file);
  // no device node: the port is unavailable
  Report(Request('S', 1, 12, "LPT3"));
  Screen() = console->pauseScreens.at(0);
  EXPECT_EQ(Cols(12, 20, 43), "Device unavailable: LPT3");
}

TEST_F(ReportTest, AFifoThatNothingReadsIsNotWaitedOn) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // Opening a FIFO for writing normally blocks until a reader opens it, which would hang here. The
  // output is constructed outside the try block, so the error is expected from the first WriteLine
  // and not from the constructor.
  ReportOutput out(ReportDestination{ReportDestination::kFile, 0, "pipe"});
  try {
    out.WriteLine("Cashflow Record");
    ADD_FAILURE() << "a FIFO without a reader was opened";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Device unavailable: pipe");
  }
}

TEST_F(ReportTest, AReportThatFailsIsAbandonedWithItsError) {
  struct {
    const char* destination;
    int openError, writeError, failWrite;
    const char* message;
  } cases[] = {
      {"nodir/out.txt", 0, 0, 0, "Path not found: nodir/out.txt"},
      {"LPT1", ENODEV, 0, 0, "Device unavailable: LPT1"},
      {"LPT3", 0, EIO, 0, "Device timeout: LPT3"},
      {"2026PWL.DAT", 0, 0, 0, "Permission denied: 2026PWL.DAT"},  // a data file is never appended to
      {"./2026CATS.DAT", 0, 0, 0, "Permission denied: ./2026CATS.DAT"},
      {"2025pwl.dat", 0, 0, 0, "Permission denied: 2025pwl.dat"},  // any year's, in any letter case
      {"personal.dat", 0, 0, 0, "Permission denied: personal.dat"},
      {"out.txt", 0, 0, 1, "Disk full: out.txt"},  // the report's text is its first write
  };
  // Gives the lower-case request for 2025pwl.dat a real file to endanger. The contents saved next
  // show afterwards that no refused report changed a data file.
  WriteEntries("2025PWL.DAT", {Entry("12-31-25", "FO", -100, "last year")});
  const std::string entries = ReadFileBytes("2026PWL.DAT"), categories = ReadFileBytes("2026CATS.DAT");
  const std::string lastYear = ReadFileBytes("2025PWL.DAT");
  for (auto c : cases) {
    console->beeps = 0;
    console->pauses.clear();
    console->pauseScreens.clear();
    console->printerOpenError.clear();
    console->printerWriteError.clear();
    // The fourth character of LPT1 or LPT3 is the port digit. Only the printer cases set these two
    // errors, so other names are never read this way.
    if (c.openError) console->printerOpenError[c.destination[3] - '0'] = c.openError;
    if (c.writeError) console->printerWriteError[c.destination[3] - '0'] = c.writeError;
    FailStepAt(c.failWrite, ENOSPC);
    Report(Request('F', 1, 12, c.destination));
    FailStepAt(0, 0);
    EXPECT_EQ(console->beeps, 1) << c.destination;
    EXPECT_EQ(console->pauses, std::vector<int>{2}) << c.destination;
    ASSERT_EQ(console->pauseScreens.size(), 1u);
    Screen() = console->pauseScreens[0];
    std::string message = c.message;
    // The message starts in column 20, so its last column is 19 plus its length.
    EXPECT_EQ(Cols(12, 20, 19 + static_cast<int>(message.size())), message);
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), categories);
  EXPECT_EQ(ReadFileBytes("2025PWL.DAT"), lastYear);
  // This data file did not exist before, so the refusal must also come before anything is created.
  EXPECT_FALSE(std::filesystem::exists("personal.dat"));
  // what was written before the disk filled stays written
  std::string part = ReadFileBytes("out.txt");
  EXPECT_FALSE(part.empty());
  // The very first write fails, yet some of its text must remain. It is compared with a fresh
  // complete report, of which it has to be the beginning.
  EXPECT_EQ(Report(Request('F', 1, 12, "whole.txt")).substr(0, part.size()), part);
}

TEST_F(ReportTest, LineItemsShowTheAmountField) {
  // The values sit around rounding and width limits: 50 is exactly half a cent and 49 just under
  // it, 9999950 is 999.995, and 999999999950 is 99,999,999.995, where rounding up needs another
  // digit. FormatAmount also builds the expected text, so this checks the line around the amount,
  // not the rounding itself.
  const Money amounts[] = {0,        50,        49,         99900,        1000000,      9999949,
                           9999950,  12345000,  10000000000, 999999999900, 999999999950, 1234567890000};
  std::vector<LedgerEntry> entries;
  for (Money m : amounts) entries.push_back(Entry("05-01-26", "PA", m, "pay"));
  WriteEntries("2026PWL.DAT", entries);
  std::vector<std::string> lines = Lines(Report(Request('F', 5, 5, "out.txt")));
  size_t first = At(lines, " 05-01-26");
  for (size_t i = 0; i < std::size(amounts); ++i)
    EXPECT_EQ(lines[first + i], " 05-01-26  $" + FormatAmount(amounts[i]) + "  " + Fit("pay", 40)) << amounts[i];
}

TEST_F(ReportTest, ACodeStandingTwiceInTheSourceCountsTwiceAsItsLoopsDo) {
  WriteCategories("2026CATS.DAT", {{"HO", Fit("Housing", 16)}, {"FO", Fit("Food", 16)}, {"HO", Fit("Home", 16)}});
  std::vector<std::string> lines = Lines(Report(Request('F', 10, 12, "out.txt")));
  // The rent of 1,200.00 is counted once for each of the two HO categories, and both lines show
  // the doubled sum. The shares therefore add up to more than 100 %.
  EXPECT_EQ(lines[9], "Housing         $      2,400.00 ( 94.12 %) " + std::string(34, '|'));
  EXPECT_EQ(lines[10], "Food            $        150.00 (  5.88 %) ||");
  EXPECT_EQ(lines[11], "Home            $      2,400.00 ( 94.12 %) " + std::string(34, '|'));
  // The total is 2 x 1,200.00 + 150.00 and not the sum of the three lines, which would be
  // 4,950.00. The share of 94.12 % is 2,400.00 of this 2,550.00.
  EXPECT_EQ(lines[At(lines, " Total Money OUT")], " Total Money OUT -> $      2,550.00");
  const std::string rent = " 11-01-26  $      1,200.00  " + Fit("rent", 40);
  size_t home = At(lines, " Category: Home");
  // The items begin two lines below the category heading. The single rent entry is listed twice
  // under each HO name, matching the doubled sums.
  EXPECT_EQ(lines[At(lines, " Category: Housing") + 2], rent);
  EXPECT_EQ(lines[At(lines, " Category: Housing") + 3], rent);
  EXPECT_EQ(lines[home + 2], rent);
  EXPECT_EQ(lines[home + 3], rent);
}
