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
#include "store/entries.h"

enum class BankFormat { kCsv, kOfx, kQif };

struct ImportSettings {
  BankFormat format = BankFormat::kCsv;
  std::string file;                // "-": standard input
  CsvLayout csv;                   // kCsv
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
struct CodeReason {
  CodeSource source = CodeSource::kColumn;
  uint32_t detail = 0;  // kRule: the rule's line; kLearned: its place in ImportResult::learned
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
