// Decimal numbers as the companion reads them exactly.
#include "companion/text.h"

#include <gtest/gtest.h>

TEST(ParseDecimal, DigitsWithUpToFourDecimalsInTheRangeOfMoney) {
  struct {
    const char* text;
    char point;
    bool read;
    Money value;
  } cases[] = {
      {"12.5", '.', true, 125000},       {"-0.0001", '.', true, -1},       {"7", '.', true, 70000},
      {"12,34", ',', true, 123400},      {"12,34", '.', false, 0},         {"1.23456", '.', false, 0},
      {".5", '.', false, 0},             {"5.", '.', false, 0},            {"", '.', false, 0},
      {"-", '.', false, 0},              {"1.2.3", '.', false, 0},         {"+1", '.', false, 0},
      {"922337203685477.5807", '.', true, INT64_MAX},
      {"-922337203685477.5808", '.', true, INT64_MIN},
      {"922337203685477.5808", '.', false, 0},
      {"-922337203685477.5809", '.', false, 0},
      {"99999999999999999999", '.', false, 0},  // too many digits
      {"9999999999999999999", '.', false, 0},   // digits that fit, but not once scaled to four decimals
  };
  for (auto c : cases) {
    Money value = 42;
    EXPECT_EQ(ParseDecimal(c.text, c.point, value), c.read) << c.text;
    EXPECT_EQ(value, c.read ? c.value : 42) << c.text;  // nothing is written for a text not read
  }
}
