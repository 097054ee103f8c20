// purseworth-tool: the year files of a ledger folder from the command line —
// export, report, check and import.
#pragma once
#include <string>
#include <vector>

constexpr int kToolOk = 0;
constexpr int kToolDataError = 1;   // a fault in the data or a file
constexpr int kToolUsageError = 2;  // a command line it cannot run

// Runs the tool with its arguments (without the program's name) in the
// current folder; output goes to `outFd`, messages to `errFd`. Returns the
// exit status. A console must be installed (for the report's date).
int RunTool(const std::vector<std::string>& args, int outFd, int errFd);
