/*
 * Splits delimited text into rows of fields. ReadCsvFile loads the whole file and passes it to
 * ParseCsv, which makes one pass, carrying the open row, the open field and flags for its
 * position. Malformed quoting raises no error: an unclosed quote simply runs to the end of the
 * text.
 */
#include "store/csv_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

std::vector<CsvRow> ParseCsv(std::string_view text, char separator) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string field;
  int64_t line = 1;
  bool quoted = false, rowStarted = false;
  bool fieldStart = true;  // only a quote that opens a field quotes it
  auto endRow = [&] {
    if (rowStarted) {
      row.fields.push_back(std::move(field));
      rows.push_back(std::move(row));
    }
    row = CsvRow{};
    field.clear();
    rowStarted = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!rowStarted) {
      row.line = line;
      if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {  // an empty line
        // For CR LF the CR arrives first and the LF on the next turn, so counting only the LF
        // counts the line once.
        if (c == '\n') ++line;
        continue;
      }
      rowStarted = true;
    }
    if (quoted) {
      // A doubled quote stands for one: "a""b" in quotes yields a"b.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
    } else if (c == '"' && fieldStart) {
      quoted = true;
    } else if (c == separator) {
      row.fields.push_back(std::move(field));
      field.clear();
      fieldStart = true;
      continue;
    } else if (c == '\n') {
      ++line;
      endRow();
      fieldStart = true;
      continue;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;  // the LF ends the row
    } else {
      // the rest of a field without quotes, up to a separator or a line end
      size_t end = i + 1;
      while (end < text.size() && text[end] != separator && text[end] != '\n' && text[end] != '\r') ++end;
      field.append(text.data() + i, end - i);
      // Steps back because the loop adds one; the separator or line end then reaches its own
      // branch.
      i = end - 1;
    }
    fieldStart = false;
  }
  // Text such as a,b without a final line end still has its row open here.
  endRow();
  return rows;
}

std::vector<CsvRow> ReadCsvFile(const std::string& fileName, char separator) {
  int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(fileName);
  std::string text;
  char buffer[64 * 1024];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      int err = errno;
      close(fd);
      throw FileError(err, fileName);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ParseCsv(text, separator);
}
