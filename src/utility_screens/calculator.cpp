/*
 * Runs a chain of single operations: a first operand, an operator picked with the down arrow, a
 * second operand, then the result. Zero, which an empty field also gives, is the way out: as first
 * operand it closes the calculator, as second it starts over. That also keeps a zero divisor from
 * reaching Calculate.
 */
#include "utility_screens/calculator.h"

#include <string>

#include "globals/globals.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"

namespace {

constexpr const char* kNumber = "#,###,###.##";

// Cycles -, +, *, / and back to -, the last step through the final return.
char NextOperator(char op) {
  switch (op) {
    case '-': return '+';
    case '+': return '*';
    case '*': return '/';
  }
  return '-';
}

void DrawCalculator(int y, int x) {
  DrawBox({y - 1, x - 2, y + 3, x + 15}, {.line = BoxLine::kDouble, .shadow = true},
          {Color(kPositiveFg), Color(kMainBarBg)});
  WriteAt(y - 1, x + 1, "  RevuRure  ");
}

// An operand typed into its field; 0 for a field without a number.
Money ReadOperand(int row, int column) {
  std::string text;
  int lastKey = 0;
  EditField(1, text, row, column, 8, lastKey);
  return MoneyFromText(text);  // eight digits at most: always within range
}

}  // namespace

std::optional<Money> Calculate(Money first, char op, Money second) {
  Money result = 0;
  switch (op) {
    case '+':
      if (__builtin_add_overflow(first, second, &result)) return std::nullopt;
      return result;
    case '-':
      if (__builtin_sub_overflow(first, second, &result)) return std::nullopt;
      return result;
    case '*': {
      // exact product of the counts, then back to four decimals, halves to even
      __int128 product = static_cast<__int128>(first) * second;
      // The product carries kMoneyUnit twice, so one division brings it back to a count. With four
      // decimals, 0.0003 * 0.5 is 3 * 5000 = 15000: q is 1 and the rest exactly half, so the odd q
      // goes up to 2. The direction comes from the product's sign because q may be 0.
      __int128 q = product / kMoneyUnit, r = product % kMoneyUnit;
      __int128 twice = (r < 0 ? -r : r) * 2;
      if (twice > kMoneyUnit || (twice == kMoneyUnit && (q & 1) != 0)) q += product < 0 ? -1 : 1;
      // Tested after rounding, which can itself move q past the limit.
      if (q > INT64_MAX || q < INT64_MIN) return std::nullopt;
      return static_cast<Money>(q);
    }
    default:
      try {
        // A quotient that ToMoney refuses comes back as no result, like the overflows above.
        return ToMoney((static_cast<double>(first) / kMoneyUnit) / (static_cast<double>(second) / kMoneyUnit));
      } catch (const FileError&) {
        return std::nullopt;
      }
  }
}

void Calculator(int y, int x) {
  const int fg = Color(kPositiveFg), bg = Color(kMainBarBg);
  while (true) {
    // a fresh start: new box, operator "-", a new first operand
    DrawCalculator(y, x);
    char op = '-';
    Money first = ReadOperand(y, x + 3);
    if (first == 0) return;
    bool again = true;
    // The operator outlives a round: after 12 + 5, answering Y offers 17 as first operand with +
    // still selected.
    while (again) {
      bool chosen = false;
      while (!chosen) {
        WriteAt(y, x + 2, FormatPlaces(kNumber, first));
        WriteAt(y + 3, x + 1, " (DN Arrow) ");
        while (true) {
          WriteAt(y + 1, x, std::string(1, op));
          Key key = ReadKey();
          if (key.Extended() && key.scan == kScanDown) {
            op = NextOperator(op);
            // Leaves only the key loop; chosen is still false, so the operand and the hint are
            // drawn again with the new operator.
            break;
          }
          if (IsEnter(key)) {
            chosen = true;
            break;
          }
        }
      }
      Money second = ReadOperand(y + 1, x + 3);
      if (second == 0) break;  // start over
      std::optional<Money> result = Calculate(first, op, second);
      WriteAt(y + 1, x, std::string(1, op));
      WriteAt(y + 1, x + 2, FormatPlaces(kNumber, second));
      // The result takes the negative colour whatever its sign; the box colours return for the
      // prompt.
      SetColors(Color(kNegativeFg), bg);
      WriteAt(y + 2, x, result ? FormatPlaces(std::string("= ") + kNumber, *result) : "Overflow");
      SetColors(fg, bg);
      WriteAt(y + 3, x, " Again? (y/N) ");
      if (UpperChar(ReadKey()) != 'Y') return;
      DrawCalculator(y, x);
      if (result) first = *result;  // after an overflow the first operand stays
    }
  }
}
