// The cash-flow report without the screen: the same request the report
// options put together, given on the command line, and the same text.
#pragma once
#include <string>
#include <vector>

struct ReportCommand {
  int firstMonth = 1, lastMonth = 12;
  bool full = false;
  std::vector<std::string> codes;  // the categories picked, in report order; none: all
  std::string note;                // UTF-8, as typed at the note question
  std::string output;              // a file appended to, as the program does; empty: `outFd`
};

// Writes the report of the open year (OpenYear, ApplyToolSettings first).
// A code that is no category is a DataError; errors of files are FileError.
void RunReport(const ReportCommand& command, int outFd);
