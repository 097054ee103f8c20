// A CSV statement read without studying its columns first: the columns
// named by its heading, the separator the heading is written with, the date
// format and the decimal style that read every row, and the lines above the
// heading left out. Whatever the command line gives wins; what cannot be
// told for certain is refused with the options that settle it.
#pragma once
#include <string>

#include "companion/bank_files.h"

// Which parts of the layout the command line gave (its columns are those
// that are not 0); the rest are found.
struct CsvGiven {
  bool separator = false, dateFormat = false, decimalStyle = false, skipRows = false;
};

// The layout of the statement, `layout` holding what was given. `said` is
// the one line that says what was chosen. A choice that is not certain is a
// DataError naming the options that settle it.
CsvLayout FindCsvLayout(const CsvSource& source, CsvLayout layout, const CsvGiven& given, std::string& said);
