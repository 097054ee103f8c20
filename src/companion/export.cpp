#include "companion/export.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "companion/arguments.h"
#include "companion/text.h"
#include "companion/year.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/record.h"

namespace {

constexpr size_t kBlock = 1 << 20;

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The account name part of a category code: the code itself when it is
// letters and digits (a one-letter code without its blank), else X and the
// two characters in hexadecimal, which no code of two characters can be.
std::string CodePart(int key) {
  const char c0 = static_cast<char>(key >> 8), c1 = static_cast<char>(key & 0xFF);
  auto alnum = [](char c) { return Upper(c) || Lower(c) || Digit(c); };
  if ((Upper(c0) || Digit(c0)) && (alnum(c1) || c1 == ' ')) return c1 == ' ' ? std::string(1, c0) : std::string{c0, c1};
  static const char kHex[] = "0123456789ABCDEF";
  std::string part = "X";
  for (int shift : {12, 8, 4, 0}) part += kHex[(key >> shift) & 15];
  return part;
}

// The roots of the category accounts: expenses:XX for money out, income:XX for money in.
struct Roots {
  std::string expenses, income;
};

Roots RootsOf(ExportFormat format) {
  if (format == ExportFormat::kBeancount) return {"Expenses:", "Income:"};
  return {"expenses:", "income:"};
}

// What the export writes for each code: the accounts and the category's name.
struct CodeAccounts {
  std::string expense, income;  // "expenses:GR", "income:GR" (or "expenses:Groceries")
  std::string part;             // "GR", as the journals' transactions name the code
  std::string name;             // UTF-8, blanks trimmed; empty when the code has no category
  bool usedOut = false, usedIn = false;
  bool named = false;
};

// The codes of a year in the order their accounts are declared: the
// categories' first, in file order, then those that only entries use.
class CodeTable {
 public:
  explicit CodeTable(Roots roots) : roots_(std::move(roots)), slotOf_(1 << 16, -1) {}

  // The code's accounts, added at its first use.
  CodeAccounts& Of(int key) {
    int& slot = slotOf_[static_cast<size_t>(key)];
    if (slot < 0) {
      slot = static_cast<int>(codes_.size());
      CodeAccounts& c = codes_.emplace_back();
      c.part = CodePart(key);
      c.expense = roots_.expenses + c.part;
      c.income = roots_.income + c.part;
    }
    return codes_[static_cast<size_t>(slot)];
  }
  // The accounts of a code added before.
  const CodeAccounts& Known(int key) const { return codes_[static_cast<size_t>(slotOf_[static_cast<size_t>(key)])]; }
  // Names the code's accounts after `part` instead of the code.
  void NameAccounts(CodeAccounts& c, const std::string& part) const {
    c.expense = roots_.expenses + part;
    c.income = roots_.income + part;
  }
  const std::vector<CodeAccounts>& InOrder() const { return codes_; }

