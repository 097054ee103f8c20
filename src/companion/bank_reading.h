// What the statement readers (CSV, its heading, OFX, QIF) share beyond
// bank_files.h: trimming, the common date formats and the reading of a date
// that a time of day may follow.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "companion/bank_files.h"

class CsvReader;
struct CsvRow;

// A reader of the source's rows, by the separator.
std::unique_ptr<CsvReader> OpenCsvSource(const CsvSource& source, char separator);

// The reader's rows but the layout's first skipRows and last skipLast, each
// with its number from 0, the skipped ones counted.
void EachKeptCsvRow(CsvReader& reader, const CsvLayout& layout,
                    const std::function<void(int64_t r, const CsvRow& row)>& each);

// All of a statement's text ("-": standard input); a missing file is a FileError.
std::string StatementText(const std::string& fileName);

// The text without blanks and tabs at either end.
std::string_view TrimmedView(std::string_view text);
inline std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

// The date formats banks mostly write, in the order a refusal suggests them
// and the heading's reading prefers them.
const std::vector<std::string>& CommonDateFormats();

// Whether the rest of a date's text from `at` is nothing or a time of day
// after a blank or a T ("2026-03-15 09:01", "2026-03-15T09:01:44Z").
bool NothingOrTimeFrom(std::string_view text, size_t at);

// A date format (see ValidDateFormat) made ready to read many rows.
class DatePattern {
 public:
  explicit DatePattern(const std::string& format);
  // The date of a text of the format's form.
  bool Read(std::string_view text, int& year, int& month, int& day) const;
  // A real date of the format at the start of the text, which nothing or a
  // time of day follows; `timed` says whether a time does.
  bool ReadWithTime(std::string_view text, int& year, int& month, int& day, bool& timed) const;

 private:
  bool ReadPieces(std::string_view text, int& year, int& month, int& day, size_t& at, bool& open) const;
  struct Piece {
    char kind;           // a field's first letter (Y M D h s, i for minutes), '=' a character, '*' the rest
    size_t width;        // digits at most
    size_t least;        // digits at least
    int most;            // the largest value of a time's field
    char literal = 0;    // of '='
  };
  std::vector<Piece> pieces_;
};

// Whether `text` holds `part`, ignoring the case of ASCII letters.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
