// The main screen and its command loop.
#pragma once

// Runs the main screen until the user confirms quitting.
void MainScreen();