 private:
  Roots roots_;
  std::vector<int> slotOf_;  // by code, the place in codes_ or -1
  std::vector<CodeAccounts> codes_;
};

// The letters of code page 437's accented letters (128 to 165) without their accents.
constexpr const char* kPlainLetters[] = {
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A", "E", "ae", "AE",
    "o", "o", "o", "u", "u", "y", "O", "U", "",  "",  "",  "",  "",  "a", "i", "o", "u", "n", "N"};

// A category's name (code page 437) as the last part of an account name the
// format can hold; empty when nothing of it can stand in one. Beancount takes
// a capital or a digit first, then letters, digits and hyphens: the name's
// letters without accents, each run of other characters a hyphen. hledger
// and ledger take the name in UTF-8 with single blanks, and a hyphen for
// each character that means something in an account name.
std::string NamePart(ExportFormat format, std::string_view name) {
  std::string part;
  if (format == ExportFormat::kBeancount) {
    for (const char& c : name) {
      const auto b = static_cast<uint8_t>(c);
      std::string_view letters;
      if (Upper(c) || Lower(c) || Digit(c)) letters = std::string_view(&c, 1);
      if (b >= 128 && b < 128 + std::size(kPlainLetters)) letters = kPlainLetters[b - 128];
      if (b == 225) letters = "ss";
      if (letters.empty() && !part.empty() && part.back() != '-') part += '-';
      part += letters;
    }
    while (!part.empty() && part.back() == '-') part.pop_back();
    if (!part.empty() && Lower(part[0])) part[0] = static_cast<char>(part[0] - 'a' + 'A');
    return part.empty() || part[0] == '-' ? "" : part;
  }
  for (char c : Cp437ToUtf8(name)) {
    if (c == ' ' || c == '\t') {
      if (!part.empty() && part.back() != ' ') part += ' ';
    } else {
      part += std::string_view(":;()[]\"#|").find(c) == std::string_view::npos ? c : '-';
    }
  }
  while (!part.empty() && part.back() == ' ') part.pop_back();
  return part;
}

void AppendDate(std::string& out, std::string_view date, const std::string& year, char separator) {
  const char text[10] = {year[0], year[1], year[2], year[3], separator, date[0], date[1], separator, date[3], date[4]};
  out.append(text, sizeof text);
}

// The number of a sign and magnitude of 1/10000: at least two decimals, more
// only where they are needed.
void AppendNumber(std::string& out, bool negative, uint64_t magnitude) {
  char text[32];
  char* end = text + sizeof text;
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  int places = fraction % 100 == 0 ? 2 : fraction % 10 == 0 ? 3 : 4;
  char* p = end;
  for (int skip = 4 - places; skip > 0; --skip) fraction /= 10;
  for (int i = 0; i < places; ++i, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
  *--p = '.';
  uint64_t whole = magnitude / 10000;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (negative && magnitude != 0) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

uint64_t Magnitude(Money m) { return m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m); }

// A commodity as the journal formats write it: a symbol of one character in
// front, a name behind with a blank, anything else quoted.
struct Commodity {
  std::string prefix, suffix;
};

Commodity JournalCommodity(ExportFormat format, const std::string& commodity) {
  if (commodity.empty()) return {};
  if (format == ExportFormat::kBeancount) return {"", " " + commodity};
  bool letters = true;
  for (char c : commodity) letters = letters && (Upper(c) || Lower(c));
  if (letters && commodity.size() > 1) return {"", " " + commodity};
  const bool oneCharacter = Utf8Length(commodity) == 1;
  const bool symbol = oneCharacter && (static_cast<uint8_t>(commodity[0]) >= 0x80 || commodity == "$" || letters);
  if (symbol) return {commodity, ""};
  return {"\"" + commodity + "\"", ""};
}

void AppendAmount(std::string& out, const Commodity& commodity, bool negative, uint64_t magnitude) {
  out += commodity.prefix;
  AppendNumber(out, negative, magnitude);
  out += commodity.suffix;
}

void AppendCsvField(std::string& out, std::string_view field) {
  const bool quote = (!field.empty() && (field.front() == ' ' || field.back() == ' ')) ||
                     field.find(',') != std::string_view::npos || field.find('"') != std::string_view::npos;
  if (!quote) {
    out.append(field);
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendBeancountString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Reads the number an amount's text begins with, skipping a commodity in
// front; DataError when there is none.
Money ReadAmount(std::string_view text) {
  size_t at = 0;
  if (at < text.size() && text[at] == '"') {
    size_t close = text.find('"', at + 1);
    at = close == std::string_view::npos ? text.size() : close + 1;
  }
  while (at < text.size() && text[at] != '-' && !Digit(text[at])) ++at;
  Money value;
  if (at == text.size() || !ParseDecimal(text.substr(at, text.find(' ', at) - at), '.', value))
    throw DataError("the export wrote an amount it cannot read back: " + std::string(text));
  return value;
}


// One entry as the writers are handed it.
struct ExportEntry {
  EntryView record;
  std::string_view date;  // MM-DD-YY as written: the record's, or the last day of its month for a day past it
  const CodeAccounts& code;
  std::string_view note;  // UTF-8, blanks trimmed
};

// One format's text, appended to `out`: the lines before the entries, the
// declaration of each account in use, and the transaction of one entry.
class FormatWriter {
 public:
  FormatWriter(const ExportSettings& settings, std::string year)
      : settings_(settings), year_(std::move(year)), commodity_(JournalCommodity(settings.format, settings.commodity)) {}
  virtual ~FormatWriter() = default;
  // `count` entries whose signed total is `total`.
  virtual void Header(std::string& out, int64_t count, const std::string& total) = 0;
  // An account and the name of its category (empty: none).
  virtual void Account(std::string& out, const std::string& account, const std::string& name) = 0;
  virtual void Transaction(std::string& out, const ExportEntry& entry) = 0;
  // A line of comment between transactions (the journals have them, CSV has not).
  virtual void Comment(std::string& out, const std::string& text) { out += "\n; " + text + "\n"; }

 protected:
  // For the journals: the comment they begin with, what it holds and how its accounts are named.
  void JournalComment(std::string& out, int64_t count, const std::string& total) const {
    const Roots roots = RootsOf(settings_.format);
    out += "; " + pw.entryFileName + " exported by purseworth-tool: " + std::to_string(count) +
           " entries, signed total " + total + "\n";
    const char* part = settings_.accountNames ? "NAME" : "XX";
    out += "; each entry between " + settings_.account + " and its category: " + roots.expenses + part +
           " for money out, " + roots.income + part + " for money in\n";
  }
  // The category's account and the other one, the category's side first.
  void Postings(std::string& out, const ExportEntry& entry, const char* indent, bool named) const {
    const Money amount = entry.record.amount();
    const uint64_t magnitude = Magnitude(amount);
    out += indent;
    out += amount < 0 ? entry.code.expense : entry.code.income;
    out += "  ";
    AppendAmount(out, commodity_, amount > 0, magnitude);
    if (named && !entry.code.name.empty()) {
      out += "  ; ";
      out += entry.code.name;
    }
    out += '\n';
    out += indent;
    out += settings_.account;
    out += "  ";
    AppendAmount(out, commodity_, amount < 0, magnitude);
    out += '\n';
  }

  const ExportSettings& settings_;
  const std::string year_;
  const Commodity commodity_;
};

// hledger's and ledger's journals, which differ only in the date's separator.
class LedgerWriter : public FormatWriter {
 public:
  using FormatWriter::FormatWriter;

  void Header(std::string& out, int64_t count, const std::string& total) override {
    JournalComment(out, count, total);
    out += '\n';
  }
  void Account(std::string& out, const std::string& account, const std::string& name) override {
    out += "account " + account;
    if (!name.empty()) out += "  ; " + name;
    out += '\n';
  }
  void Transaction(std::string& out, const ExportEntry& entry) override {
    out += '\n';
    AppendDate(out, entry.date, year_, settings_.format == ExportFormat::kLedger ? '/' : '-');
    // the code keeps a note that begins with "*", "!" or "(" from reading as a mark
    out += " (";
    out += entry.code.part;
    out += ')';
    if (!entry.note.empty()) {
      out += ' ';
      out += entry.note;
    }
    out += '\n';
    Postings(out, entry, "    ", true);
  }
};

class BeancountWriter : public FormatWriter {
 public:
  using FormatWriter::FormatWriter;

  void Header(std::string& out, int64_t count, const std::string& total) override {
    JournalComment(out, count, total);
    out += "\noption \"operating_currency\" \"" + settings_.commodity + "\"\n\n";
  }
  void Account(std::string& out, const std::string& account, const std::string& name) override {
    out += year_ + "-01-01 open " + account + "\n";
    if (name.empty()) return;
    out += "  name: ";
    AppendBeancountString(out, name);
    out += '\n';
  }
  void Transaction(std::string& out, const ExportEntry& entry) override {
    out += '\n';
    AppendDate(out, entry.date, year_, '-');
    out += " * ";
    AppendBeancountString(out, entry.note);
    out += '\n';
    Postings(out, entry, "  ", false);
  }
};

// The columns date, code, category, amount and note; no accounts.
class CsvWriter : public FormatWriter {
 public:
  using FormatWriter::FormatWriter;

  void Header(std::string& out, int64_t, const std::string&) override { out += "date,code,category,amount,note\n"; }
  void Comment(std::string&, const std::string&) override {}
  void Account(std::string&, const std::string&, const std::string&) override {}
  void Transaction(std::string& out, const ExportEntry& entry) override {
    AppendDate(out, entry.date, year_, '-');
    out += ',';
    code_.clear();
    AppendCp437AsUtf8(code_, TrimmedField(entry.record.code()));
    AppendCsvField(out, code_);
    out += ',';
    AppendCsvField(out, entry.code.name);
    out += ',';
    const Money amount = entry.record.amount();
    AppendNumber(out, amount < 0, Magnitude(amount));
    out += ',';
    AppendCsvField(out, entry.note);
    out += '\n';
  }

 private:
  std::string code_;
};

std::unique_ptr<FormatWriter> WriterFor(const ExportSettings& settings, const std::string& year) {
  switch (settings.format) {
    case ExportFormat::kBeancount: return std::make_unique<BeancountWriter>(settings, year);
    case ExportFormat::kCsv: return std::make_unique<CsvWriter>(settings, year);
    default: return std::make_unique<LedgerWriter>(settings, year);
  }
}

}  // namespace

bool ParseExportFormat(const std::string& name, ExportFormat& format) {
  static const std::pair<const char*, ExportFormat> kNames[] = {{"hledger", ExportFormat::kHledger},
                                                                {"ledger", ExportFormat::kLedger},
                                                                {"beancount", ExportFormat::kBeancount},
                                                                {"csv", ExportFormat::kCsv}};
  for (auto& [text, f] : kNames)
    if (name == text) {
      format = f;
      return true;
    }
  return false;
}

std::string DefaultAccount(ExportFormat format) {
  return format == ExportFormat::kBeancount ? "Assets:Cash" : "assets:cash";
}

std::string DefaultCommodity(ExportFormat format, char currencyChar) {
  const auto c = static_cast<uint8_t>(currencyChar);
  if (format == ExportFormat::kBeancount) {
    switch (c) {
      case '$': return "USD";
      case 156: return "GBP";
      case 157: return "JPY";
      case 158: return "ESP";
    }
    return "";
  }
  if (c == ' ' || c == 0) return "";
  return Cp437ToUtf8(std::string_view(&currencyChar, 1));
}

bool ValidAccount(ExportFormat format, const std::string& account) {
  if (account.empty() || account.find("  ") != std::string::npos || account.front() == ' ' ||
      account.back() == ' ' || account.find_first_of(";\"\t\r\n") != std::string::npos)
    return false;
  if (format != ExportFormat::kBeancount) return true;
  // Root:Part:... with a root of the five and parts of letters, digits and hyphens
  size_t colon = account.find(':');
  std::string root = account.substr(0, colon);
  if (colon == std::string::npos ||
      (root != "Assets" && root != "Liabilities" && root != "Equity" && root != "Income" && root != "Expenses"))
    return false;
  bool partStart = true;
  for (size_t i = colon + 1; i < account.size(); ++i) {
    char c = account[i];
    if (c == ':' && !partStart) {
      partStart = true;
      continue;
    }
    if (partStart ? !(Upper(c) || Digit(c)) : !(Upper(c) || Lower(c) || Digit(c) || c == '-')) return false;
    partStart = false;
  }
  return !partStart;
}

bool ValidCommodity(ExportFormat format, const std::string& commodity) {
  if (format == ExportFormat::kBeancount) {
    // capitals first, a capital or digit last, up to 24 in all
    if (commodity.size() < 2 || commodity.size() > 24 || !Upper(commodity.front())) return false;
    if (!Upper(commodity.back()) && !Digit(commodity.back())) return false;
    for (char c : commodity)
      if (!Upper(c) && !Digit(c) && c != '\'' && c != '.' && c != '_' && c != '-') return false;
    return true;
  }
  return !commodity.empty() && commodity.find_first_of("\"\r\n") == std::string::npos;
}

void ExportReader::Read(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (format_ == ExportFormat::kCsv) {
      if (headerRead_) ReadCsvRow(line);
      headerRead_ = true;
      continue;
    }
    if (postingNext_) {
      ReadPosting(line);
      postingNext_ = false;
      continue;
    }
    // a transaction's first line: its date, then "(" or " * "
    const size_t mark = format_ == ExportFormat::kBeancount ? 11 : 12;
    if (line.size() > mark && Digit(line[0]) &&
        (format_ == ExportFormat::kBeancount ? line.compare(10, 3, " * ") == 0 : line.compare(10, 2, " (") == 0))
      postingNext_ = true;
  }
}

void ExportReader::ReadPosting(std::string_view line) {
  // "    expenses:GR  $12.50  ; Groceries": the amount follows the account's two blanks
  size_t start = line.find_first_not_of(' ');
  size_t gap = start == std::string_view::npos ? std::string_view::npos : line.find("  ", start);
  if (gap == std::string_view::npos) throw DataError("the export wrote a posting without an amount: " + std::string(line));
  std::string_view amount = line.substr(line.find_first_not_of(' ', gap));
  // the category's side: money out is a positive amount on expenses
  Money value = ReadAmount(amount.substr(0, amount.find("  ")));
  if (value == INT64_MIN) throw DataError("the export wrote an amount out of range: " + std::string(line));
  ++tally_.entries;
  tally_.total = AddMoney(tally_.total, -value);
}

void ExportReader::ReadCsvRow(std::string_view line) {
  // date,code,category,amount,note: the amount is the fourth, after fields
  // that only the quotes of a name can hold a comma in
  size_t fields = 1, amountFrom = 0, amountTo = 0;
  bool quoted = false;
  for (size_t i = 0; i < line.size() && fields < 5; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] != ',' || quoted) continue;
    ++fields;
    if (fields == 4) amountFrom = i + 1;
    if (fields == 5) amountTo = i;
  }
  Money value;
  if (fields != 5 || !ParseDecimal(line.substr(amountFrom, amountTo - amountFrom), '.', value))
    throw DataError("the export wrote a row it cannot read back: " + std::string(line));
  ++tally_.entries;
  tally_.total = AddMoney(tally_.total, value);
}

