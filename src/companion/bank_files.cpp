#include "companion/bank_files.h"

#include <libofx/libofx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "companion/arguments.h"
#include "companion/csv_file.h"
#include "companion/text.h"
#include "platform/ascii.h"
#include "store/textfile.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t");
  return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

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
    if (piece[0] != 'Y' && apart) least = 1;  // MM or DD
    size_t n = 0;
    int value = 0;
    while (n < most && at + n < text.size() && Digit(text[at + n])) value = value * 10 + (text[at + n++] - '0');
    if (n < least) return false;
    at += n;
    (piece[0] == 'M' ? month : piece[0] == 'D' ? day : year) = value;
  }
  return at == text.size();
}

bool RealDate(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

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

// The option that would read a date the format does not: another common format.
std::string DateFormatThatReads(const std::string& text) {
  for (const char* format : {"YYYY-MM-DD", "MM/DD/YYYY", "DD/MM/YYYY", "DD.MM.YYYY", "YYYYMMDD", "YYYY/MM/DD",
                             "DD-MM-YYYY", "MM/DD/YY", "DD.MM.YY", "DD/MM/YY"}) {
    int y = 0, m = 0, d = 0;
    if (ReadBankDate(format, text, y, m, d) && RealDate(m, d)) return std::string(" (--date-format ") + format + ")";
  }
  return "";
}

// A row's amount from its columns; `why` the refusal when there is none.
bool CsvAmount(const CsvRow& row, const CsvLayout& layout, Money& amount, std::string& why) {
  auto field = [&](int column) { return Trimmed(row.fields[static_cast<size_t>(column - 1)]); };
  auto read = [&](const std::string& text, Money& value) {
    if (ReadBankAmount(text, layout.decimalComma, value)) return true;
    Money other;
    const bool other_reads = ReadBankAmount(text, !layout.decimalComma, other);
    why = "amount " + Quoted(text) + " is not an amount";
    if (other_reads && !layout.decimalComma) why += " (--decimal-comma reads 1.234,56)";
    return false;
  };
  if (layout.amountColumn != 0) return read(field(layout.amountColumn), amount);
  Money out = 0, in = 0;
  const std::string debit = field(layout.debitColumn), credit = field(layout.creditColumn);
  if (!debit.empty() && !read(debit, out)) return false;
  if (!credit.empty() && !read(credit, in)) return false;
  // money out and money in, whatever sign the columns write them with
  if (out == INT64_MIN || in == INT64_MIN) {
    why = "amount out of range";
    return false;
  }
  amount = std::llabs(in) - std::llabs(out);
  return true;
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

bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day) {
  return ReadDate(Pieces(pattern), text, year, month, day);
}

bool ReadBankAmount(std::string text, bool decimalComma, Money& amount) {
  // most amounts are plain numbers, which the forms below read as they stand
  if (ParseDecimal(text, decimalComma ? ',' : '.', amount)) return true;
  text = Trimmed(text);
  bool negative = false, hasSign = false;
  // DR and CR behind the amount, as statements mark money out and in
  if (text.size() > 2) {
    const std::string mark = UpperCase(text.substr(text.size() - 2));
    if (mark == "DR" || mark == "CR") {
      negative = mark == "DR";
      hasSign = true;
      text = Trimmed(text.substr(0, text.size() - 2));
    }
  }
  if (!hasSign && text.size() > 1 && text.back() == '-') {  // 12.50-
    negative = hasSign = true;
    text = Trimmed(text.substr(0, text.size() - 1));
  }
  if (!hasSign && text.size() > 2 && text.front() == '(' && text.back() == ')') {
    negative = hasSign = true;
    text = Trimmed(text.substr(1, text.size() - 2));
  }
  auto sign = [&] {
    if (!hasSign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
      hasSign = true;
      negative = text[0] == '-';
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

namespace {

// A CSV row's date, amount, note and code, or why it cannot be read
// (`refused`); `firstRow`: the first after the skipped ones.
void ReadCsvRow(const CsvRow& row, const CsvLayout& layout, const std::vector<std::string>& pieces, bool firstRow,
                BankRow& bank) {
  const int needed = std::max({layout.dateColumn, layout.amountColumn, layout.debitColumn, layout.creditColumn,
                               layout.noteColumn, layout.codeColumn});
  if (row.columns < needed) {
    bank.refused = "has " + std::to_string(row.columns) + " columns, not the " + std::to_string(needed) +
                   " asked for";
    for (char other : {';', '\t', '|'}) {
      const bool parts = std::any_of(row.fields.begin(), row.fields.end(),
                                     [&](const std::string& f) { return f.find(other) != std::string::npos; });
      if (other != layout.separator && parts) {
        bank.refused += std::string(" (--separator '") + (other == '\t' ? "\\t" : std::string(1, other)) + "')";
        break;
      }
    }
    return;
  }
  auto field = [&](int column) { return Trimmed(row.fields[static_cast<size_t>(column - 1)]); };
  bank.dateText = field(layout.dateColumn);
  if (!ReadDate(pieces, bank.dateText, bank.year, bank.month, bank.day)) {
    bank.refused = "date " + Quoted(bank.dateText) + " is not of the form " + layout.dateFormat;
    const std::string format = DateFormatThatReads(bank.dateText);
    if (!format.empty())
      bank.refused += format;
    else if (firstRow)
      bank.refused += " (a heading? --skip-rows " + std::to_string(layout.skipRows + 1) + " leaves it out)";
    return;
  }
  if (!CsvAmount(row, layout, bank.amount, bank.refused)) return;
  bank.note = field(layout.noteColumn);
  if (layout.codeColumn != 0) bank.code = field(layout.codeColumn);
}

}  // namespace

std::string BankText(std::string text) {
  if (ValidUtf8(text)) return text;
  std::string utf8;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}

std::string ReadCsvStatement(const std::string& fileName, const CsvLayout& layout,
                             const std::function<void(BankRow& row)>& take) {
  const std::vector<std::string> pieces = Pieces(layout.dateFormat);
  const bool twoDigitYear = layout.dateFormat.find("YYYY") == std::string::npos;
  CsvReader reader(fileName, layout.separator);
  CsvRow row;
  BankRow bank;
  for (int64_t r = 0; reader.Next(row); ++r) {
    if (r < layout.skipRows) continue;
    const bool firstRow = r == layout.skipRows;
    bank = BankRow{};
    bank.place = row.line;
    ReadCsvRow(row, layout, pieces, firstRow, bank);
    bank.twoDigitYear = twoDigitYear;
    take(bank);
  }
  if (reader.unclosedQuoteLine() == 0) return "";
  return fileName + " line " + std::to_string(reader.unclosedQuoteLine()) +
         ": a quoted field opens here and is never closed";
}

namespace {

struct OfxRead {
  BankRows* statement;
  int64_t count = 0;
};

int OnTransaction(const struct OfxTransactionData data, void* context) {
  auto* read = static_cast<OfxRead*>(context);
  BankRow& row = read->statement->rows.emplace_back();
  row.place = ++read->count;
  if (!data.date_posted_valid) {
    row.refused = "has no date posted (DTPOSTED)";
  } else {
    struct tm posted {};
    localtime_r(&data.date_posted, &posted);  // libofx gives the moment; the day is the user's
    row.year = posted.tm_year + 1900;
    row.month = posted.tm_mon + 1;
    row.day = posted.tm_mday;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", row.year, row.month, row.day);
    row.dateText = text;
  }
  if (!data.amount_valid) {
    if (row.refused.empty()) row.refused = "has no amount (TRNAMT)";
  } else if (!(std::fabs(data.amount) < 9.0e14)) {
    if (row.refused.empty()) row.refused = "amount out of range";
  } else {
    row.amount = static_cast<Money>(std::llround(data.amount * 10000.0));
  }
  const std::string name = data.name_valid ? Trimmed(data.name) : "";
  const std::string memo = data.memo_valid ? Trimmed(data.memo) : "";
  row.note = name.empty() || memo.empty() || memo == name ? name + memo : name + " - " + memo;
  return 0;
}

// libofx's calls, its messages silenced before the first OFX file is read.
struct Libofx {
  decltype(&libofx_get_new_context) newContext;
  decltype(&ofx_set_transaction_cb) setTransactionCallback;
  decltype(&libofx_proc_file) processFile;
  decltype(&libofx_free_context) freeContext;
};

const Libofx& LoadLibofx() {
  static const Libofx calls = [] {
    // libofx reports by printing; the tool names the file and the transaction itself
    for (int* flag : {&ofx_PARSER_msg, &ofx_DEBUG_msg, &ofx_DEBUG1_msg, &ofx_DEBUG2_msg, &ofx_DEBUG3_msg,
                      &ofx_DEBUG4_msg, &ofx_DEBUG5_msg, &ofx_STATUS_msg, &ofx_INFO_msg, &ofx_WARNING_msg,
                      &ofx_ERROR_msg})
      *flag = 0;
    return Libofx{libofx_get_new_context, ofx_set_transaction_cb, libofx_proc_file, libofx_free_context};
  }();
  return calls;
}

}  // namespace

BankRows ReadOfxStatement(const std::string& fileName) {
  BankRows statement;
  statement.placeWord = "transaction";
  const Libofx& ofx = LoadLibofx();
  OfxRead read{&statement};
  LibofxContextPtr context = ofx.newContext();
  ofx.setTransactionCallback(context, OnTransaction, &read);
  const int result = ofx.processFile(context, fileName == "-" ? "/dev/stdin" : fileName.c_str(), OFX);
  ofx.freeContext(context);
  if (result != 0 && statement.rows.empty())
    statement.unreadable = (fileName == "-" ? std::string("standard input") : fileName) +
                           ": no OFX statement that libofx can read";
  return statement;
}

BankRows ReadQifStatement(const std::string& fileName, const std::string& dateOrder, bool decimalComma) {
  BankRows statement;
  TextReader reader(fileName, TextReader::Encoding::kAsStored);
  std::string line;
  int64_t lineNumber = 0;
  bool transactions = true;  // !Account and the lists (!Type:Cat ...) hold no transactions
  BankRow row;
  bool open = false, dated = false, amounted = false;
  std::string payee, memo, amountText;
  auto finish = [&] {
    if (!open) return;
    if (transactions) {
      if (!dated && row.refused.empty()) row.refused = "has no date (D)";
      if (!amounted && row.refused.empty()) row.refused = "has no amount (T or U)";
      row.note = payee.empty() || memo.empty() || memo == payee ? payee + memo : payee + " - " + memo;
      statement.rows.push_back(row);
    }
    row = BankRow{};
    open = dated = amounted = false;
    payee.clear();
    memo.clear();
  };
  while (reader.ReadLine(line, kCsvFieldKept)) {  // as much of a line as of a CSV field
    ++lineNumber;
    if (line.empty()) continue;
    const char kind = line[0];
    const std::string value = Trimmed(line.substr(1));
    if (kind == '!') {
      finish();
      const std::string header = UpperCase(Trimmed(line));
      transactions = header.rfind("!TYPE:", 0) == 0 && header != "!TYPE:CAT" && header != "!TYPE:CLASS" &&
                     header != "!TYPE:MEMORIZED";
      continue;
    }
    if (kind == '^') {
      finish();
      continue;
    }
    if (!open) {
      open = true;
      row.place = lineNumber;
    }
    if (kind == 'D' && !dated) {
      dated = true;
      // three numbers in the order given, parted by anything; an apostrophe before the year means 20YY
      int numbers[3] = {0, 0, 0};
      int digits[3] = {0, 0, 0};
      int n = 0;
      bool apostrophe = false, inNumber = false;
      for (char c : value) {
        if (Digit(c)) {
          if (!inNumber) ++n;
          inNumber = true;
          if (n > 3) break;
          numbers[n - 1] = numbers[n - 1] * 10 + (c - '0');
          if (++digits[n - 1] > 4) n = 4;
        } else {
          inNumber = false;
          if (c == '\'') apostrophe = true;
        }
      }
      const int y = dateOrder == "ymd" ? 0 : 2, m = dateOrder == "dmy" ? 1 : dateOrder == "ymd" ? 1 : 0,
                d = dateOrder == "dmy" ? 0 : dateOrder == "ymd" ? 2 : 1;
      if (n != 3 || !RealDate(numbers[m], numbers[d]) || (digits[y] != 2 && digits[y] != 4)) {
        if (row.refused.empty())
          row.refused = "date " + Quoted(value) + " is not a date in the order " + dateOrder +
                        (dateOrder == "mdy" ? " (--date-order dmy or ymd reads others)" : "");
        continue;
      }
      row.dateText = value;
      row.year = numbers[y] + (apostrophe && digits[y] == 2 ? 2000 : 0);
      row.twoDigitYear = digits[y] == 2 && !apostrophe;
      row.month = numbers[m];
      row.day = numbers[d];
    } else if ((kind == 'T' || kind == 'U') && !amounted) {
      amounted = true;
      if (!ReadBankAmount(value, decimalComma, row.amount) && row.refused.empty()) {
        row.refused = "amount " + Quoted(value) + " is not an amount";
        Money other;
        if (!decimalComma && ReadBankAmount(value, true, other)) row.refused += " (--decimal-comma reads 1.234,56)";
      }
    } else if (kind == 'P') {
      payee = value;
    } else if (kind == 'M') {
      memo = value;
    }
  }
  finish();
  return statement;
}
