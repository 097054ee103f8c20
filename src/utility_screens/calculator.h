// The pop-up calculator: one operation at a time on amounts, the result
// carried into the next when the user asks again.
#pragma once
#include <optional>

#include "store/money.h"

// Opens the calculator with its first operand at row y, column x; the caller
// redraws its screen afterwards.
void Calculator(int y, int x);

// first op second ("-", "+", "*", "/"), rounded to four decimals; nothing when
// the result lies outside the range of Money. `second` is never 0 for "/".
std::optional<Money> Calculate(Money first, char op, Money second);
