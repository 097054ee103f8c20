// The text of the cash-flow report: summaries of the money that went out and
// came in per category with shares and bars, the totals and the surplus or
// deficit, and for the full kind every entry. F4 and the command-line tool
// write the same text from it.
#pragma once
#include <string>

#include "store/report_files.h"

// What the report options hand to the report builder, all texts.
struct ReportRequest {
  std::string categorySource;  // the category file, or the selection file
  std::string firstMonth;      // "01" to "12"
  std::string lastMonth;       // not before firstMonth
  std::string kind;            // "S" summary, "F" full
  std::string destination;     // "LPT1" to "LPT3", the screen report file, or a file name
};

// Writes the report of the staged entries to `out` and closes it: the shade
// bars and no form feed when `screen` (the report shown on the screen).
// Errors are FileError.
void WriteReport(ReportOutput& out, const ReportRequest& request, const ReportEntries& staged,
                 const std::string& note, bool screen);
