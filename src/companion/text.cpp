#include "companion/text.h"

#include <array>
#include <climits>

#include "platform/cp437.h"

std::string_view TrimmedField(const uint8_t* field, size_t width) {
  auto blank = [](uint8_t c) { return c == ' ' || c == 0; };
  size_t from = 0, to = width;
  while (from < to && blank(field[from])) ++from;
  while (to > from && blank(field[to - 1])) --to;
  return {reinterpret_cast<const char*>(field) + from, to - from};
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  static const std::array<std::string, 256> kUtf8 = [] {
    std::array<std::string, 256> table;
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = Utf8Of(Cp437ToUnicode(static_cast<uint8_t>(c)));
    return table;
  }();
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F)
      out += c;
    else
      out += kUtf8[b];
  }
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

bool ParseDecimal(std::string_view text, char point, Money& value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  unsigned __int128 units = 0;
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
    units = units * 10 + static_cast<unsigned>(c - '0');
    if (units > static_cast<unsigned __int128>(INT64_MAX) + 1) return false;
    ++digits;
  }
  if (digits == decimals || (afterPoint && decimals == 0)) return false;  // digits before the point, and after it
  for (; decimals < 4; ++decimals) units *= 10;
  if (units > static_cast<unsigned __int128>(INT64_MAX) + (negative ? 1 : 0)) return false;
  value = negative ? static_cast<Money>(0 - static_cast<uint64_t>(units)) : static_cast<Money>(units);
  return true;
}
