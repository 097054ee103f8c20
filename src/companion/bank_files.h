// A bank's statement as the import reads it: CSV as banks export it, OFX
// (1.x SGML and 2.x XML, read with libofx) and QIF, each turned into rows of
// a date, an amount, a note and perhaps a code, or into the reason a row
// cannot be read, naming the option that would read it where one would.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/money.h"

// One transaction of a statement.
struct BankRow {
  int64_t place = 0;         // its line (CSV, QIF) or its number among the transactions (OFX)
  std::string dateText;       // the date as the statement writes it
  int year = 0, month = 0, day = 0;
  bool twoDigitYear = false;  // the year as its last two digits only
  Money amount = 0;           // negative: money out
  std::string note;           // UTF-8, as the statement has it (for OFX and QIF its name and memo)
  std::string code;           // a code column's text (UTF-8); empty without one
  std::string refused;        // why the row cannot be read; empty when it can
};

// What a statement holds, in its order.
struct BankRows {
  std::string placeWord = "line";  // how a row's place is named: "line 7", "transaction 3"
  std::vector<BankRow> rows;
  // A statement that cannot be read at all (an unclosed quote, no OFX):
  // why, naming where; then no row counts.
  std::string unreadable;
};

struct CsvLayout {
  int dateColumn = 0, noteColumn = 0;  // from 1
  int amountColumn = 0;                // 0: the two columns below
  int debitColumn = 0, creditColumn = 0;  // money out and money in, an empty cell 0
  int codeColumn = 0;                     // 0: none
  std::string dateFormat = "YYYY-MM-DD";
  char separator = ',';
  bool decimalComma = false;  // 1.234,56
  int skipRows = 0;           // heading rows at the top
};

// The rows of a CSV file ("-": standard input), read a row at a time and
// given to `take` in turn (the row is the reader's, made again for the
// next); returns why the file cannot be read at all, empty when it can.
std::string ReadCsvStatement(const std::string& fileName, const CsvLayout& layout,
                             const std::function<void(BankRow& row)>& take);
// The transactions of an OFX statement ("-": standard input), through libofx.
BankRows ReadOfxStatement(const std::string& fileName);
// The records of a QIF file ("-": standard input): D date, T or U amount,
// P payee, M memo, each ended by ^. `dateOrder` is "mdy", "dmy" or "ymd".
BankRows ReadQifStatement(const std::string& fileName, const std::string& dateOrder, bool decimalComma);

// A date format of the rows: YYYY (or YY), MM and DD once each, any other
// character standing for itself ("MM/DD/YYYY", "DD.MM.YY"). A month or day
// between separators may have one digit.
bool ValidDateFormat(const std::string& pattern);

// An amount as banks write it: a sign, parentheses, a minus behind it or DR
// (money out) or CR (money in) after it, a currency sign or code,
// thousands separators; false when the text is no such amount.
bool ReadBankAmount(std::string text, bool decimalComma, Money& amount);
// The year, month and day of a row's date by the format (a two-digit year
// as it stands); false when the text does not have the format's form.
bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day);

// A bank's text as UTF-8: itself when it is UTF-8, else read as Latin-1,
// which statements from other systems mostly are.
std::string BankText(std::string text);
