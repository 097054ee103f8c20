// What the terminal says of itself: whether a descriptor is one, and through
// terminfo what it can show.
#pragma once

// The number of colours the terminal has (8 when terminfo does not know it).
int TerminalColorCount(int fd);
// Whether a descriptor is a terminal (text for it is for people to read).
bool IsTerminal(int fd);
