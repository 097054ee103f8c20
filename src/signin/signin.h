// The sign-in, the reminders and the hide key: the screens that lock and
// unlock the program, shared by the main screen and the screens it starts.
#pragma once
#include <string>

// Thrown to end the program from inside a screen (three wrong passcodes).
struct ProgramEnd {
  int status;
};

// Reads or creates the settings, stamps today as the last start-up, asks for
// the passcode when one is set (three wrong ones end the program), applies
// the settings and shows the reminders when they are due.
void SignIn();

// The reminder screen; waits for one key.
void ShowReminders();

// Clears the screen until a key is pressed, then signs in again.
void HideScreen();
