// Start-up, sign-in, the reminders and the hide key.
#pragma once
#include <string>

// Thrown to end the program from inside a screen (three wrong passcodes).
struct ProgramEnd {
  int status;
};

// The program: names the year's files, signs in and runs the main screen.
// `commandLine` is the text after the program's name (the editor command).
// Returns the exit status; file errors it does not handle are thrown on.
int Main(const std::string& commandLine);

// Reads or creates the settings, stamps today as the last start-up, asks for
// the passcode when one is set (three wrong ones end the program), applies
// the settings and shows the reminders when they are due.
void SignIn();

// The reminder screen; waits for one key.
void ShowReminders();

// Clears the screen until a key is pressed, then signs in again.
void HideScreen();
