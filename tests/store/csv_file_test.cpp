/*
 * Parses short CSV texts and compares the rows, flattened into one string, with the expected ones.
 * Each row carries the line it starts on.
 */
#include "store/csv_file.h"

#include <gtest/gtest.h>

namespace {

std::string Rows(const std::vector<CsvRow>& rows) {
  std::string text;
  for (const CsvRow& row : rows) {
    text += std::to_string(row.line) + ":";
    for (const std::string& f : row.fields) text += "[" + f + "]";
    text += " ";
  }
  return text;
}

}  // namespace

// Blank lines give no row but count as lines, and so does a break inside quotes.
TEST(CsvFile, FieldsQuotesAndLineEnds) {
  struct {
    const char* text;
    char separator;
    const char* rows;
  } cases[] = {
      {"a,b\nc,d\n", ',', "1:[a][b] 2:[c][d] "},
      {"a,b\r\nc,d", ',', "1:[a][b] 2:[c][d] "},
      {"\xEF\xBB\xBF" "a,,\n", ',', "1:[a][][] "},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", ',', "1:[x, y][say \"hi\"] "},
      {"\"two\nlines\",z\nnext\n", ',', "1:[two\nlines][z] 3:[next] "},
      {"\n\r\na;b\n\n", ';', "3:[a][b] "},
      {"Big \"one\",2\n", ',', "1:[Big \"one\"][2] "},  // a quote inside a field is kept
      {"", ',', ""},
  };
  for (auto& c : cases) EXPECT_EQ(Rows(ParseCsv(c.text, c.separator)), c.rows) << c.text;
}
