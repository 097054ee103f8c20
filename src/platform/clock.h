// The wall clock for what the program notes the time of (a step of history),
// and that time as people read it.
#pragma once
#include <cstdint>
#include <string>

// Seconds since 1970 (UTC): the system clock, or the time a test set.
int64_t ClockSeconds();
// Test support: the clock reads `seconds` from now on; 0 gives the system clock back.
void SetClockForTests(int64_t seconds);

// A time of ClockSeconds in local time as "YYYY-MM-DD HH:MM".
std::string LocalTimeText(int64_t seconds);
