// The dates the companion takes as a year's.
#include "companion/year.h"

#include <gtest/gtest.h>

TEST(YearDates, ADateIsMmDdYyOfTheYearAndADayPastItsMonthIsItsLast) {
  struct {
    const char* date;
    int year;
    // True needs both a real day and the given year: 12-01-25 is a good date, yet false for 2026.
    bool ofTheYear;
    // Among these cases only a day up to 31 that its month lacks gets one: 02-31-28 gives the
    // 29th, 2028 being a leap year, while 12-32-26 gives none.
    const char* lastDay;  // LastDayInstead: "" for none
  } cases[] = {
      {"12-01-26", 2026, true, ""},      {"01-31-26", 2026, true, ""},      {"12-01-25", 2026, false, ""},
      {"02-29-28", 2028, true, ""},      {"02-29-26", 2026, false, "02-28-26"}, {"02-31-28", 2028, false, "02-29-28"},
      {"11-31-26", 2026, false, "11-30-26"}, {"12-32-26", 2026, false, ""},  {"12-00-26", 2026, false, ""},
      {"13-01-26", 2026, false, ""},     {"00-10-26", 2026, false, ""},     {"12/31/26", 2026, false, ""},
      {"11-31/26", 2026, false, ""},     {"1a-01-26", 2026, false, ""},     {"1/-01-26", 2026, false, ""},
  };
  for (auto c : cases) {
    EXPECT_EQ(IsDateOfYear(c.date, c.year), c.ofTheYear) << c.date;
    EXPECT_EQ(LastDayInstead(c.date, c.year), c.lastDay) << c.date;
  }
}
