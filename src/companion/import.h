// Import of a bank's CSV file: every row becomes an entry of the open year,
// placed in date order as the program places a new entry; all rows or none.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/entries.h"

// A date format of the rows: YYYY (or YY), MM and DD once each, any other
// character standing for itself ("MM/DD/YYYY", "DD.MM.YY"). A month or day
// between separators may have one digit.
bool ValidDateFormat(const std::string& pattern);

struct ImportSettings {
  std::string csvFile;
  int dateColumn = 0, amountColumn = 0, noteColumn = 0;  // from 1
  int codeColumn = 0;                                   // 0: every row gets `code`
  std::string code;
  std::string dateFormat = "YYYY-MM-DD";
  char separator = ',';
  bool decimalComma = false;  // 1.234,56
  int skipRows = 0;           // heading rows at the top
  bool dryRun = false;
};

struct ImportResult {
  std::vector<LedgerEntry> entries;  // in the order of the rows
  std::vector<int64_t> places;       // their record numbers after the import
  std::vector<std::string> refused;  // one message per refused row, naming it
  int64_t countBefore = 0;
};

// Reads the rows and turns them into entries. When no row is refused and it
// is not a dry run, adds them all to the entry file in one crash-safe
// rewrite; when any is refused, writes nothing. Errors of the files are
// FileError; a code that is no category is a DataError.
ImportResult ImportCsv(const ImportSettings& settings);

// An amount as banks write it: a sign or parentheses, a currency sign or
// code, thousands separators; false when the text is no such amount.
bool ReadBankAmount(std::string text, bool decimalComma, Money& amount);
// The year, month and day of a row's date by the format (a two-digit year
// as it stands); false when the text does not have the format's form.
bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day);
