// The colour configuration screen: samples of every colour slot, stepped one
// value at a time, with the defaults a choice away.
#pragma once
#include "store/settings.h"

// Changes the program-wide colours at once; " Save Colors and EXIT" writes
// them into `settings` and the settings file, ESC keeps them for this run only.
void ColorConfiguration(PersonalSettings& settings);

// The value after `value` in the slot's range (0 to 15, backgrounds 0 to 7).
int NextColorValue(int slot, int value);
