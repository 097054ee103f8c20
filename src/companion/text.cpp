/*
 * Small independent helpers for text: naming and trimming input, writing output, checking and
 * measuring UTF-8, and reading decimals into Money without floating point. They keep no state
 * between calls.
 */
#include "companion/text.h"

#include <climits>

#include "store/fileio.h"

std::string StatementName(const std::string& fileName) {
  return fileName == "-" ? "standard input" : fileName;
}

// The result is a view into the caller's bytes and must not outlive them; a field of blanks gives
// an empty view.
std::string_view TrimmedField(std::string_view field) {
  auto blank = [](char c) { return c == ' ' || c == 0; };
  size_t from = 0, to = field.size();
  while (from < to && blank(field[from])) ++from;
  while (to > from && blank(field[to - 1])) --to;
  return field.substr(from, to - from);
}

void Say(int fd, std::string_view text, const char* name) { WriteAll(fd, text.data(), text.size(), name); }

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 && b >= 0xC2 ? 2 : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 && b <= 0xF4 ? 4 : 0;
    // Tested before the loop so that it cannot read past the end: a three-byte lead with one byte
    // left is refused here.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Counts the bytes that are not continuation bytes (10xxxxxx), so C3 A9 counts as one; validity is
// not checked.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// Gathers all digits in one integer of ten-thousandths: "12.5" gives 125 with one decimal, then
// three zeros make 125000. `value` is written only on success.
bool ParseDecimal(std::string_view text, char point, Money& value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  uint64_t units = 0;
  size_t digits = 0, decimals = 0;
  bool afterPoint = false;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == point && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (afterPoint && ++decimals > 4) return false;
    if (__builtin_mul_overflow(units, 10u, &units) || __builtin_add_overflow(units, static_cast<unsigned>(c - '0'), &units))
      return false;
    ++digits;
  }
  // Equal counts mean no digit before the point, which also refuses empty text and a lone "-".
  if (digits == decimals || (afterPoint && decimals == 0)) return false;  // digits before the point, and after it
  for (; decimals < 4; ++decimals)
    if (__builtin_mul_overflow(units, 10u, &units)) return false;
  // The negative range reaches one further than the positive, hence the extra 1; negating while
  // unsigned keeps that lowest value from overflowing.
  if (units > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) return false;
  value = negative ? static_cast<Money>(0 - static_cast<uint64_t>(units)) : static_cast<Money>(units);
  return true;
}
