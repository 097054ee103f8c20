/*
 * Gives the current time in seconds, which a nonzero test value replaces, and formats such a time
 * for people.
 */
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace {

int64_t testSeconds = 0;

}  // namespace

int64_t ClockSeconds() { return testSeconds != 0 ? testSeconds : static_cast<int64_t>(std::time(nullptr)); }

void SetClockForTests(int64_t seconds) { testSeconds = seconds; }

std::string LocalTimeText(int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  struct tm local {};
  localtime_r(&time, &local);
  char text[64];
  // struct tm counts years from 1900 and months from 0: 124 and 0 print as 2024-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}
