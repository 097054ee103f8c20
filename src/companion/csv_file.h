// Files of comma-separated values, as banks export them, read a row at a
// time in bounded memory: a row keeps at most kCsvColumnsKept fields of at
// most kCsvFieldKept bytes each, however long its line is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kCsvFieldKept = 4096;   // bytes of a field kept; the rest is read past
constexpr size_t kCsvColumnsKept = 1024;  // fields of a row kept; the rest are only counted

struct CsvRow {
  int64_t line = 0;     // the line of the file the row begins on (from 1)
  int64_t columns = 0;  // how many fields the row has, kept or not
  std::vector<std::string> fields;
};

// Reads CSV: fields parted by `separator`, a field in double quotes holding
// separators, line ends and doubled quotes; rows end with LF or CR LF. A
// UTF-8 byte order mark at the start is skipped, empty lines make no rows,
// and a Ctrl+Z ends the text, as DOS files ended.
class CsvReader {
 public:
  // The rows of a file, "-" being standard input; a missing file is an
  // error (FileError), not created.
  CsvReader(const std::string& fileName, char separator);
  // The rows of text in memory.
  CsvReader(std::string_view text, char separator);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next row; false after the last. Errors of the file are FileError.
  bool Next(CsvRow& row);
  // The line on which a quoted field opened that the text ended inside
  // (its rows cannot be told apart); 0 when every quote was closed.
  int64_t unclosedQuoteLine() const { return unclosedQuoteLine_; }

 private:
  // The next byte, or -1 at the end of the text.
  int Get();
  int Peek();
  bool Fill();
  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  char separator_;
  std::string buffer_;
  std::string_view text_;  // what is buffered and not yet read
  std::string field_;      // the field being read
  bool ended_ = false;
  bool started_ = false;   // the byte order mark is looked for first
  int64_t line_ = 1;
  int64_t unclosedQuoteLine_ = 0;
};

// All rows of CSV text (for tests and the fuzzer).
std::vector<CsvRow> ParseCsv(std::string_view text, char separator);
