#include "report_screen/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "globals/globals.h"
#include "platform/errors.h"
#include "report_screen/report.h"
#include "store/categories.h"
#include "store/fileio.h"
#include "support/report_fixture.h"

namespace {

const std::string kToFile = "s<UP><ENTER>out.txt<ENTER>n";  // summary, FILE, no note
const std::string kYearFiles = "2026CATS.DAT 2026PWL.DAT ";

std::string PeriodLine() {
  std::string report = ReadFileBytes("out.txt");
  size_t start = report.find("For the period");
  return report.substr(start, report.find('\r', start) - start);
}

// 40 categories, codes A0 to D9.
void WriteFortyCategories() {
  std::vector<CategoryRecord> records;
  for (int i = 0; i < 40; ++i)
    records.push_back({std::string{static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)},
                       Fit("Category " + std::to_string(i + 1), 16)});
  WriteCategories("2026CATS.DAT", records);
}

}  // namespace

TEST_F(ReportTest, MonthsAreAskedUntilTheyMakeASpan) {
  struct {
    const char* keys;
    const char* period;
    int beeps;
  } cases[] = {
      {"5<ENTER>5<ENTER>", "05/26 through 05/26", 0},
      {"12<ENTER>", "12/26 through 12/26", 0},  // no last month asked
      {"5<ENTER>4<ENTER>5<ENTER>6<ENTER>", "05/26 through 06/26", 1},  // both asked again
      {"0<ENTER>13<ENTER>-3<ENTER><ENTER>3<ENTER>03<ENTER>", "03/26 through 03/26", 4},
      {"3<ESC>7<ESC>", "03/26 through 07/26", 0},  // ESC ends the field like ENTER
  };
  for (auto c : cases) {
    std::filesystem::remove("out.txt");
    console->beeps = 0;
    std::string keys = "a";
    keys += c.keys;
    Dialog(keys + kToFile);
    EXPECT_FALSE(waiting) << c.keys;
    EXPECT_EQ(PeriodLine(), std::string("For the period ") + c.period + ", inclusive.") << c.keys;
    EXPECT_EQ(console->beeps, c.beeps) << c.keys;
  }
  EXPECT_EQ(FolderFiles(), kYearFiles + "out.txt ");  // the scratch files are gone
}

TEST(ReportDestination, OnlyLpt1ToLpt3AreThePrinterPorts) {
  struct {
    const char* name;
    int port;  // 0: a file of that name
  } cases[] = {{"LPT1", 1}, {"LPT2", 2}, {"LPT3", 3}, {"LPT0", 0}, {"LPT4", 0}, {"LPT", 0}, {"LPT12", 0}, {"XPT1", 0}};
  for (auto c : cases) {
    const ReportDestination d = DestinationNamed(c.name);
    EXPECT_EQ(d.kind, c.port ? ReportDestination::kPrinter : ReportDestination::kFile) << c.name;
    EXPECT_EQ(d.port, c.port) << c.name;
    EXPECT_EQ(DestinationName(d), c.name);
  }
}

TEST_F(ReportTest, ATypedFileNameReachesTheFileSystemInUtf8) {
  Dialog("a1<ENTER>12<ENTER>s<UP><ENTER>report_é.txt<ENTER>n");
  EXPECT_FALSE(waiting);
  EXPECT_EQ(FolderFiles(), kYearFiles + "report_é.txt ");  // the name as purseworth-tool --output gives it
  // and the scratch path typed in setup likewise
  pw.scratchPath = "scratch_\x82/";
  EXPECT_EQ(InScratchPath("temp.$$$"), "scratch_é/temp.$$$");
}

