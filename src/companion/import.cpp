#include "companion/import.h"

#include <algorithm>
#include <climits>

#include "companion/arguments.h"
#include "companion/codes.h"
#include "companion/text.h"
#include "companion/year.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "store/bulk_insert.h"
#include "store/csv_file.h"
#include "store/globals.h"
#include "store/record.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The pattern as its pieces: "YYYY", "YY", "MM", "DD", or one literal character.
std::vector<std::string> Pieces(const std::string& pattern) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < pattern.size();) {
    std::string piece = pattern.compare(i, 4, "YYYY") == 0 ? "YYYY" : pattern.substr(i, 2);
    if (piece != "YYYY" && piece != "YY" && piece != "MM" && piece != "DD") piece = pattern.substr(i, 1);
    pieces.push_back(piece);
    i += piece.size();
  }
  return pieces;
}

bool IsField(const std::string& piece) { return piece.size() > 1; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t");
  return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

// Removes a currency sign or a three-letter code at either end.
void DropCurrency(std::string& text) {
  for (const char* sign : {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"}) {  // $ £ € ¥
    std::string s = sign;
    if (text.rfind(s, 0) == 0) text.erase(0, s.size());
    if (text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0)
      text.erase(text.size() - s.size());
  }
  auto code = [](const std::string& t, size_t at) {
    for (size_t i = at; i < at + 3; ++i)
      if (t[i] < 'A' || t[i] > 'Z') return false;
    return true;
  };
  if (text.size() > 4 && code(text, 0) && text[3] == ' ') text.erase(0, 4);
  if (text.size() > 4 && code(text, text.size() - 3) && text[text.size() - 4] == ' ') text.erase(text.size() - 4);
  text = Trimmed(text);
}

}  // namespace

bool ValidDateFormat(const std::string& pattern) {
  int years = 0, months = 0, days = 0;
  for (const std::string& piece : Pieces(pattern)) {
    years += piece == "YYYY" || piece == "YY";
    months += piece == "MM";
    days += piece == "DD";
    if (!IsField(piece) && Digit(piece[0])) return false;
  }
  return years == 1 && months == 1 && days == 1;
}

namespace {

bool ReadDate(const std::vector<std::string>& pieces, const std::string& text, int& year, int& month, int& day) {
  size_t at = 0;
  for (size_t p = 0; p < pieces.size(); ++p) {
    const std::string& piece = pieces[p];
    if (!IsField(piece)) {
      if (at >= text.size() || text[at] != piece[0]) return false;
      ++at;
      continue;
    }
    // a month or day between separators (or the ends) may have one digit
    size_t most = piece.size(), least = piece.size();
    const bool apart = (p + 1 == pieces.size() || !IsField(pieces[p + 1])) && (p == 0 || !IsField(pieces[p - 1]));
    if ((piece == "MM" || piece == "DD") && apart) least = 1;
    size_t n = 0;
    int value = 0;
    while (n < most && at + n < text.size() && Digit(text[at + n])) value = value * 10 + (text[at + n++] - '0');
    if (n < least) return false;
    at += n;
    (piece == "MM" ? month : piece == "DD" ? day : year) = value;
  }
  return at == text.size();
}

}  // namespace

bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day) {
  return ReadDate(Pieces(pattern), text, year, month, day);
}

