// Files of comma-separated values, as banks export them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CsvRow {
  int64_t line = 0;  // the line of the file the row begins on (from 1)
  std::vector<std::string> fields;
};

// The rows of CSV text: fields parted by `separator`, a field in double
// quotes holding separators, line ends and doubled quotes; rows end with LF
// or CR LF. A UTF-8 byte order mark at the start is skipped, and empty lines
// make no rows.
std::vector<CsvRow> ParseCsv(std::string_view text, char separator);

// The rows of a CSV file; a missing file is an error (FileError), not created.
std::vector<CsvRow> ReadCsvFile(const std::string& fileName, char separator);
