// Amounts, dates and texts as banks write them, shared by the CSV, OFX and
// QIF readers.
#include "companion/bank_files.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "companion/bank_reading.h"
#include "companion/text.h"
#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The pattern as its pieces: the fields "YYYY", "YY", "MM", "DD", "hh",
// "mm", "ss", and single characters ("*" among them).
std::vector<std::string> Pieces(const std::string& pattern) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < pattern.size();) {
    std::string piece = pattern.compare(i, 4, "YYYY") == 0 ? "YYYY" : pattern.substr(i, 2);
    if (piece != "YY" && piece != "MM" && piece != "DD" && piece != "hh" && piece != "mm" && piece != "ss" &&
        piece != "YYYY")
      piece = pattern.substr(i, 1);
    pieces.push_back(piece);
    i += piece.size();
  }
  return pieces;
}

bool IsField(const std::string& piece) { return piece.size() > 1; }

bool DropPrefix(std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  text.erase(0, prefix.size());
  return true;
}

bool DropSuffix(std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  text.erase(text.size() - suffix.size());
  return true;
}

// Removes blanks around an amount or its currency sign: spaces and tabs, and
// the no-break spaces of UTF-8 or (`latin`) of Windows-1252.
void TrimBlanks(std::string& text, bool latin) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (std::string_view blank : {" ", "\t", "\xC2\xA0", "\xE2\x80\xAF"})
      dropped |= DropPrefix(text, blank) | DropSuffix(text, blank);
    if (latin) dropped |= DropPrefix(text, "\xA0") | DropSuffix(text, "\xA0");
  }
}

