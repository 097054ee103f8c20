// Import of a bank's statement (CSV, OFX or QIF): every transaction becomes
// an entry of the open year, placed in date order as the program places a
// new entry; all of them or none. Transactions the year holds already are
// skipped. A row's category comes from a rules file, else from the notes of
// the year's entries and the year before's (CodeLearner), else from --code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "companion/bank_files.h"
#include "companion/csv_heading.h"
#include "store/entries.h"

enum class BankFormat { kCsv, kOfx, kQif };

struct ImportSettings {
  BankFormat format = BankFormat::kCsv;
  std::string file;                // "-": standard input
  CsvLayout csv;                   // kCsv
  bool findCsvLayout = false;      // kCsv: what the command line leaves of the layout is found (FindCsvLayout)
  CsvGiven csvGiven;               // then: what it gives
  std::string dateOrder = "mdy";   // kQif
  bool decimalComma = false;       // kQif (kCsv has its own in `csv`)
  std::string code;                // for rows that no rule and no code column give one; empty: none
  std::string rulesFile;           // empty: none
  bool learn = true;               // codes from the notes of earlier entries, for rows that no rule gives one
  bool skipOtherYears = false;     // else rows dated outside the year are refused
  bool allowDuplicates = false;    // else rows the year holds already are skipped
  bool dryRun = false;
};

// How a row got its code.
enum class CodeSource : uint8_t { kColumn, kRule, kLearned, kFallback };
// In four bytes, as an import keeps one for each of its rows.
class CodeReason {
 public:
  static constexpr uint32_t kMostDetail = (1u << 30) - 1;  // a greater detail is kept as this
  CodeReason() = default;
  CodeReason(CodeSource source, uint32_t detail)
      : detail_(detail < kMostDetail ? detail : kMostDetail), source_(static_cast<uint32_t>(source)) {}
  CodeSource source() const { return static_cast<CodeSource>(source_); }
  // kRule: the rule's line; kLearned: its place in ImportResult::learned
  uint32_t detail() const { return detail_; }

 private:
  uint32_t detail_ : 30 = 0;
  uint32_t source_ : 2 = 0;
};
// What a code was learned from.
struct LearnedFrom {
  std::string example;  // an earlier entry's note (UTF-8)
  int64_t times = 0;    // how many earlier entries of the code matched
};

struct ImportResult {
  std::vector<uint8_t> records;      // those added as entry records, in the order of the statement
  size_t count() const { return records.size() / kEntrySize; }
  std::vector<CodeReason> reasons;   // of each of them
  std::vector<LearnedFrom> learned;
  std::vector<int64_t> places;       // their record numbers after the import
  std::vector<std::string> refused;  // one message per refused row, naming it
  int64_t rows = 0;                  // the statement's transactions
  int64_t countBefore = 0;
  int64_t otherYears = 0;            // rows skipped as dated outside the year
  int64_t duplicates = 0;            // rows skipped as already in the year
  std::string said;                  // what was chosen of a CSV layout found; empty when none was
};

// Reads the statement and turns its rows into entries. When no row is
// refused and it is not a dry run, adds them to the entry file in one
// crash-safe rewrite; when any is refused, writes nothing. A row whose
// date, amount and note equal an entry of the year is skipped: of k equal
// rows against j equal entries, k - j are added. Errors of the files are
// FileError; a code or a rules file the year cannot take, and a statement
// that cannot be read at all, are a DataError.
ImportResult ImportStatement(const ImportSettings& settings);

// Why entry i of the result has its code: "rule 3" (the rules file's line),
// "learned from \"NOTE\" ×5", "fallback" (--code); empty for a code column's.
std::string CodeReasonText(const ImportResult& result, size_t i);
// The entries counted by how they got their codes, "2 by rule, 5 learned, 1
// fallback" (kinds of none left out); empty when a code column gave them.
std::string CodeCounts(const ImportResult& result);