bool ReadBankAmount(std::string text, bool decimalComma, Money& amount) {
  text = Trimmed(text);
  bool negative = false, hasSign = false;
  if (text.size() > 2 && text.front() == '(' && text.back() == ')') {
    negative = hasSign = true;
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  auto sign = [&] {
    if (!hasSign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
      hasSign = true;
      negative = negative != (text[0] == '-');
      text = Trimmed(text.substr(1));
    }
  };
  sign();  // -$12.50
  DropCurrency(text);
  sign();  // $-12.50
  const char point = decimalComma ? ',' : '.', group = decimalComma ? '.' : ',';
  const size_t pointAt = text.find(point);
  std::string whole = text.substr(0, pointAt);
  if (whole.find(group) != std::string::npos) {
    // thousands separators stand between groups of three digits
    std::string joined;
    size_t from = 0;
    while (true) {
      size_t to = whole.find(group, from);
      std::string part = whole.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (part.empty() || part.size() > 3 || (from > 0 && part.size() != 3)) return false;
      joined += part;
      if (to == std::string::npos) break;
      from = to + 1;
    }
    whole = joined;
  }
  std::string number = negative ? "-" + whole : whole;
  if (pointAt != std::string::npos) {
    number += '.';
    number += text.substr(pointAt + 1);
  }
  return ParseDecimal(number, '.', amount);
}

ImportResult ImportCsv(const ImportSettings& settings) {
  ImportResult result;
  const std::string& year = pw.openYear;
  const int yearNumber = std::stoi(year);
  const std::vector<CategoryRecord> categories = YearCategories();
  std::string why;
  auto knownCode = [&](const std::string& code, std::string& stored) {
    const CategoryRecord* found = MatchCategory(categories, code, why);
    if (found != nullptr) stored = found->code;
    return found != nullptr;
  };
  const std::vector<std::string> pieces = Pieces(settings.dateFormat);
  std::string fixedCode;
  if (settings.codeColumn == 0 && !knownCode(settings.code, fixedCode))
    throw DataError("code " + Quoted(settings.code) + " " + why);

  const std::vector<CsvRow> rows = ReadCsvFile(settings.csvFile, settings.separator);
  result.entries.reserve(rows.size());
  const int needed = std::max({settings.dateColumn, settings.amountColumn, settings.noteColumn, settings.codeColumn});
  __int128 total = 0;
  for (size_t r = static_cast<size_t>(settings.skipRows); r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    auto refuse = [&](const std::string& why) {
      result.refused.push_back(settings.csvFile + " line " + std::to_string(row.line) + ": " + why);
    };
    if (static_cast<int>(row.fields.size()) < needed) {
      refuse("has " + std::to_string(row.fields.size()) + " columns, not the " + std::to_string(needed) + " asked for");
      continue;
    }
    auto field = [&](int column) { return Trimmed(row.fields[static_cast<size_t>(column - 1)]); };
    LedgerEntry entry;
    const std::string dateText = field(settings.dateColumn);
    int y = 0, month = 0, day = 0;
    if (!ReadDate(pieces, dateText, y, month, day)) {
      refuse("date " + Quoted(dateText) + " is not of the form " + settings.dateFormat);
      continue;
    }
    const bool twoDigitYear = settings.dateFormat.find("YYYY") == std::string::npos;
    if (twoDigitYear ? y != yearNumber % 100 : y != yearNumber) {
      refuse("date " + Quoted(dateText) + " lies outside " + year);
      continue;
    }
    // month and day have at most two digits
    const char date[8] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '-',
                          static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10),   '-',
                          year[2],                             year[3]};
    if (!IsDateOfYear(std::string_view(date, sizeof date), yearNumber)) {
      refuse("date " + Quoted(dateText) + " is not a date");
      continue;
    }
    entry.date.assign(date, 8);
    const std::string amountText = field(settings.amountColumn);
    if (!ReadBankAmount(amountText, settings.decimalComma, entry.amount)) {
      refuse("amount " + Quoted(amountText) + " is not an amount");
      continue;
    }
    if (settings.codeColumn == 0) {
      entry.code = fixedCode;
    } else if (!knownCode(field(settings.codeColumn), entry.code)) {
      refuse("code " + Quoted(field(settings.codeColumn)) + " " + why);
      continue;
    }
    std::string note = field(settings.noteColumn);
    for (char& c : note)
      if (static_cast<uint8_t>(c) < 0x20) c = ' ';  // a line end or tab inside the quotes
    entry.note = Fit(Trimmed(Cp437(note)), kNoteSize);
    total += entry.amount;
    result.entries.push_back(entry);
  }
  Money before = 0;
  SumAmounts(pw.entryFileName, before);
  if (result.refused.empty() && (total + before > INT64_MAX || total + before < INT64_MIN))
    throw DataError("the year's total would leave the range of amounts; nothing was added");
  result.countBefore = CountEntries(pw.entryFileName);
  if (!result.refused.empty()) return result;
  if (settings.dryRun)
    result.places = InsertionPlaces(pw.entryFileName, result.entries);
  else
    result.places = InsertEntries(pw.entryFileName, result.entries);
  return result;
}
