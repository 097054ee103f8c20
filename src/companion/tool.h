// purseworth-tool: the year files of a ledger folder from the command line —
// export, report, check and import — and the declarations of its commands
// and options, from which its help and its command line are made.
#pragma once
#include <string>
#include <vector>

#include "companion/arguments.h"

constexpr int kToolOk = 0;
constexpr int kToolDataError = 1;   // a fault in the data or a file
constexpr int kToolUsageError = 2;  // a command line it cannot run

// A subcommand, declared once: the general help lists it by its summary,
// and its own help and the reading of its command line come from its options.
struct ToolCommand {
  std::string name;     // "export"
  std::string summary;  // one line for the list of commands
  std::string about;    // the paragraph its help begins with
  std::vector<OptionDeclaration> options;
  int (*run)(const Options& options, int outFd, int errFd);
  std::string operand = "";  // the one argument it takes besides its options ("DIR"); empty: none
};

// The subcommands, in the order the help lists them.
const std::vector<ToolCommand>& ToolCommands();
// The options of the tool itself, given before the command (-C, --help, --version).
const std::vector<OptionDeclaration>& ToolOptions();

// Runs the tool with its arguments (without the program's name) in the
// current folder; output goes to `outFd`, messages to `errFd`. Returns the
// exit status. A console must be installed (for the report's date).
int RunTool(const std::vector<std::string>& args, int outFd, int errFd);
