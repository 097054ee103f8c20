// What the report options (F4) and the command-line tool hand to the report
// builder: the categories to report, in report order, the span of months,
// the kind of report and where its text goes.
#pragma once
#include <string>
#include <vector>

#include "store/categories.h"

enum class ReportKind { kSummary, kFull };

// Where a report's text goes.
struct ReportDestination {
  enum Kind { kPrinter, kScreen, kFile };
  Kind kind = kFile;
  int port = 0;          // kPrinter: 1 to 3, the ports LPT1 to LPT3
  std::string fileName;  // kScreen: the screen report file, started empty; kFile: a file appended to
};

struct ReportRequest {
  std::vector<CategoryRecord> categories;  // all of the year's, or those picked, as records
  int firstMonth = 1;                      // 1 to 12
  int lastMonth = 12;                      // not before firstMonth
  ReportKind kind = ReportKind::kSummary;
  ReportDestination destination;
  std::string year = "0000";  // "YYYY": the open year, whose last two digits the period shows
  std::string userName;       // the settings' name, as the heading shows it
  char currency = '$';        // the settings' currency character
};

// A month (1 to 12) as its two digits, as the dialog and the report show it.
std::string MonthDigits(int month);

// The destination a name stands for, as DOS opened names: "LPT1" to "LPT3"
// are the printer ports, any other name a file.
ReportDestination DestinationNamed(const std::string& name);

// The destination's name as messages give it: "LPT1" to "LPT3", or the file's name.
std::string DestinationName(const ReportDestination& destination);
