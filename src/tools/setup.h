// The setup screen: user name, passcode, currency character, colours,
// scratch path, reminder mode and the ten reminders, each change written to
// the settings file at once.
#pragma once
#include <string>

// The screen of F10 on the main screen; the caller redraws afterwards.
void SetupScreen();

// The system's plain line input at row, column: typed characters echo,
// Backspace takes the last one back, ENTER ends. At most `limit` characters.
std::string ReadPlainLine(int row, int column, size_t limit);