// Removes a currency sign or a three-letter code at either end.
void DropCurrency(std::string& text, bool latin) {
  // $ £ € ¥, and in Windows-1252 or Latin-9 £, €, € and ¥
  for (std::string_view sign : {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"})
    if (!DropPrefix(text, sign)) DropSuffix(text, sign);
  if (latin)
    for (std::string_view sign : {"\xA3", "\x80", "\xA4", "\xA5"})
      if (!DropPrefix(text, sign)) DropSuffix(text, sign);
  TrimBlanks(text, latin);
  auto code = [](const std::string& t, size_t at) {
    for (size_t i = at; i < at + 3; ++i)
      if (t[i] < 'A' || t[i] > 'Z') return false;
    return true;
  };
  if (text.size() > 4 && code(text, 0) && text[3] == ' ') text.erase(0, 4);
  if (text.size() > 4 && code(text, text.size() - 3) && text[text.size() - 4] == ' ') text.erase(text.size() - 4);
  TrimBlanks(text, latin);
}

// A sign behind an amount: DR (money out) or CR (money in) after it, a
// minus behind it, or parentheses around it; false when it has none.
bool TakeSignBehind(std::string& text, bool& negative, bool latin) {
  const std::string mark = text.size() > 2 ? UpperCase(text.substr(text.size() - 2)) : "";
  if (mark == "DR" || mark == "CR") {
    negative = mark == "DR";
    text.erase(text.size() - 2);
  } else if (text.size() > 1 && text.back() == '-') {  // 12.50-
    negative = true;
    text.pop_back();
  } else if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    text = text.substr(1, text.size() - 2);
  } else {
    return false;
  }
  TrimBlanks(text, latin);
  return true;
}

// The sign of an amount, wherever the bank writes it: behind it, or before
// or after a currency sign (which goes too).
void TakeSign(std::string& text, bool& negative, bool latin) {
  bool hasSign = TakeSignBehind(text, negative, latin);
  auto sign = [&] {
    if (!hasSign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
      hasSign = true;
      negative = text[0] == '-';
      text.erase(0, 1);
      TrimBlanks(text, latin);
    }
  };
  sign();  // -$12.50
  DropCurrency(text, latin);
  sign();  // $-12.50
}

// The separator of thousands at `at`, or empty: the comma (the point with a
// decimal comma), a blank, a no-break space (also narrow), an apostrophe or ’.
std::string_view GroupMarkAt(std::string_view text, size_t at, bool decimalComma, bool latin) {
  const std::string_view own = decimalComma ? "." : ",";
  for (std::string_view mark : {own, std::string_view(" "), std::string_view("'"), std::string_view("\xE2\x80\x99"),
                                std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF")})
    if (text.compare(at, mark.size(), mark) == 0) return mark;
  if (latin)
    for (std::string_view mark : {"\xA0", "\x92"})
      if (text.compare(at, mark.size(), mark) == 0) return mark;
  return {};
}

// The digits of a whole number whose groups of three one separator may part,
// the first group of one to three digits.
bool JoinGroups(std::string_view whole, bool decimalComma, bool latin, std::string& digits) {
  std::string_view mark;  // the one separator of them all
  size_t group = 0;
  bool first = true;
  for (size_t i = 0; i < whole.size();) {
    if (Digit(whole[i])) {
      digits += whole[i++];
      ++group;
      continue;
    }
    const std::string_view found = GroupMarkAt(whole, i, decimalComma, latin);
    if (found.empty() || (!mark.empty() && found != mark)) return false;
    if (group == 0 || group > 3 || (!first && group != 3)) return false;
    mark = found;
    first = false;
    group = 0;
    i += found.size();
  }
  return mark.empty() || group == 3;
}

bool ReadGroupedNumber(const std::string& text, bool decimalComma, bool negative, bool latin, Money& amount) {
  const size_t pointAt = text.find(decimalComma ? ',' : '.');
  std::string number(negative ? 1 : 0, '-');
  if (!JoinGroups(std::string_view(text).substr(0, pointAt), decimalComma, latin, number)) return false;
  if (pointAt == std::string::npos) return ParseDecimal(number, '.', amount);
  if (number.size() == (negative ? 1u : 0u)) number += '0';  // .50
  number += '.';
  number.append(text, pointAt + 1);
  return ParseDecimal(number, '.', amount);
}

}  // namespace

std::string_view TrimmedView(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t from = 0, to = text.size();
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  return text.substr(from, to - from);
}

const std::vector<std::string>& CommonDateFormats() {
  static const std::vector<std::string> kFormats = {
      "YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY", "DD.MM.YYYY", "YYYYMMDD", "YYYY/MM/DD", "DD-MM-YYYY",
      "MM-DD-YYYY", "MM/DD/YY",   "DD.MM.YY",   "DD/MM/YY",   "YYYY.MM.DD", "DD-MM-YY"};
  return kFormats;
}

bool NothingOrTimeFrom(std::string_view text, size_t at) {
  return at == text.size() || (at + 1 < text.size() && (text[at] == ' ' || text[at] == 'T') && Digit(text[at + 1]));
}

DatePattern::DatePattern(const std::string& format) {
  const std::vector<std::string> pieces = Pieces(format);
  for (size_t p = 0; p < pieces.size(); ++p) {
    const std::string& piece = pieces[p];
    Piece made{piece[0], piece.size(), piece.size(), 9999};
    if (IsField(piece)) {
      // a month, day or hour between separators (or the ends) may have one digit
      const bool apart = (p + 1 == pieces.size() || !IsField(pieces[p + 1])) && (p == 0 || !IsField(pieces[p - 1]));
      if (apart && (piece == "MM" || piece == "DD" || piece == "hh")) made.least = 1;
      made.most = piece == "hh" ? 23 : piece == "mm" ? 59 : piece == "ss" ? 60 : 9999;
      if (piece == "mm") made.kind = 'i';  // minutes, not months
    } else {
      made.kind = piece == "*" ? '*' : '=';
      made.width = made.least = 1;
      made.literal = piece[0];
    }
    pieces_.push_back(made);
  }
}

// The pieces read from the start of the text up to the pattern's end or its
// `*` (`open`); `at` is where the rest of the text begins.
bool DatePattern::ReadPieces(std::string_view text, int& year, int& month, int& day, size_t& at, bool& open) const {
  at = 0;
  open = false;
  for (const Piece& piece : pieces_) {
    if (piece.kind == '*') {
      open = true;
      return true;
    }
    if (piece.kind == '=') {
      if (at >= text.size() || text[at] != piece.literal) return false;
      ++at;
      continue;
    }
    size_t n = 0;
    int value = 0;
    while (n < piece.width && at + n < text.size() && Digit(text[at + n])) value = value * 10 + (text[at + n++] - '0');
    at += n;
    if (n < piece.least || value > piece.most) return false;
    if (piece.kind == 'M') month = value;
    if (piece.kind == 'D') day = value;
    if (piece.kind == 'Y') year = value;
  }
  return true;
}

bool DatePattern::Read(std::string_view text, int& year, int& month, int& day) const {
  size_t at = 0;
  bool open = false;
  return ReadPieces(text, year, month, day, at, open) && (open || at == text.size());
}

bool DatePattern::ReadWithTime(std::string_view text, int& year, int& month, int& day, bool& timed) const {
  size_t at = 0;
  bool open = false;
  if (!ReadPieces(text, year, month, day, at, open) || !NothingOrTimeFrom(text, at)) return false;
  timed = at < text.size();
  return RealDate(month, day);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t at = 0; at + part.size() <= text.size(); ++at)
    if (EqualIgnoringCase(text.substr(at, part.size()), part)) return true;
  return false;
}

bool ValidDateFormat(const std::string& pattern) {
  const std::vector<std::string> pieces = Pieces(pattern);
  auto count = [&](std::initializer_list<const char*> names) {
    return std::count_if(pieces.begin(), pieces.end(), [&](const std::string& piece) {
      return std::any_of(names.begin(), names.end(), [&](const char* name) { return piece == name; });
    });
  };
  for (size_t p = 0; p < pieces.size(); ++p)
    if ((!IsField(pieces[p]) && Digit(pieces[p][0])) || (pieces[p] == "*" && p + 1 != pieces.size())) return false;
  return count({"YYYY", "YY"}) == 1 && count({"MM"}) == 1 && count({"DD"}) == 1 && count({"hh"}) <= 1 &&
         count({"mm"}) <= 1 && count({"ss"}) <= 1;
}

bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day) {
  return DatePattern(pattern).Read(text, year, month, day);
}

