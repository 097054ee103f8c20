// Money, numbers read from text, and the forms in which numbers are written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// A signed count of 1/10000: four decimal places. Negative is money out.
using Money = int64_t;
constexpr Money kMoneyUnit = 10000;

// The value of the number a text begins with: blanks, tabs and line feeds are
// skipped wherever they stand; then an optional sign, digits with at most one
// decimal point, and an optional exponent (E or D, a sign, digits). The first
// other character ends the number; a text without a number reads as 0.
double ReadNumber(std::string_view text);

// A number as Money: times 10000, rounded to a whole count, halves to even.
// Throws FileError(kErrOverflow) outside the range of Money.
Money ToMoney(double value);
// A number rounded to a whole number, halves to even; throws on overflow.
int64_t RoundWhole(double value);
// Typed or read text as Money (ReadNumber, then ToMoney).
inline Money MoneyFromText(std::string_view text) { return ToMoney(ReadNumber(text)); }

// Exact sum; throws FileError(kErrOverflow) when it leaves the range.
Money AddMoney(Money a, Money b);

// Plain number form: a blank (or the minus sign), the digits, and a blank;
// Money with only as many of its four decimals as it needs.
std::string PlainNumber(int64_t value);
std::string PlainMoney(Money value);

// A "#" format ("#,###,###.##", " (###.## %)" ...): each "#" is a digit
// place, a comma asks for thousands separators, the point fixes the decimals.
// The value is rounded to the decimals (halves away from zero) and written
// right-aligned in the places, with "%" in front and whole when it does not fit.
std::string FormatPlaces(std::string_view format, Money value);
// The same for the absolute value of `value` (exact for every Money value).
std::string FormatPlacesAbs(std::string_view format, Money value);

// The amount field " ##,###,###.##" of a value, and of its absolute value.
inline std::string FormatAmount(Money value) { return FormatPlaces(" ##,###,###.##", value); }
inline std::string FormatAbsAmount(Money value) { return FormatPlacesAbs(" ##,###,###.##", value); }
