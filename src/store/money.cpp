/*
 * Reads numbers from text, holds them as whole ten-thousandths and writes them out again. Text
 * goes through ReadNumber to a double and through ToMoney to a count; from there on the work is in
 * integers, so sums and output are exact or rounded just once. The writers split off the sign and
 * work on an unsigned magnitude.
 */
#include "store/money.h"

#include <cmath>
#include <cstdlib>

#include "platform/errors.h"

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

int64_t RoundToInt64(double x) {
  // Written as a negated test so that NaN is refused too. The upper bound is exclusive: 2^63
  // itself does not fit, while -2^63 does.
  if (!(x >= -kTwoTo63 && x < kTwoTo63)) throw FileError(kErrOverflow, "");
  // Doubles this large are whole numbers, so rounding cannot leave the range.
  return static_cast<int64_t>(std::nearbyint(x));
}

// Negated as unsigned, since the lowest int64_t has no positive counterpart: it gives 2^63 here.
uint64_t Magnitude(int64_t v) { return v < 0 ? ~static_cast<uint64_t>(v) + 1 : static_cast<uint64_t>(v); }

// With " ##,###,###.##", 12345678 (1234.5678) is rounded to 123457 hundredths, split into 1234 and
// 57, and written "1,234.57" behind five blanks that fill the 13 places.
std::string FormatMagnitude(std::string_view format, bool negative, uint64_t magnitude) {
  size_t first = format.find('#');
  if (first == std::string_view::npos) return std::string(format);
  size_t last = format.rfind('#');
  std::string_view places = format.substr(first, last - first + 1);
  size_t point = places.find('.');
  int decimals = 0;
  if (point != std::string_view::npos)
    for (char c : places.substr(point)) decimals += c == '#';
  bool commas = places.substr(0, point).find(',') != std::string_view::npos;

  // Four decimals to the format's, halves away from zero.
  uint64_t scaled = magnitude;
  if (decimals < 4) {
    uint64_t div = 1;
    for (int i = decimals; i < 4; ++i) div *= 10;
    uint64_t q = scaled / div, r = scaled % div;
    scaled = q + (r * 2 >= div ? 1 : 0);
  }
  uint64_t unit = 1;
  for (int i = 0; i < decimals && i < 4; ++i) unit *= 10;
  uint64_t whole = scaled / unit, fraction = scaled % unit;

  std::string digits = std::to_string(whole);
  std::string number;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (commas && i > 0 && (digits.size() - i) % 3 == 0) number += ',';
    number += digits[i];
  }
  if (decimals > 0) {
    // The zeros in front keep the fraction's place value: 5 hundredths must read ".05", not ".5".
    std::string f = std::to_string(fraction);
    number += '.' + std::string(static_cast<size_t>(decimals) - f.size(), '0') + f;
  }
  // The sign is decided after rounding, so -40 (-0.0040) at two decimals gives "0.00" without a
  // minus.
  if (negative && scaled != 0) number = '-' + number;

  std::string body = number.size() > places.size() ? "%" + number
                                                   : std::string(places.size() - number.size(), ' ') + number;
  return std::string(format.substr(0, first)) + body + std::string(format.substr(last + 1));
}

}  // namespace

double ReadNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  // A sign or a point alone is no number.
  if (!digits) return 0.0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    // The exponent letter is rewritten as "e", because strtod does not know the D form: "1D3"
    // becomes "1e3".
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      if (s[j] == '-') exponent += '-';
      ++j;
    }
    size_t start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++];
    // An exponent letter without digits is dropped, so "5E" reads as 5.
    if (j > start) number += exponent;
  }
  // The program never changes the C locale, so strtod reads a point as the decimal point.
  double value = std::strtod(number.c_str(), nullptr);
  return value;
}

// A text such as "1E999" arrives here as infinity and fails the range test.
Money ToMoney(double value) { return RoundToInt64(value * 10000.0); }

int64_t RoundWhole(double value) { return RoundToInt64(value); }

Money AddMoney(Money a, Money b) {
  Money sum;
  if (__builtin_add_overflow(a, b, &sum)) throw FileError(kErrOverflow, "");
  return sum;
}

std::string PlainNumber(int64_t value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(Magnitude(value));
  text += ' ';
  return text;
}

// 500 gives the fraction "0500", trimmed to "05", so the text is " 0.05 ". The trimming loop ends
// because a nonzero fraction has a nonzero digit.
std::string PlainMoney(Money value) {
  uint64_t m = Magnitude(value);
  std::string text = std::to_string(m / kMoneyUnit);
  uint64_t fraction = m % kMoneyUnit;
  if (fraction != 0) {
    std::string f = std::to_string(fraction);
    f = std::string(4 - f.size(), '0') + f;
    while (f.back() == '0') f.pop_back();
    text += '.' + f;
  }
  text.insert(text.begin(), value < 0 ? '-' : ' ');
  text += ' ';
  return text;
}

std::string FormatPlaces(std::string_view format, Money value) {
  return FormatMagnitude(format, value < 0, Magnitude(value));
}

std::string FormatPlacesAbs(std::string_view format, Money value) {
  return FormatMagnitude(format, false, Magnitude(value));
}
