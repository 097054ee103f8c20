// Export of a year to plain-text accounting (hledger, ledger, beancount) and
// to CSV. Every entry becomes one transaction between the category's account
// (expenses:XX for money out, income:XX for money in) and one other account.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/money.h"

enum class ExportFormat { kHledger, kLedger, kBeancount, kCsv };

// "hledger", "ledger", "beancount", "csv"; false for any other name.
bool ParseExportFormat(const std::string& name, ExportFormat& format);

struct ExportSettings {
  ExportFormat format = ExportFormat::kHledger;
  std::string account;    // the other side of every entry
  std::string commodity;  // UTF-8; empty: amounts without one
  // The category accounts named after the categories' names (expenses:Food)
  // instead of their codes (expenses:FO); two categories of one name keep
  // their code behind it (expenses:Food-FO), a code without a category its code.
  bool accountNames = false;
};

// The other side's account when none is given: assets:cash (Assets:Cash).
std::string DefaultAccount(ExportFormat format);
// The commodity of the currency character: the character itself, none for a
// blank one; beancount needs a name, known for $, £, ¥ and ₧ ("" otherwise).
std::string DefaultCommodity(ExportFormat format, char currencyChar);
// Whether a name given on the command line can be written in the format.
bool ValidAccount(ExportFormat format, const std::string& account);
bool ValidCommodity(ExportFormat format, const std::string& commodity);

// How many entries an export holds and their signed total (money in positive).
struct ExportTally {
  int64_t entries = 0;
  Money total = 0;
  bool operator==(const ExportTally&) const = default;
};

// Reads exported text back, block by block, as a check of what was written.
class ExportReader {
 public:
  explicit ExportReader(ExportFormat format) : format_(format) {}
  // A block of whole lines; DataError for an amount it cannot read.
  void Read(std::string_view text);
  const ExportTally& tally() const { return tally_; }

 private:
  void ReadPosting(std::string_view line);
  void ReadCsvRow(std::string_view line);
  ExportFormat format_;
  bool postingNext_ = false;  // the line after a transaction's first is its category's posting
  bool headerRead_ = false;   // the CSV's first row names the columns
  ExportTally tally_;
};

// Writes every entry of the open year, oldest first, handing the text to
// `sink` in blocks of whole entries. Each block is read back before it is
// handed on, and what was read back must come to the entry file's record
// count and SumAmounts, else DataError (the file changed meanwhile, or the
// export is wrong). Before any text is handed on, an entry file that is not
// a whole number of records, or a date that is not one of the year's, is a
// DataError naming the record; a date whose day lies past its month's end
// (02-31-26, which older date prompts let through) is written as the
// month's last day, with a comment naming the stored date in the journals,
// and `warn` is handed a line saying so.
ExportTally ExportYear(const ExportSettings& settings, const std::function<void(std::string_view)>& sink,
                       const std::function<void(const std::string&)>& warn);
