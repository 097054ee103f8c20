// A bank's QIF file: records of lines that each begin with what they hold
// (D date, T or U amount, P payee, M memo), ended by ^, under headers
// (!Type:Bank) that say whether the records are transactions.
#include "companion/bank_files.h"
#include "companion/bank_reading.h"
#include "companion/csv_file.h"
#include "platform/ascii.h"
#include "store/textfile.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Takes the file one line at a time through Line() and keeps one record open between calls: the
// first line that is neither a header nor ^ opens it, later ones fill it, and EndRecord() turns it
// into a row. End() comes last and only once, since it moves the rows out.
class QifStatement {
 public:
  QifStatement(const std::string& dateOrder, bool decimalComma) : dateOrder_(dateOrder), decimalComma_(decimalComma) {}

  void Line(std::string line, int64_t number) {
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // a UTF-8 byte order mark
    if (line.empty()) return;
    const char kind = line[0];
    const std::string value = Trimmed(std::string_view(line).substr(1));
    if (kind == '!') return Header(line);
    if (kind == '^') return EndRecord();
    // A line of any kind opens a record, even one not read below, so `place` is the record's first
    // line.
    if (!open_) {
      open_ = true;
      row_.place = number;
    }
    // The first D and the first T or U count, even when refused; of several P or M lines the last
    // one stands.
    if (kind == 'D' && !dated_) Date(value);
    if ((kind == 'T' || kind == 'U') && !amounted_) Amount(value);
    if (kind == 'P') payee_ = value;
    if (kind == 'M') memo_ = value;
  }

  BankRows End() {
    EndRecord();
    return std::move(statement_);
  }

 private:
  // !Account and the lists (!Type:Cat ...) hold no transactions.
  void Header(const std::string& line) {
    EndRecord();
    const std::string header = UpperCase(Trimmed(line));
    transactions_ = header.rfind("!TYPE:", 0) == 0 && header != "!TYPE:CAT" && header != "!TYPE:CLASS" &&
                    header != "!TYPE:MEMORIZED";
  }

  // The first reason stays: a bad amount does not replace the bad date before it.
  void Refuse(const std::string& why) {
    if (row_.refused.empty()) row_.refused = why;
  }

  // Three numbers in the order given, parted by anything; an apostrophe
  // before the year means 20YY.
  void Date(const std::string& value) {
    dated_ = true;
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
        // A fifth digit sets n to 4, which fails the n != 3 test below: "20260315" is refused, and
        // no number grows long enough to overflow an int.
        if (++digits[n - 1] > 4) n = 4;
      } else {
        inNumber = false;
        if (c == '\'') apostrophe = true;
      }
    }
    const int y = dateOrder_ == "ymd" ? 0 : 2, m = dateOrder_ == "mdy" ? 0 : 1, d = dateOrder_ == "dmy" ? 0 : dateOrder_ == "ymd" ? 2 : 1;
    if (n != 3 || !RealDate(numbers[m], numbers[d]) || (digits[y] != 2 && digits[y] != 4)) {
      Refuse("date " + QuotedBankText(value) + " is not a date in the order " + dateOrder_ +
             (dateOrder_ == "mdy" ? " (--date-order dmy or ymd reads others)" : ""));
      return;
    }
    row_.dateText = value;
    // In the order mdy, 3/15'26 gives 2026, while 3/15/26 leaves the year at 26 and sets
    // twoDigitYear.
    row_.year = numbers[y] + (apostrophe && digits[y] == 2 ? 2000 : 0);
    row_.twoDigitYear = digits[y] == 2 && !apostrophe;
    row_.month = numbers[m];
    row_.day = numbers[d];
  }

  void Amount(const std::string& value) {
    amounted_ = true;
    if (ReadBankAmount(value, decimalComma_, row_.amount)) return;
    Money other;
    // The second try only decides whether the refusal names --decimal-comma; the row is refused
    // either way.
    const bool comma = !decimalComma_ && ReadBankAmount(value, true, other);
    Refuse("amount " + QuotedBankText(value) + " is not an amount" + (comma ? " (--decimal-comma reads 1.234,56)" : ""));
  }

  void EndRecord() {
    // A header or the file's end right after a ^ finds no open record and must add no empty row.
    if (!open_) return;
    if (transactions_) {
      if (!dated_) Refuse("has no date (D)");
      if (!amounted_) Refuse("has no amount (T or U)");
      row_.note = JoinedNote(payee_, memo_);
      statement_.rows.push_back(std::move(row_));
    }
    // Cleared for records that are not transactions too, so nothing of theirs reaches the next
    // row.
    row_ = BankRow{};
    open_ = dated_ = amounted_ = false;
    payee_.clear();
    memo_.clear();
  }

  const std::string dateOrder_;
  const bool decimalComma_;
  BankRows statement_;
  bool transactions_ = true;
  BankRow row_;
  bool open_ = false, dated_ = false, amounted_ = false;
  std::string payee_, memo_;
};

}  // namespace

BankRows ReadQifStatement(const std::string& fileName, const std::string& dateOrder, bool decimalComma) {
  TextReader reader(fileName, TextReader::Encoding::kAsStored);
  QifStatement statement(dateOrder, decimalComma);
  std::string line;
  for (int64_t number = 1; reader.ReadLine(line, kCsvFieldKept); ++number)  // as much of a line as of a CSV field
    statement.Line(line, number);
  return statement.End();
}
