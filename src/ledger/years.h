// Year switching (F9): choose a year, and create its files from the open
// year's categories when it has none.
#pragma once

// Returns with entryFileName and categoryFileName naming the chosen year's files.
void SwitchYear();
