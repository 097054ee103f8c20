// The help page about navigating the program, leading on to the manual and
// the about text (the ledger folder's own, else those installed with the
// program).
#pragma once

constexpr const char* kManualFileName = "pwl.man";
constexpr const char* kAboutFileName = "aboutpwl.txt";

// Stays until ESC; the caller redraws afterwards.
void HelpScreen();