TEST_F(ReportTest, EscLeavesTheDialogWithoutAReport) {
  for (const char* keys : {"x<ESC>", "s<ESC><ESC>", "s<ENTER><ESC>", "s<ENTER>n1<ENTER>2<ENTER><ESC>",
                           "a1<ENTER>2<ENTER>x<ESC>", "a1<ENTER>2<ENTER>s<ESC>", "a1<ENTER>2<ENTER>f<LEFT>",
                           "a1<ENTER>2<ENTER>s<F1><DOWN><DOWN><DOWN><ESC>"}) {
    Dialog(keys);
    EXPECT_FALSE(waiting) << keys;
    EXPECT_EQ(FolderFiles(), kYearFiles) << keys;
    EXPECT_TRUE(console->printed.empty()) << keys;
  }
}

TEST_F(ReportTest, ThePickerPagesByEighteenLinesSharingOne) {
  WriteFortyCategories();
  struct {
    const char* keys;
    const char* firstCode;
    bool more;
  } cases[] = {
      {"", "A0", true},
      {"<PGDN>", "B7", false},                 // 18
      {"<PGDN><PGDN>", "C2", false},           // 23, the last page
      {"<PGDN><PGDN><PGDN>", "C2", false},
      {"<PGDN><PGDN><PGUP>", "A5", false},     // 6
      {"<PGDN><PGDN><PGUP><PGUP>", "A0", true},
      {"<PGDN><F1>", "A0", true},              // another key: the first page again
  };
  for (auto c : cases) {
    Dialog(std::string("s") + c.keys);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(Cols(4, 63, 66), std::string("\x10\0", 2) + c.firstCode) << c.keys;
    EXPECT_EQ(Cols(22, 63, 78) == " (MORE...)      ", c.more) << c.keys;
  }
  // the last line of the last page
  Dialog("s<PGDN><PGDN><UP>");
  EXPECT_EQ(Cols(21, 63, 77), std::string("\x10\0D9 Category 4", 15));
}

TEST_F(ReportTest, PicksGoToTheSelectionFileOnceEach) {
  const std::string selection = InScratchPath("tempcats.$$$");
  // PgDn keeps the only page; a row below the list starts the picker again;
  // ESC picks nothing; a second pick of Housing is refused with a beep
  const std::string picks = "s<PGDN><UP><ENTER><DOWN><DOWN><DOWN><ENTER>y<ESC>y<DOWN><DOWN><DOWN><ENTER>";
  Dialog(picks);
  ASSERT_TRUE(waiting);
  std::vector<CategoryRecord> picked = AllCategories(selection);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].code + picked[0].name, "HOHousing         ");
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(Cols(5, 39, 57), "HO Housing         ");
  EXPECT_EQ(Cols(6, 39, 57), std::string(19, '\0'));
  EXPECT_EQ(Cols(6, 3, 30), "Add another category ? (y/n)");
  // N reports the picks alone, in the order picked
  Dialog(picks + "y<DOWN><ENTER>n10<ENTER>12<ENTER>" + kToFile);
  EXPECT_FALSE(waiting);
  EXPECT_EQ(ReadFileBytes("out.txt"), Golden("summary_picked.txt"));
  EXPECT_EQ(FolderFiles(), kYearFiles + "out.txt ");
}

TEST_F(ReportTest, AReportThatFailsLeavesNoScratchFile) {
  // one pick: write 1 is its record in the selection file, 2 the report's
  // text (the report's entries are held in memory, in no scratch file)
  struct {
    const char* destination;
    int failWrite;
    bool ends;  // the error ends the program rather than the report
  } cases[] = {
      {"<UP><ENTER>nodir/out.txt<ENTER>", 0, false},
      {"<UP><UP><ENTER>", 2, false},  // the screen report file
      {"<UP><ENTER>out.txt<ENTER>", 2, false},
      {"<UP><ENTER>out.txt<ENTER>", 1, true},  // the selection file, before the report
  };
  for (auto c : cases) {
    FailStepAt(c.failWrite, ENOSPC);
    bool ended = false;
    try {
      Dialog(std::string("s<ENTER>n1<ENTER>12<ENTER>s") + c.destination + "n");
    } catch (const FileError& e) {
      ended = true;
      EXPECT_EQ(e.Description(), "Disk full");
    }
    FailStepAt(0, 0);
    EXPECT_EQ(ended, c.ends) << c.destination;
    EXPECT_FALSE(waiting) << c.destination;
    EXPECT_EQ(console->beeps, c.ends ? 0 : 1) << c.destination;  // an abandoned report says so
    console->beeps = 0;
    std::filesystem::remove("out.txt");  // the report's own file keeps what was written
    EXPECT_EQ(FolderFiles(), kYearFiles) << c.destination;
  }
}

