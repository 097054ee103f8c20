// The program's top: start-up, the sign-in and the main screen until quitting.
#pragma once
#include <string>

// The program: asks first when another program has the folder open, names
// the year's files, signs in and runs the main screen.
// `commandLine` is the text after the program's name (the editor command).
// Returns the exit status; file errors it does not handle are thrown on.
int Main(const std::string& commandLine);
