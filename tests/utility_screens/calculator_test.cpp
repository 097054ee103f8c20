#include "utility_screens/calculator.h"

#include <gtest/gtest.h>

#include "globals/globals.h"
#include "store/settings.h"
#include "support/harness.h"

class CalculatorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
  }
  void Calculate(const std::string& keys) {
    console->AddKeys(keys);
    RunUntilWaiting([] { Calculator(3, 63); });
  }
  // The first operand, the operator with the second, and the result, as shown.
  std::string First() const { return Cols(3, 65, 76); }
  std::string Second() const { return Cols(4, 63, 63) + Cols(4, 65, 76); }
  std::string Result() const { return Cols(5, 63, 79); }
};

TEST_F(CalculatorTest, OneOperationAtATime) {
  const std::string blank(1, '\0');
  struct {
    const char* keys;
    const char* first;
    const char* second;  // the operator, then the twelve places of the operand
    const char* result;
  } cases[] = {
      {"1250<ENTER><ENTER>249.5<ENTER>", "    1,250.00", "-      249.50", "=     1,000.50"},
      {"1<ENTER><DOWN><ENTER>2<ENTER>", "        1.00", "+        2.00", "=         3.00"},
      {"6<ENTER><DOWN><DOWN><ENTER>2.5<ENTER>", "        6.00", "*        2.50", "=        15.00"},
      {"10<ENTER><DOWN><DOWN><DOWN><ENTER>3<ENTER>", "       10.00", "/        3.00", "=         3.33"},
      {"9<ENTER><DOWN><DOWN><DOWN><DOWN><ENTER>4<ENTER>", "        9.00", "-        4.00", "=         5.00"},
      {"1-2<ENTER><ENTER>.5<ENTER>", "        1.00", "-        0.50", "=         0.50"},
      {"99999999<ENTER><DOWN><ENTER>1<ENTER>", "%99,999,999.00", "+        1.00", "= %100,000,000.00"},
      // "Again" carries 3.3333, not 3.33: times 3 gives 10.00, not 9.99
      {"10<ENTER><DOWN><DOWN><DOWN><ENTER>3<ENTER>y<DOWN><DOWN><DOWN><ENTER>3<ENTER>", "        3.33", "*        3.00",
       "=        10.00"},
  };
  for (auto c : cases) {
    Calculate(c.keys);
    ASSERT_TRUE(waiting) << c.keys;
    std::string first = c.first;
    EXPECT_EQ(Cols(3, 65, 64 + static_cast<int>(first.size())), first) << c.keys;
    EXPECT_EQ(Second(), c.second) << c.keys;
    std::string result = c.result;
    EXPECT_EQ(Cols(5, 63, 62 + static_cast<int>(result.size())), result) << c.keys;
    EXPECT_EQ(Cols(6, 63, 76), " Again? (y/N) ") << c.keys;
  }
  EXPECT_EQ(console->Fg(5, 70), 12);  // the result in the negative-amount colour
  EXPECT_EQ(console->Bg(5, 70), 7);
  EXPECT_EQ(console->Fg(3, 70), 15);
  EXPECT_EQ(Cols(2, 64, 75), "  RevuRure  ");
}

TEST_F(CalculatorTest, AZeroOperandClosesOrStartsOver) {
  Calculate("<ENTER>");
  EXPECT_FALSE(waiting);  // an empty first operand closes the calculator
  Calculate("abc<ENTER>");
  EXPECT_FALSE(waiting);  // letters cannot be typed: still empty

  // a zero second operand: a new box, a new first operand, the operator back at "-"
  Calculate("5<ENTER><DOWN><ENTER>0<ENTER>");
  EXPECT_EQ(First().find_first_of("0123456789"), std::string::npos) << First();
  EXPECT_EQ(Cols(4, 63, 63), std::string(1, '\0'));
  Calculate("5<ENTER><DOWN><ENTER><ENTER>7<ENTER>");
  EXPECT_EQ(First(), "        7.00");
  EXPECT_EQ(Cols(4, 63, 63), "-");
  EXPECT_EQ(Cols(6, 64, 75), " (DN Arrow) ");

  // "Again" keeps the operator; any other key than Y closes
  Calculate("8<ENTER><DOWN><ENTER>1<ENTER>Y<ENTER>1<ENTER>");
  EXPECT_EQ(Result().substr(0, 14), "=        10.00");
  Calculate("8<ENTER><ENTER>1<ENTER><ENTER>");
  EXPECT_FALSE(waiting);
}

TEST_F(CalculatorTest, AResultOutOfRangeShowsOverflow) {
  Calculate("99999999<ENTER><DOWN><DOWN><ENTER>99999999<ENTER>");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(Cols(5, 63, 70), "Overflow");
  EXPECT_EQ(Cols(6, 63, 76), " Again? (y/N) ");
  Calculate("99999999<ENTER><DOWN><DOWN><ENTER>99999999<ENTER>y<ENTER>1<ENTER>");
  EXPECT_EQ(Cols(5, 63, 78), "= %99,999,999.00");  // the first operand stayed as it was, and the operator
}

TEST(Calculate, RoundsToFourDecimalsHalvesToEven) {
  struct {
    Money first;
    char op;
    Money second;
    std::optional<Money> result;
  } cases[] = {
      {1, '*', 5000, 0},          // 0.0001 * 0.5 = 0.00005: to the even 0.0000
      {3, '*', 5000, 2},          // 0.00015: to the even 0.0002
      {-3, '*', 5000, -2},
      {100000, '/', 30000, 33333},  // 10 / 3
      {20000, '/', 30000, 6667},    // 2 / 3
      {INT64_MAX, '+', 1, std::nullopt},
      {INT64_MIN, '-', 1, std::nullopt},
      {INT64_MAX, '/', 1000, std::nullopt},
      {INT64_MAX / 2 + 1, '*', 20000, std::nullopt},
      {INT64_MAX / 2, '*', 10000, INT64_MAX / 2},
  };
  for (auto c : cases) EXPECT_EQ(Calculate(c.first, c.op, c.second), c.result) << c.first << c.op << c.second;
}