TEST_F(ReportTest, TheSelectedPanelShowsTheLatestEighteen) {
  WriteFortyCategories();
  std::string keys = "s";
  for (int i = 0; i < 20; ++i) {
    keys += i < 18 ? "" : "<PGDN>";
    for (int d = 0; d < (i < 18 ? i : i - 17); ++d) keys += "<DOWN>";
    keys += "<ENTER>y";
  }
  Dialog(keys);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(CountCategories(InScratchPath("tempcats.$$$")), 20);
  EXPECT_EQ(Cols(5, 39, 41), "A2 ");  // picks 3 to 20 on rows 5 to 22
  EXPECT_EQ(Cols(22, 39, 41), "B9 ");
  EXPECT_EQ(Cols(23, 37, 59), "\xc0" + std::string(21, '\xc4') + "\xd9");
}

TEST_F(ReportTest, AnEmptyFileNameIsAskedAgain) {
  const std::string keys = "a1<ENTER>12<ENTER>s<UP><ENTER><ENTER>";
  Dialog(keys);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(Screen().cursorRow, 24);
  EXPECT_EQ(Screen().cursorColumn, 3);
  // ESC on the empty name goes back to the menu; there ESC leaves
  Dialog(keys + "<ESC><ESC>");
  EXPECT_FALSE(waiting);
  EXPECT_EQ(FolderFiles(), kYearFiles);
}

TEST_F(ReportTest, EachPrinterPortLineSendsTheReportToItsPort) {
  Dialog("a1<ENTER>12<ENTER>s<UP><ENTER>file.txt<ENTER>n");
  const std::string file = ReadFileBytes("file.txt");
  for (auto [line, port] : {std::pair{"", 1}, {"<DOWN>", 2}, {"<DOWN><DOWN>", 3}}) {
    console->printed.clear();
    Dialog(std::string("a1<ENTER>12<ENTER>s") + line + "<ENTER>n");
    EXPECT_FALSE(waiting) << port;
    EXPECT_EQ(console->printed, (std::map<int, std::string>{{port, file}})) << port;
  }
}

TEST_F(ReportTest, OnTheScreenTheReportIsShownAndDeleted) {
  Dialog("a1<ENTER>12<ENTER>f<UP><ENTER>file.txt<ENTER>n");  // the same report to a file first
  std::string file = ReadFileBytes("file.txt");
  const std::string keys = "a1<ENTER>12<ENTER>f<UP><UP><ENTER>n";
  Dialog(keys);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(Row(1).substr(0, 31), "Cashflow Record for Pat Example");
  EXPECT_TRUE(std::filesystem::exists(ScreenReportFile()));
  // printed from the browser, the screen report is the file's with shaded bars and no form feed
  Dialog(keys + "p<ENTER><ESC>");
  EXPECT_FALSE(waiting);
  std::string screen = console->printed[1];
  ASSERT_EQ(screen.substr(screen.size() - 3), "\f\r\n");  // the browser's own form feed
  std::string expected = file.substr(0, file.size() - 3);
  std::replace(expected.begin(), expected.end(), '|', '\xb1');
  EXPECT_EQ(screen.substr(0, screen.size() - 3), expected);
  EXPECT_EQ(FolderFiles(), kYearFiles + "file.txt ");
}