namespace {

// The whole records of the entry file, else a DataError naming the record cut short.
void RefusePartRecord(const std::string& fileName) {
  const uint64_t size = FileSize(fileName);
  if (size % kEntrySize == 0) return;
  throw DataError(RecordName(fileName, static_cast<int64_t>(size / kEntrySize) + 1) + ": only " +
                  std::to_string(size % kEntrySize) + " of its " + std::to_string(kEntrySize) +
                  " bytes are in the file (" + std::to_string(size) +
                  " bytes, not a whole number of records; check lists the year's faults); nothing was exported");
}

// The accounts of the categories named after their names, made valid for the format.
void NameAccounts(CodeTable& codes, const std::vector<CategoryRecord>& categories, ExportFormat format) {
  std::vector<std::pair<uint16_t, std::string>> parts;  // per code, in file order: its name's part
  std::map<std::string, int> uses;
  for (const CategoryRecord& category : categories) {
    const uint16_t key = CodeKeyOf(category.code);
    if (std::any_of(parts.begin(), parts.end(), [&](auto& p) { return p.first == key; })) continue;
    const std::string part = NamePart(format, TrimmedField(category.name));
    const bool letters = std::any_of(part.begin(), part.end(), [](char c) {
      return Upper(c) || Lower(c) || Digit(c) || static_cast<uint8_t>(c) >= 0x80;
    });
    if (!letters) continue;  // a name of no letters keeps its code's account
    parts.emplace_back(key, part);
    ++uses[part];
  }
  for (auto& [key, part] : parts) {
    const std::string named = uses[part] > 1 ? part + "-" + CodePart(key) : part;
    if (ValidAccount(format, RootsOf(format).expenses + named)) codes.NameAccounts(codes.Of(key), named);
  }
}

}  // namespace

