// The text of the cash-flow report: summaries of the money that went out and
// came in per category with shares and bars, the totals and the surplus or
// deficit, and for the full kind every entry. F4 and the command-line tool
// write the same text from it.
#pragma once
#include <string>

#include "store/report_files.h"
#include "store/report_request.h"

// Writes the report of the staged entries to `out` and closes it: the shade
// bars and no form feed when the request's destination is the screen.
// Errors are FileError.
void WriteReport(ReportOutput& out, const ReportRequest& request, const ReportEntries& staged,
                 const std::string& note);
