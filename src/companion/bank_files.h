// A bank's statement as the import reads it: CSV as banks export it, OFX
// (1.x SGML and 2.x XML, read with libofx) and QIF, each turned into rows of
// a date, an amount, a note and perhaps a code, or into the reason a row
// cannot be read, naming the option that would read it where one would.
// Amounts and dates are taken only when their whole text reads by the
// format's rules: nothing is stored as some other amount or day.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "companion/text.h"
#include "store/money.h"

// One transaction of a statement.
struct BankRow {
  int64_t place = 0;          // the line it begins on
  std::string id;             // how else the statement names it ("FITID 1017"); empty for none
  std::string dateText;       // the date as the statement writes it
  int year = 0, month = 0, day = 0;
  bool twoDigitYear = false;  // the year as its last two digits only
  Money amount = 0;           // negative: money out
  std::string note;           // UTF-8, as the statement has it (for OFX and QIF its name and memo)
  std::string code;           // a code column's text (UTF-8); empty without one
  std::string refused;        // why the row cannot be read (UTF-8); empty when it can
};

// What a statement holds, in its order.
struct BankRows {
  std::vector<BankRow> rows;
  // A statement that cannot be read at all (an unclosed quote, no OFX):
  // why, naming where; then no row counts.
  std::string unreadable;
};

struct CsvLayout {
  int dateColumn = 0, noteColumn = 0;  // from 1
  int memoColumn = 0;                  // a second note column, after the first (a payee, then a text); 0: none
  int amountColumn = 0;                // 0: the two columns below
  int debitColumn = 0, creditColumn = 0;  // money out and money in, an empty cell 0
  int codeColumn = 0;                     // 0: none
  std::string dateFormat = "YYYY-MM-DD";
  char separator = ',';
  bool decimalComma = false;  // 1.234,56
  int skipRows = 0;           // heading rows at the top
  int skipLast = 0;           // closing rows at the end (a balance, a total)
};

// Where a CSV statement's text comes from: a file ("-": standard input), or
// the text itself when it is read more than once (standard input kept).
struct CsvSource {
  std::string fileName;
  const std::string* text = nullptr;
  std::string Name() const { return StatementName(fileName); }
};

// The rows of a CSV statement, read a row at a time and given to `take` in
// turn (the row is the reader's, made again for the next); returns why the
// file cannot be read at all, empty when it can. A run of refused rows at the
// top or the end names the --skip-rows or --skip-last that leaves it out.
std::string ReadCsvStatement(const CsvSource& source, const CsvLayout& layout,
                             const std::function<void(BankRow& row)>& take);
// The transactions of an OFX statement ("-": standard input): libofx reads
// its structure, and each STMTTRN's own texts give the date, the amount and
// the note exactly as the bank wrote them.
BankRows ReadOfxStatement(const std::string& fileName);
// The records of a QIF file ("-": standard input): D date, T or U amount,
// P payee, M memo, each ended by ^. `dateOrder` is "mdy", "dmy" or "ymd".
BankRows ReadQifStatement(const std::string& fileName, const std::string& dateOrder, bool decimalComma);

// A date format of the rows: YYYY (or YY), MM and DD once each, a time of
// day's hh, mm and ss at most once each, `*` at the end for anything after,
// any other character standing for itself ("MM/DD/YYYY", "DD.MM.YY hh:mm",
// "YYYY-MM-DD*"). A month, day or hour between separators may have one digit.
bool ValidDateFormat(const std::string& pattern);

// An amount as banks write it: a sign, parentheses, a minus behind it or DR
// (money out) or CR (money in) after it, a currency sign or code, and
// thousands separators between groups of three digits (the comma, or the
// point with `decimalComma`, a blank, a no-break space, an apostrophe);
// false when the text is no such amount.
bool ReadBankAmount(std::string_view text, bool decimalComma, Money& amount);
// The year, month and day of a row's date by the format (a two-digit year
// as it stands); false when the text does not have the format's form.
bool ReadBankDate(const std::string& pattern, const std::string& text, int& year, int& month, int& day);
// Whether a month and day can be a date at all (the year's own length of
// each month is checked where the year is known).
bool RealDate(int month, int day);
// The format among the common ones that reads a date the format given does
// not, as an option to name in a refusal (" (--date-format MM/DD/YYYY)"); empty for none.
std::string DateFormatThatReads(const std::string& text);

// A bank's text as UTF-8: itself when it is UTF-8, else read as Windows-1252
// (Latin-1 with the euro sign and quotes in 0x80 to 0x9F), as statements
// from other systems mostly are.
std::string BankText(std::string text);
// A text of a statement quoted for a message, in UTF-8.
std::string QuotedBankText(std::string_view text);
// The note of a name and a memo (OFX's NAME and MEMO, QIF's P and M): one
// when the other is empty or held in it (ignoring letter case), else both.
std::string JoinedNote(const std::string& name, const std::string& memo);
