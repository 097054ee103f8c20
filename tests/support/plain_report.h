// The cash-flow report as its loops were first written: for every category
// the whole entry file (then the whole scratch file), one record read per
// step. The tests compare the program's text with it, and the benchmark its time.
#pragma once
#include <string>

// Writes the report (no note) for the months to `output`, appending, as a
// report to a file; the scratch files are `incomeFile` and `expenseFile`.
void PlainReport(const std::string& categoryFile, const std::string& entryFile, const std::string& firstMonth,
                 const std::string& lastMonth, bool full, const std::string& userName, const std::string& date,
                 const std::string& incomeFile, const std::string& expenseFile, const std::string& output);
