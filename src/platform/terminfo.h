// What the terminal says of itself through terminfo.
#pragma once

// The number of colours the terminal has (8 when terminfo does not know it).
int TerminalColorCount(int fd);
