// A bank's CSV statement, read a row at a time by its layout.
#include <algorithm>
#include <deque>
#include <memory>

#include "companion/bank_files.h"
#include "companion/bank_reading.h"
#include "companion/csv_file.h"

namespace {

// A row's amount from its columns; `why` the refusal when there is none, and
// `hinted` when it names the option that reads it.
bool CsvAmount(const CsvRow& row, const CsvLayout& layout, Money& amount, std::string& why, bool& hinted) {
  auto field = [&](int column) { return TrimmedView(row.fields[static_cast<size_t>(column - 1)]); };
  auto read = [&](std::string_view text, Money& value) {
    if (ReadBankAmount(text, layout.decimalComma, value)) return true;
    Money other;
    why = "amount " + QuotedBankText(text) + " is not an amount";
    hinted = !layout.decimalComma && ReadBankAmount(text, true, other);
    if (hinted) why += " (--decimal-comma reads 1.234,56)";
    return false;
  };
  if (layout.amountColumn != 0) return read(field(layout.amountColumn), amount);
  Money out = 0, in = 0;
  const std::string_view debit = field(layout.debitColumn), credit = field(layout.creditColumn);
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

// The refusal of a row with too few columns, and the separator its fields hold if another.
std::string TooFewColumns(const CsvRow& row, const CsvLayout& layout, int needed, bool& hinted) {
  std::string why = "has " + std::to_string(row.columns) + " columns, not the " + std::to_string(needed) +
                    " asked for";
  for (char other : {';', '\t', '|'}) {
    const bool parts = std::any_of(row.fields.begin(), row.fields.end(),
                                   [&](const std::string& f) { return f.find(other) != std::string::npos; });
    if (other != layout.separator && parts) {
      hinted = true;
      return why + " (--separator '" + (other == '\t' ? "\\t" : std::string(1, other)) + "')";
    }
  }
  return why;
}

// One row read: its date, amount, note and code, or why it cannot be read;
// `hinted` when the refusal names the option that reads it.
void ReadCsvRow(const CsvRow& row, const CsvLayout& layout, const DatePattern& date, int needed, BankRow& bank,
                bool& hinted) {
  if (row.columns < needed) {
    bank.refused = TooFewColumns(row, layout, needed, hinted);
    return;
  }
  auto field = [&](int column) { return TrimmedView(row.fields[static_cast<size_t>(column - 1)]); };
  bank.dateText = field(layout.dateColumn);
  if (!date.Read(bank.dateText, bank.year, bank.month, bank.day)) {
    const std::string format = DateFormatThatReads(bank.dateText);
    bank.refused = "date " + QuotedBankText(bank.dateText) + " is not of the form " + layout.dateFormat + format;
    hinted = !format.empty();
    return;
  }
  if (!CsvAmount(row, layout, bank.amount, bank.refused, hinted)) return;
  if (layout.memoColumn == 0)
    bank.note = field(layout.noteColumn);
  else
    bank.note = JoinedNote(std::string(field(layout.noteColumn)), std::string(field(layout.memoColumn)));
  if (layout.codeColumn != 0) bank.code = field(layout.codeColumn);
}

// A row made ready for the next, keeping its memory.
void Clear(BankRow& row) {
  for (std::string* text : {&row.id, &row.dateText, &row.note, &row.code, &row.refused}) text->clear();
  row.year = row.month = row.day = 0;
  row.amount = 0;
}

// The statement's rows in turn. Refused rows are held back while they run,
// so that a run at the top (a heading, the lines above it) or at the end (a
// closing balance) can name the option that leaves it out.
class CsvStatement {
 public:
  CsvStatement(const CsvLayout& layout, const std::function<void(BankRow&)>& take)
      : layout_(layout),
        take_(take),
        needed_(std::max({layout.dateColumn, layout.amountColumn, layout.debitColumn, layout.creditColumn,
                          layout.noteColumn, layout.memoColumn, layout.codeColumn})),
        date_(layout.dateFormat),
        twoDigitYear_(layout.dateFormat.find("YYYY") == std::string::npos) {}

  // Row `r` of the file (from 0, the skipped ones counted).
  void Row(int64_t r, const CsvRow& row) {
    Clear(row_);
    row_.place = row.line;
    row_.twoDigitYear = twoDigitYear_;
    bool hinted = false;
    ReadCsvRow(row, layout_, date_, needed_, row_, hinted);
    if (!row_.refused.empty()) {
      Hold(hinted);
      return;
    }
    if (!anyRead_)
      Hint(std::string(held_.size() == 1 ? " (a heading?" : " (a heading or a line above it?") + " --skip-rows " +
           std::to_string(r) + " leaves it out)");
    Release();
    take_(row_);
    anyRead_ = true;
  }

  void End() {
    if (anyRead_) {
      Hint(" (a closing line? --skip-last " + std::to_string(layout_.skipLast + static_cast<int64_t>(held_.size())) +
           " leaves it out)");
    } else {
      HintHeading();
    }
    Release();
  }

 private:
  // At most so many refused rows in a run are taken for a heading with the
  // lines above it, or for closing lines.
  static constexpr size_t kRunMost = 10;
  struct Held {
    BankRow row;
    bool hinted;
  };

  void Hold(bool hinted) {
    if (runTooLong_) {
      take_(row_);
      return;
    }
    held_.push_back({row_, hinted});
    if (held_.size() > kRunMost) {
      if (!anyRead_) HintHeading();
      Release();
      runTooLong_ = true;
    }
  }

  // With no row read yet, the first row may be a heading: until a row reads,
  // every row is held from the first, or none once a run is too long.
  void HintHeading() {
    if (held_.empty() || held_.front().hinted) return;
    held_.front().row.refused += " (a heading? --skip-rows " + std::to_string(layout_.skipRows + 1) + " leaves it out)";
  }

  // Names the option in every held refusal that names none of its own.
  void Hint(const std::string& hint) {
    if (runTooLong_) return;
    for (Held& held : held_)
      if (!held.hinted) held.row.refused += hint;
  }

  void Release() {
    for (Held& held : held_) take_(held.row);
    held_.clear();
    runTooLong_ = false;
  }

  const CsvLayout& layout_;
  const std::function<void(BankRow&)>& take_;
  const int needed_;
  const DatePattern date_;
  const bool twoDigitYear_;
  BankRow row_;
  std::vector<Held> held_;
  bool runTooLong_ = false;
  bool anyRead_ = false;
};

}  // namespace

std::unique_ptr<CsvReader> OpenCsvSource(const CsvSource& source, char separator) {
  if (source.text != nullptr) return std::make_unique<CsvReader>(std::string_view(*source.text), separator);
  return std::make_unique<CsvReader>(source.fileName, separator);
}

void EachKeptCsvRow(CsvReader& reader, const CsvLayout& layout,
                    const std::function<void(int64_t r, const CsvRow& row)>& each) {
  CsvRow row;
  // the last rows wait until it is known that they are not the last
  std::deque<std::pair<int64_t, CsvRow>> waiting;
  for (int64_t r = 0; reader.Next(row); ++r) {
    if (r < layout.skipRows) continue;
    if (layout.skipLast == 0) {
      each(r, row);
      continue;
    }
    waiting.emplace_back(r, row);
    if (waiting.size() <= static_cast<size_t>(layout.skipLast)) continue;
    each(waiting.front().first, waiting.front().second);
    waiting.pop_front();
  }
}

std::string ReadCsvStatement(const CsvSource& source, const CsvLayout& layout,
                             const std::function<void(BankRow& row)>& take) {
  std::unique_ptr<CsvReader> reader = OpenCsvSource(source, layout.separator);
  CsvStatement statement(layout, take);
  EachKeptCsvRow(*reader, layout, [&](int64_t r, const CsvRow& row) { statement.Row(r, row); });
  statement.End();
  if (reader->unclosedQuoteLine() == 0) return "";
  return source.Name() + " line " + std::to_string(reader->unclosedQuoteLine()) +
         ": a quoted field opens here and is never closed";
}
