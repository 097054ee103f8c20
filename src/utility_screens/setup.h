// The setup screen: user name, passcode, currency character, colours,
// scratch path, reminder mode and the ten reminders, each change written to
// the settings file at once.
#pragma once

// The screen of F10 on the main screen; the caller redraws afterwards.
void SetupScreen();
