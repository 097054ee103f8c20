// The cash-flow report without the screen: the same request the report
// options put together, given on the command line, and the same text.
#pragma once
#include <string>
#include <vector>

#include "reports/staging.h"

struct ReportCommand {
  int firstMonth = 1, lastMonth = 12;
  bool full = false;
  std::vector<std::string> codes;  // the categories picked, as given, in report order; none: all
  std::string note;                // UTF-8, as typed at the note question
  std::string output;              // a file appended to, as the program does; empty: `outFd`
  ReportEncoding encoding;         // F4's bytes unless told otherwise
};

// Writes the report of the open year (OpenYear, ApplyToolSettings first).
// A code that stands for no category (MatchCategory) is a DataError, one for
// a category named before a UsageError; errors of files are FileError.
void RunReport(const ReportCommand& command, int outFd);