ExportTally ExportYear(const ExportSettings& settings, const std::function<void(std::string_view)>& sink,
                       const std::function<void(const std::string&)>& warn) {
  const std::string& year = pw.openYear;
  const int yearNumber = std::stoi(year);
  RefusePartRecord(pw.entryFileName);
  const MappedRecords records(pw.entryFileName, kEntrySize);
  const int64_t count = records.count();

  CodeTable codes(RootsOf(settings.format));
  const std::vector<CategoryRecord> categories = YearCategories();
  for (const CategoryRecord& category : categories) {
    CodeAccounts& c = codes.Of(CodeKeyOf(category.code));
    if (c.named) continue;  // lookups take the first category of a code
    c.named = true;
    c.name = Cp437ToUtf8(TrimmedField(category.name));
  }
  if (settings.accountNames) NameAccounts(codes, categories, settings.format);
  // Every date is checked before a line is written; the pass also finds the
  // accounts in use, the days past their month's end, and the total the header names.
  __int128 total = 0;
  std::map<int64_t, std::string> lastDays;  // per record with a day past its month's end: the day written
  for (int64_t k = 0; k < count; ++k) {
    const EntryView e(records.record(k));
    if (!IsDateOfYear(e.date(), yearNumber)) {
      const std::string lastDay = LastDayInstead(e.date(), yearNumber);
      if (lastDay.empty())
        throw DataError(RecordName(pw.entryFileName, k + 1) + ": date \"" + Cp437ToUtf8(e.date()) +
                        "\" is not a date of " + year);
      lastDays[k] = lastDay;
    }
    const Money amount = e.amount();
    total += amount;
    CodeAccounts& c = codes.Of(e.codeKey());
    (amount < 0 ? c.usedOut : c.usedIn) = true;
  }
  std::string totalText;
  AppendNumber(totalText, total < 0, static_cast<uint64_t>(total < 0 ? -total : total));

  ExportReader reader(settings.format);
  std::string out;
  out.reserve(kBlock + 4096);
  auto hand = [&] {
    reader.Read(out);
    sink(out);
    out.clear();
  };
  const std::unique_ptr<FormatWriter> writer = WriterFor(settings, year);
  writer->Header(out, count, totalText);
  writer->Account(out, settings.account, "");
  for (const CodeAccounts& c : codes.InOrder()) {
    if (c.usedOut) writer->Account(out, c.expense, c.name);
    if (c.usedIn) writer->Account(out, c.income, c.name);
  }
  std::string note;
  for (int64_t k = count - 1; k >= 0; --k) {  // oldest first, as journals are kept
    const EntryView e(records.record(k));
    std::string_view date = e.date();
    if (auto shifted = lastDays.find(k); shifted != lastDays.end()) {
      const std::string said = RecordName(pw.entryFileName, k + 1) + " is dated " + Cp437ToUtf8(e.date()) +
                               ", a day its month does not have: written as " + shifted->second;
      writer->Comment(out, said);
      warn(said);
      date = shifted->second;
    }
    note.clear();
    AppendCp437AsUtf8(note, TrimmedField(e.note()));
    writer->Transaction(out, {e, date, codes.Known(e.codeKey()), note});
    if (out.size() >= kBlock) hand();
  }
  hand();

  Money fileTotal = 0;
  SumAmounts(pw.entryFileName, fileTotal);
  const ExportTally expected{CountEntries(pw.entryFileName), fileTotal};
  if (!(reader.tally() == expected)) {
    std::string wrote, holds;
    AppendNumber(wrote, reader.tally().total < 0, Magnitude(reader.tally().total));
    AppendNumber(holds, fileTotal < 0, Magnitude(fileTotal));
    throw DataError("the export does not add up: it holds " + std::to_string(reader.tally().entries) +
                    " entries totalling " + wrote + ", " + pw.entryFileName + " holds " +
                    std::to_string(expected.entries) + " totalling " + holds + " (did it change meanwhile?)");
  }
  return reader.tally();
}
