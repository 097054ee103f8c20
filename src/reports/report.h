// The cash-flow report: summaries of the money that went out and came in per
// category with shares and bars, the totals and the surplus or deficit, and
// for the full kind every entry; to a printer port, a file or the screen.
#pragma once
#include <string>

#include "reports/options.h"
#include "store/report_files.h"

// The screen report file and the report's scratch files, in the scratch path.
std::string ScreenReportFile();
std::string IncomeFile();
std::string ExpenseFile();

// Writes the report of the staged entries to `out` and closes it: the text
// the builder writes, with the shade bars and without the form feed when
// `screen`. The screen-free part of the builder, which the command-line tool
// shares. Errors are FileError.
void WriteReport(ReportOutput& out, const ReportRequest& request, const ReportEntries& staged,
                 const std::string& note, bool screen);

// Asks for the optional note, stages the entries and writes the report. A
// report that fails while it is written is abandoned with its error shown
// (what was written stays written); errors before that go to the caller.
void BuildReport(const ReportRequest& request);
