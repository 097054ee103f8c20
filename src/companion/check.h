// A check of a ledger folder's files: per file its record count and every
// fault the program would stumble on or silently live with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The years that have an entry file or a category file in the current folder, in order.
std::vector<std::string> YearsInFolder();

// Checks the year's entry file and category file, appending the findings to
// `report`; returns the number of faults. A year with neither file is one fault.
int64_t CheckYear(const std::string& year, std::string& report);

// Checks PERSONAL.DAT the same way (a missing one is no fault: the program
// makes it at its next start).
int64_t CheckSettings(std::string& report);
