// Starting the external editor named on the command line.
#pragma once
#include <string>

// The shell command that opens `fileName` (none when empty) in the editor:
// the command line's editor, or the host's own editor when none was given.
// The name is quoted, and one beginning with "-" or "+" is given as "./name",
// so that it is never taken for an option.
std::string EditorCommandLine(const std::string& fileName);

// Runs it with the terminal handed over, and waits for it.
void RunEditor(const std::string& fileName);
