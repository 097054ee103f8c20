#include "companion/csv_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "store/fileio.h"
#include "support/tool_fixture.h"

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
      {"a,b\r\n\x1a" "c,d\n", ',', "1:[a][b] "},  // a DOS file ends at its Ctrl+Z
  };
  for (auto& c : cases) EXPECT_EQ(Rows(ParseCsv(c.text, c.separator)), c.rows) << c.text;
}

TEST(CsvFile, AQuoteNeverClosedIsNamedByItsLine) {
  CsvReader reader(std::string_view("a,b\nc,\"d\ne,f\n"), ',');
  CsvRow row;
  while (reader.Next(row)) {
  }
  EXPECT_EQ(reader.unclosedQuoteLine(), 2);
  CsvReader closed(std::string_view("a,\"b\nc\"\n"), ',');
  while (closed.Next(row)) {
  }
  EXPECT_EQ(closed.unclosedQuoteLine(), 0);
}

TEST(CsvFile, ARowKeepsWhatItUsesOfALongLine) {
  // a field and a row far longer than is kept: the rest is read past, the columns counted
  const std::string text = "2026-01-05," + std::string(100000, 'x') + ",\"" + std::string(100000, 'y') + "\"" +
                           std::string(5000, ',') + "\nnext\n";
  const std::vector<CsvRow> rows = ParseCsv(text, ',');
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].columns, 5003);
  ASSERT_EQ(rows[0].fields.size(), kCsvColumnsKept);
  EXPECT_EQ(rows[0].fields[0], "2026-01-05");
  EXPECT_EQ(rows[0].fields[1], std::string(kCsvFieldKept, 'x'));
  EXPECT_EQ(rows[0].fields[2], std::string(kCsvFieldKept, 'y'));
  EXPECT_EQ(rows[1].line, 2);
}

TEST_F(ToolTest, AFileIsReadToItsEndWhateverAnEarlierCallLeftInErrno) {
  WriteFileBytes("bank.csv", "a,b\nc,d\n");
  errno = EINTR;  // as a call that a signal cut short left it: the end of the file is no read cut short
  CsvReader reader(std::string("bank.csv"), ',');
  std::vector<CsvRow> rows;
  for (CsvRow row; reader.Next(row);) rows.push_back(row);
  EXPECT_EQ(Rows(rows), "1:[a][b] 2:[c][d] ");
}
