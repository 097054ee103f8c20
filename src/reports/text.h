// The text of the cash-flow report: summaries of the money that went out and
// came in per category with shares and bars, the totals and the surplus or
// deficit, and for the full kind every entry. F4 and the command-line tool
// write the same text from it.
#pragma once
#include <string>

#include "reports/request.h"
#include "reports/staging.h"

// A category's sub total in a section, as the summary shows it: its group's
// sum once per standing of its code.
Money SubTotal(const ReportEntries& staged, const ReportSection& section, size_t category);
// The share of `part` in `total`, as the summary shows it: in 1/10000, that
// is a percentage with two decimals, rounded halves to even; 0 when the
// total is 0 (the division the report skips).
int64_t ReportShare(Money part, Money total);

// Writes the report of the staged entries to `out` and closes it: the shade
// bars and no form feed when the request's destination is the screen.
// Errors are FileError.
void WriteReport(ReportOutput& out, const ReportRequest& request, const ReportEntries& staged,
                 const std::string& note);