// Tells a month from a day when formats are tried: 13/02/2024 fails as MM/DD/YYYY because 13 is no
// month. The month's length is not considered.
bool RealDate(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

std::string DateFormatThatReads(const std::string& text) {
  int y = 0, m = 0, d = 0;
  for (const std::string& format : CommonDateFormats())
    if (ReadBankDate(format, text, y, m, d) && RealDate(m, d)) return " (--date-format " + format + ")";
  bool timed = false;
  for (const std::string& format : CommonDateFormats())
    if (DatePattern(format).ReadWithTime(text, y, m, d, timed) && timed)
      return " (--date-format '" + format + "*' leaves out the time)";
  return "";
}

bool ReadBankAmount(std::string_view written, bool decimalComma, Money& amount) {
  // most amounts are plain numbers, which the forms below read as they stand
  if (ParseDecimal(written, decimalComma ? ',' : '.', amount)) return true;
  std::string text(written);
  const bool latin = !ValidUtf8(text);
  TrimBlanks(text, latin);
  bool negative = false;
  TakeSign(text, negative, latin);
  return ReadGroupedNumber(text, decimalComma, negative, latin, amount);
}

namespace {

// The characters Windows-1252 has in 0x80 to 0x9F, where Latin-1 has
// controls (which the five it leaves undefined stay).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string BankText(std::string text) {
  if (ValidUtf8(text)) return text;
  std::string utf8;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    utf8 += Utf8Of(b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : b);
  }
  return utf8;
}

std::string QuotedBankText(std::string_view text) {
  std::string quoted(1, '"');
  quoted += BankText(std::string(text));
  return quoted += '"';
}

std::string JoinedNote(const std::string& name, const std::string& memo) {
  if (memo.empty() || ContainsIgnoringCase(name, memo)) return name;
  if (name.empty() || ContainsIgnoringCase(memo, name)) return memo;
  return name + " - " + memo;
}
