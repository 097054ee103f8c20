// The cash-flow report built on the screen: the optional note, the wait
// boxes, and the text to a printer port, a file or the screen.
#pragma once
#include <string>

#include "reports/text.h"

// The screen report file, in the scratch path.
std::string ScreenReportFile();

// Asks for the optional note, stages the entries and writes the report. A
// report that fails while it is written is abandoned with its error shown
// (what was written stays written), and so is one whose sums overflow
// ("Overflow"); other errors before that go to the caller.
void BuildReport(const ReportRequest& request);
