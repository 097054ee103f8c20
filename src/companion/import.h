// Import of a bank's statement (CSV, OFX or QIF): every transaction becomes
// an entry of the open year, placed in date order as the program places a
// new entry; all of them or none. Transactions the year holds already are
// skipped, and a rules file gives each note its category.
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
  bool skipOtherYears = false;     // else rows dated outside the year are refused
  bool allowDuplicates = false;    // else rows the year holds already are skipped
  bool dryRun = false;
};

struct ImportResult {
  std::vector<uint8_t> records;      // those added as entry records, in the order of the statement
  size_t count() const { return records.size() / kEntrySize; }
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
