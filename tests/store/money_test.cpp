/*
 * Checks the way from text to number, from number to Money (a whole count of 1/10000 units) and
 * from Money back to text. Tables of cases are walked in loops that stream the input into the
 * expectation, so a failure names its case. The tests touch no files or shared state and can run
 * in any order.
 */
#include "store/money.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

// Blanks, tabs and line ends are dropped wherever they stand, so "1 E 2" reads as 1E2 = 100.
// Reading ends at the first character that cannot continue the number, and an exponent without
// digits counts for nothing.
TEST(ReadNumber, FollowsTheReadingRule) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},           {"abc", 0},       {"25", 25},          {"  -25.5", -25.5},
      {"1 2 3", 123},    {"\t1\n2", 12},   {"1,250.00", 1},     {"1-2", 1},
      {".5", 0.5},       {"-.5", -0.5},    {"5.", 5},           {"1.2.3", 1.2},
      {"1E3", 1000},     {"1D3", 1000},    {"2e-2", 0.02},      {"1E", 1},
      {"1E+", 1},        {"+7", 7},        {"--1", 0},          {"-", 0},
      {".", 0},          {"12x4", 12},     {"1 E 2", 100},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ToMoney, RoundsHalfToEvenAtFourDecimals) {
  EXPECT_EQ(ToMoney(25), 250000);
  EXPECT_EQ(ToMoney(-25.5), -255000);
  EXPECT_EQ(ToMoney(ReadNumber("1.23456")), 12346);
  // 0.03125 and 0.09375 are exact in binary: 312.5 and 937.5 units
  EXPECT_EQ(MoneyFromText("0.03125"), 312);
  // 937.5 lies between 937 and 938 and goes to the even 938, while 312.5 goes down to 312;
  // rounding halves up or cutting them off would fail one of the two.
  EXPECT_EQ(MoneyFromText("0.09375"), 938);
  EXPECT_EQ(MoneyFromText("-0.03125"), -312);
  EXPECT_EQ(RoundWhole(2.5), 2);
  EXPECT_EQ(RoundWhole(3.5), 4);
  EXPECT_EQ(RoundWhole(-2.5), -2);
}

TEST(ToMoney, OutsideTheRangeIsAnOverflowError) {
  // The last text is 2^63 units, one more than INT64_MAX holds.
  for (const char* text : {"1e15", "-1e15", "1e400", "922337203685477.5808"}) {
    try {
      MoneyFromText(text);
      ADD_FAILURE() << text;
    } catch (const FileError& e) {
      EXPECT_EQ(e.Description(), "Overflow") << text;
    }
  }
  EXPECT_NO_THROW(MoneyFromText("922337203685477"));
  // the range's low end is in it: -2^63 is a double exactly
  EXPECT_EQ(MoneyFromText("-922337203685477.5808"), INT64_MIN);
  EXPECT_EQ(RoundWhole(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(MoneyFromText("99999999999"), 999999999990000);
  EXPECT_THROW(AddMoney(INT64_MAX, 1), FileError);
  EXPECT_EQ(AddMoney(-5, 3), -2);
}

TEST(PlainNumber, BlankOrMinusThenDigitsThenBlank) {
  EXPECT_EQ(PlainNumber(0), " 0 ");
  EXPECT_EQ(PlainNumber(45), " 45 ");
  EXPECT_EQ(PlainNumber(-3), "-3 ");
  struct {
    Money value;
    const char* text;
  } money[] = {{0, " 0 "},           {-1, "-0.0001 "},    {5000, " 0.5 "},
               {-625000, "-62.5 "},  {12345, " 1.2345 "}, {10000, " 1 "},
               {INT64_MIN, "-922337203685477.5808 "}};
  for (auto m : money) EXPECT_EQ(PlainMoney(m.value), m.text) << m.value;
}

// An unused place or comma becomes a blank, a minus takes up a place, and a number too wide for
// its places is written whole after a %. Thus -99,999,999.99 needs one place more than the first
// format has.
TEST(FormatPlaces, AmountFieldAndTheOtherFormats) {
  struct Case {
    const char* format;
    Money value;
    const char* text;
  } cases[] = {
      {" ##,###,###.##", 12345000, "      1,234.50"},
      {" ##,###,###.##", 5000, "          0.50"},
      {" ##,###,###.##", 0, "          0.00"},
      {" ##,###,###.##", 999999999900, " 99,999,999.99"},
      {" ##,###,###.##", 1234567890000, " %123,456,789.00"},
      {" ##,###,###.##", -255000, "        -25.50"},
      {" ##,###,###.##", -999999999900, " %-99,999,999.99"},
      {" ##,###,###.##", 1250, "          0.13"},  // halves away from zero
      {" ##,###,###.##", -1250, "         -0.13"},
      {" ##,###,###.##", -49, "          0.00"},
      {"#,###,###.##", 12500000, "    1,250.00"},
      {"= #,###,###.##", 10005000, "=     1,000.50"},
      {"= #,###,###.##", 1000000000000, "= %100,000,000.00"},
      {" (###.## %)", 750000, " ( 75.00 %)"},
      {" (###.## %)", 1000000, " (100.00 %)"},
      {" (###.## %)", 10000000, " (%1000.00 %)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatPlaces(c.format, c.value), c.text) << c.format << " " << c.value;
  EXPECT_EQ(FormatAmount(12345000).size(), 14u);
  EXPECT_EQ(FormatAbsAmount(-255000), "         25.50");
  EXPECT_EQ(FormatAbsAmount(INT64_MIN), " %922,337,203,685,477.58");
}
