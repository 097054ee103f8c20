/*
 * Runs the tool's import command on small CSV, OFX and QIF files and compares its status, its
 * exact messages and the entry file afterwards. Tests that keep the fixture's own year start from
 * ten entries, so totals such as 13 or 15 in the expected messages include those ten. The
 * statement tables go through ImportEach instead, which empties the year before each case and
 * compares the result as lines of text. Two plain tests call the amount and date readers directly.
 * Tool replaces out and err on each run, so the checks of a run have to stand before the next one.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <thread>

#include "companion/bank_files.h"
#include "companion/csv_file.h"
#include "companion/tool.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "support/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

// Fixes the column order date, amount, note, code for bank.csv, so a file used with it needs four
// columns a row. The caller's options go at the end, after the fixed ones.
std::vector<std::string> ImportArgs(std::vector<std::string> more) {
  std::vector<std::string> args = {"import",          "--year", "2026", "--csv", "bank.csv", "--date-column", "1",
                                   "--amount-column", "2",      "--note-column", "3",      "--code-column", "4"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace

// The expected file is built with InsertEntry, one row after another in the order of the CSV file,
// and the import has to give the same bytes. That covers the places of the new entries as well as
// their contents.
TEST_F(ToolTest, AnImportPlacesEveryRowAsTheProgramWould) {
  WriteFileBytes("bank.csv",
                 "Date,Amount,Text,Code\r\n"
                 "2026-11-02,\"-1,234.50\",\"Rent, December\",HO\r\n"
                 "2026-03-03,+25,market refund,fo\r\n"
                 "2026-11-02,2500,salary,PA\r\n");
  // Starts as a copy of the fixture's year, so that both files hold the same ten entries before
  // the three new ones go in.
  std::vector<LedgerEntry> expected = ReadAllEntries("2026PWL.DAT");
  WriteEntries("expected.DAT", expected);
  // Amounts count ten-thousandths: "-1,234.50" is -1234.5 * 10000 = -12345000, and "+25" is
  // 250000. The code "fo" of the file is expected as FO, so the import puts codes in upper case.
  for (LedgerEntry e : {Entry("11-02-26", "HO", -12345000, "Rent, December"), Entry("03-03-26", "FO", 250000, "market refund"),
                        Entry("11-02-26", "PA", 25000000, "salary")})
    InsertEntry("expected.DAT", e);
  const std::string before = ReadFileBytes("2026PWL.DAT");

  // ASSERT and not EXPECT, because the text compared next means nothing when the run failed; err
  // is printed to show why.
  ASSERT_EQ(Tool(ImportArgs({"--skip-rows", "1", "--dry-run"})), kToolOk) << err;
  // The lines follow the order of the CSV file, not that of the entry file: the salary comes last
  // here although it takes record 2. The 13 is the ten entries of the fixture and these three.
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 3 entries, 13 then (dry run: nothing changed)\n"
            "  record       4  11-02-26  HO $     -1,234.50  Rent, December\n"
            "  record      11  03-03-26  FO $         25.00  market refund\n"
            "  record       2  11-02-26  PA $      2,500.00  salary\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  // in the settings' currency, as every command shows amounts
  PersonalSettings pounds = LoadSettings();
  // The setting holds a CP437 byte while the tool writes UTF-8, so 9C has to come out as the two
  // bytes C2 A3 in the line checked below.
  pounds.currencyChar = '\x9C';  // £
  SaveSettings(pounds);
  ASSERT_EQ(Tool(ImportArgs({"--skip-rows", "1", "--dry-run"})), kToolOk) << err;
  EXPECT_NE(out.find("  record       4  11-02-26  HO \xC2\xA3     -1,234.50  Rent, December\n"), std::string::npos) << out;
  pounds.currencyChar = '$';
  SaveSettings(pounds);

  FailStepAt(1, ENOSPC);  // a full disk as the entry file is rewritten
  EXPECT_EQ(Tool(ImportArgs({"--skip-rows", "1"})), kToolDataError);
  // Ends the arranged failure; the import further down has to be able to write the file.
  FailStepAt(0, 0);
  EXPECT_NE(err.find("Disk full: 2026PWL.DAT"), std::string::npos) << err;
  // The failed rewrite must leave the old bytes whole. The next import depends on it too: with
  // some of the rows already in the year, it would skip them as duplicates and report fewer than
  // 3.
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);

  ASSERT_EQ(Tool(ImportArgs({"--skip-rows", "1"})), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 3 entries, 13 now\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), ReadFileBytes("expected.DAT"));
}

TEST_F(ToolTest, AnImportWithARefusedRowAddsNothing) {
  WriteFileBytes("bank.csv",
                 "12/30/2026,-5,fine,FO\n"
                 "12/31/2025,-5,last year,FO\n"
                 "2/29/2026,-5,no such day,FO\n"
                 "1/2/2026,five,words,FO\n"
                 "1/2/2026,-5,no category,QQ\n"
                 "1/2/2026,-5\n");
  const std::string before = ReadFileBytes("2026PWL.DAT");
  // There is no heading in this file and no --skip-rows, so the first row is data and the line
  // numbers in the messages are those of the rows.
  EXPECT_EQ(Tool(ImportArgs({"--date-format", "MM/DD/YYYY"})), kToolDataError);
  EXPECT_EQ(err,
            "bank.csv line 2: date \"12/31/2025\" lies outside 2026 (--other-years skip leaves it out)\n"
            "bank.csv line 3: date \"2/29/2026\" is not a date\n"
            "bank.csv line 4: amount \"five\" is not an amount\n"
            "bank.csv line 5: code \"QQ\" is not a category of 2026CATS.DAT\n"
            "bank.csv line 6: has 2 columns, not the 4 asked for (a closing line? --skip-last 1 leaves it out)\n"
            "nothing was added: 5 of 6 rows refused\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  // A code given once for the whole file by --code is held against the year's categories just as
  // one from the code column is.
  EXPECT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
                  "--note-column", "3", "--code", "QQ"}),
            kToolDataError);
  EXPECT_NE(err.find("code \"QQ\" is not a category"), std::string::npos) << err;
}

TEST(BankCsv, AmountsAsBanksWriteThem) {
  // Signs may stand before or after the number, or be given by brackets, DR or CR, but only once:
  // "-3-", "(3) DR" and "(-3)" are refused. Groups after the first need three digits, so "1,23"
  // and "1,2345.00" fail, and two kinds of group mark in one number fail too. Four decimals are
  // read, as in "+7.1234" = 71234, and a fifth is refused.
  struct {
    const char* text;
    bool decimalComma;
    // As an amount -1 would be -0.0001, which no case here expects, so it can mark a refusal
    // without hiding a real result.
    Money amount;  // -1 stands for "refused"
  } cases[] = {
      {"12.50", false, 125000},       {"-1,234.56", false, -12345600}, {"(45.00)", false, -450000},
      {"$-3", false, -30000},         {"-$3", false, -30000},          {"+7.1234", false, 71234},
      {"EUR 1.234,5", true, 12345000}, {"\xE2\x82\xAC 2,00", true, 20000}, {"1,23", false, -1},
      {"12.50-", false, -125000},     {"12.50 DR", false, -125000},    {"3cr", false, 30000},
      {"-3-", false, -1},              {"(3) DR", false, -1},
      {"1 234 567,89", true, 12345678900}, {"-1'234.50", false, -12345000}, {"1\xC2\xA0" "234,5", true, 12345000},
      {"1234,567.00", false, -1},      {"1 2345,00", true, -1},         {"12 34 567", false, -1},
      {"1'234,567.00", false, -1},     {"-.5", false, -5000},
      {"12.34567", false, -1},         {"1,2345.00", false, -1},        {"", false, -1},
      {"12 apples", false, -1},        {"--3", false, -1},              {"(-3)", false, -1},
  };
  for (auto& c : cases) {
    Money amount = 0;
    bool read = ReadBankAmount(c.text, c.decimalComma, amount);
    // The amount is looked at only when the reader accepted the text; what it leaves there on a
    // refusal is not tested.
    EXPECT_EQ(read ? amount : -1, c.amount) << c.text;
  }
}

TEST(BankCsv, DatesByTheirFormat) {
  // Separators have to match the format, so "03-05-2026" fails for MM/DD/YYYY, while a leading
  // zero may be missing where separators part the fields, as in "3/5/2026". Without separators the
  // digits must be complete: "2026035" is one short. A time has to be in the format too, either as
  // hh:mm, where 24:00 is refused, or covered by a closing *.
  struct {
    const char* format;
    const char* text;
    const char* date;  // year-month-day, or "" when refused
  } cases[] = {
      {"YYYY-MM-DD", "2026-03-05", "2026-3-5"}, {"MM/DD/YYYY", "3/5/2026", "2026-3-5"},
      {"DD.MM.YY", "05.03.26", "26-3-5"},       {"YYYYMMDD", "20260305", "2026-3-5"},
      {"YYYYMMDD", "2026035", ""},              {"YYYY-MM-DD", "2026-03-05 10:00", ""},
      {"DD.MM.YYYY hh:mm", "05.03.2026 9:05", "2026-3-5"}, {"YYYY-MM-DD hh:mm", "2026-03-05 24:00", ""},
      {"YYYY-MM-DD*", "2026-03-05T10:00Z", "2026-3-5"},
      {"MM/DD/YYYY", "03-05-2026", ""},
  };
  for (auto& c : cases) {
    int year = 0, month = 0, day = 0;
    bool read = ReadBankDate(c.format, c.text, year, month, day);
    std::string date;
    // Joined without padding, so 5 March 2026 gives "2026-3-5". A two-digit year comes back as it
    // was written: "05.03.26" gives "26-3-5", and the century is left to the caller.
    if (read) date = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
    EXPECT_EQ(date, c.date) << c.format << " " << c.text;
  }
  // A format needs a year, a month and a day, each of them once: the first of these has no year
  // and the second names the day twice.
  EXPECT_FALSE(ValidDateFormat("MM/DD"));
  EXPECT_FALSE(ValidDateFormat("YYYY-MM-DD-DD"));
}


namespace {

// One statement in both OFX forms: money out at a shop, the pay, a bill.
const char* const kOfxTransactions[][5] = {
    // date posted, amount, name, memo, OFX 2.x's name
    {"20260305", "-12.50", "CORNER SHOP", "milk &amp; bread", "Caf\xC3\xA9 M\xC3\xBCller"},
    {"20260331120000[-5:EST]", "2500.00", "ACME PAYROLL", "", "ACME PAYROLL"},
    {"20260401", "-30", "Electric Co", "April", "Electric Co"},
};

// Writes the SGML form, in which a single value has no closing tag and only the groups around
// values are closed. The names come from the third column of the table, which keeps to ASCII as
// the header declares.
std::string Ofx1() {
  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
      "<SEVERITY>INFO</STATUS><DTSERVER>20260401<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS>"
      "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2"
      "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20260401\r\n";
  int id = 0;
  for (auto& t : kOfxTransactions) {
    // The id rises with each transaction, so no two share a FITID. The pay has no memo, and its
    // MEMO element is left out rather than written empty.
    text += std::string("<STMTTRN><TRNTYPE>OTHER<DTPOSTED>") + t[0] + "<TRNAMT>" + t[1] + "<FITID>" +
            std::to_string(++id) + "<NAME>" + t[2] + (*t[3] ? std::string("<MEMO>") + t[3] : "") + "</STMTTRN>\r\n";
  }
  return text + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
}

// The same three transactions as XML, with each value closed and the name taken from the table's
// last column, whose accented letters are UTF-8 as the first line declares. The currency is EUR
// here and USD in the other form, yet the listing shows the $ of the settings for both.
std::string Ofx2() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
      "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE>"
      "<SEVERITY>INFO</SEVERITY></STATUS><DTSERVER>20260401</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS>"
      "</SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY>"
      "</STATUS><STMTRS><CURDEF>EUR</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</ACCTID><ACCTTYPE>CHECKING"
      "</ACCTTYPE></BANKACCTFROM><BANKTRANLIST><DTSTART>20260101</DTSTART><DTEND>20260401</DTEND>\n";
  int id = 0;
  for (auto& t : kOfxTransactions) {
    text += std::string("<STMTTRN><TRNTYPE>OTHER</TRNTYPE><DTPOSTED>") + t[0] + "</DTPOSTED><TRNAMT>" + t[1] +
            "</TRNAMT><FITID>" + std::to_string(++id) + "</FITID><NAME>" + t[4] + "</NAME>" +
            (*t[3] ? std::string("<MEMO>") + t[3] + "</MEMO>" : "") + "</STMTTRN>\n";
  }
  return text + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

}  // namespace

// Both forms must give the same dates, amounts and codes from one rules file; only the shop's name
// differs between them. The year is then imported for real, twice, to see that the second run
// finds its own entries.
TEST_F(ToolTest, OfxStatementsOfBothVersionsWithRules) {
  WriteFileBytes("v1.ofx", Ofx1());
  WriteFileBytes("v2.ofx", Ofx2());
  WriteFileBytes("rules.txt", "# the shops\nFO  corner shop|caf\xC3\xA9\n\npa\tpayroll\n");
  const std::vector<std::string> v1 = {"import", "--ofx", "v1.ofx", "--rules", "rules.txt", "--code", "HO"};
  ASSERT_EQ(Tool({"import", "--ofx", "v1.ofx", "--rules", "rules.txt", "--code", "HO", "-n"}), kToolOk) << err;
  // The note is the name and the memo joined by " - ", with the entity &amp; read as &. The third
  // transaction matches no expression and takes HO from --code, which is why it is counted as a
  // fallback.
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 3 entries (2 by rule, 1 fallback), 13 then (dry run: nothing changed)\n"
            "  record      11  03-05-26  FO $        -12.50  CORNER SHOP - milk & bread                rule 2\n"
            "  record      10  03-31-26  PA $      2,500.00  ACME PAYROLL                              rule 4\n"
            "  record       9  04-01-26  HO $        -30.00  Electric Co - April                       fallback\n");
  ASSERT_EQ(Tool({"import", "--ofx", "v2.ofx", "--rules", "rules.txt", "--code", "HO", "-n"}), kToolOk) << err;
  EXPECT_NE(out.find("03-05-26  FO $        -12.50  Caf\xC3\xA9 M\xC3\xBCller - milk & bread                rule 2\n"),
            std::string::npos)
      << out;
  // the same statement twice adds nothing the second time
  ASSERT_EQ(Tool(v1), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 3 entries (2 by rule, 1 fallback), 13 now\n");
  const std::string once = ReadFileBytes("2026PWL.DAT");
  ASSERT_EQ(Tool(v1), kToolOk) << err;
  // A run that finds nothing new still succeeds with status kToolOk; it reports 0 added, and the
  // year keeps its bytes.
  EXPECT_EQ(out, "2026PWL.DAT: added 0 entries, 13 now; skipped 3 already in 2026\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), once);
  // not a statement
  WriteFileBytes("bank.ofx", "date,amount\n");
  // A CSV text under an .ofx name is refused as a whole file, so the message names no line.
  EXPECT_EQ(Tool({"import", "--ofx", "bank.ofx", "--code", "HO"}), kToolDataError);
  EXPECT_EQ(err, "purseworth-tool: bank.ofx: no OFX statement that libofx can read; nothing was added\n");
}

// A record is a run of lines, each with a letter for its field, closed by ^. The first real one
// has its year after an apostrophe, the second pads its day with a blank and gives its amount only
// under U, and without --date-order "3/ 4/26" is read month first, as 03-04-26.
TEST_F(ToolTest, QifRecordsInEachDateOrder) {
  WriteFileBytes("bank.qif",
                 "!Account\nNChecking\nTBank\n^\n"  // an account record, no transaction
                 "!Type:Bank\nD12/31'26\nT-1,234.56\nPLandlord\nMDecember rent\nN1001\n^\n"
                 "D 3/ 4/26\nU25.00\nPmarket refund\nCX\n^\n"
                 "D03/05/2025\nT-5\nPlast year\n^\n");
  ASSERT_EQ(Tool({"import", "--qif", "bank.qif", "--code", "HO", "--other-years", "skip", "-n"}), kToolOk) << err;
  // The row of 2025 is counted as skipped and does not refuse the import, because of --other-years
  // skip. "market refund" gets FO from an earlier note "market", found once in the year.
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 2 entries (1 learned, 1 fallback), 12 then; skipped 1 dated outside 2026 (dry run: "
            "nothing changed)\n"
            "  record       1  12-31-26  HO $     -1,234.56  Landlord - December rent                  fallback\n"
            "  record      10  03-04-26  FO $         25.00  market refund                             "
            "learned from \"market\" \xC3\x97" "1\n");
  // Two of the cases are accepted and two refused, so the text looked for may be in either stream;
  // the check joins out and err and leaves the status alone.
  struct {
    const char* order;
    const char* date;
    const char* found;  // in the output or the error
  } cases[] = {
      {"dmy", "31.12.2026", "12-31-26"},
      {"ymd", "2026-12-31", "12-31-26"},
      {"mdy", "31/12/2026", "bank.qif line 1: date \"31/12/2026\" is not a date in the order mdy (--date-order dmy"},
      {"dmy", "31.12.2025", "bank.qif line 1: date \"31.12.2025\" lies outside 2026 (--other-years skip leaves it out)"},
  };
  for (auto& c : cases) {
    WriteFileBytes("bank.qif", std::string("D") + c.date + "\nT-5\nPx\n^\n");
    Tool({"import", "--qif", "bank.qif", "--code", "HO", "--date-order", c.order, "-n"});
    EXPECT_NE((out + err).find(c.found), std::string::npos) << c.date << ": " << out << err;
  }
}

// Banks that give money out and money in as two columns write both without a sign. The debit 12,50
// becomes -12.50, the credit 2.500,00 stays positive, and the column that does not apply is blank
// in each row.
TEST_F(ToolTest, CsvColumnsOfMoneyOutAndIn) {
  WriteFileBytes("bank.csv",
                 "Date;Details;Out;In\r\n"
                 "05.03.2026;Corner shop;12,50;\r\n"
                 "06.03.2026;Salary;;2.500,00\r\n"
                 "31.12.2025;Last year;1,00;\r\n");
  ASSERT_EQ(Tool({"import", "--csv", "bank.csv", "--separator", ";", "--decimal-comma", "--skip-rows", "1",
                  "--date-format", "DD.MM.YYYY", "--date-column", "1", "--note-column", "2", "--debit-column", "3",
                  "--credit-column", "4", "--code", "FO", "--other-years", "skip", "-n"}),
            kToolOk)
      << err;
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 2 entries (1 learned, 1 fallback), 12 then; skipped 1 dated outside 2026 (dry run: "
            "nothing changed)\n"
            "  record      10  03-05-26  FO $        -12.50  Corner shop                               fallback\n"
            "  record       9  03-06-26  PA $      2,500.00  Salary                                    "
            "learned from \"salary november\" \xC3\x97" "2\n");
}

// Duplicates are matched one for one, not by mere presence. The year holds the entry once, so of
// the three equal rows one is skipped and two are added; with the row of the next day that makes 3
// added. The blank before the third row's note does not make it a different entry.
TEST_F(ToolTest, RowsTheYearHoldsAreSkippedOnce) {
  // the year holds "12-20-26 FO -150.00 groceries" once; the file has it three times
  WriteFileBytes("bank.csv",
                 "2026-12-20,-150.00,groceries,FO\n2026-12-20,-150.00,groceries,FO\n"
                 "2026-12-20,-150.00, groceries,FO\n2026-12-21,-150.00,groceries,FO\n");
  const std::vector<std::string> import = {"import", "--csv", "bank.csv", "--date-column", "1", "--amount-column",
                                           "2", "--note-column", "3", "--code-column", "4"};
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 3 entries, 13 now; skipped 1 already in 2026\n");
  // The year now holds the three equal entries and the one of 12-21, so each of the four rows
  // finds its own match.
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 0 entries, 13 now; skipped 4 already in 2026\n");
  std::vector<std::string> again = import;
  again.push_back("--allow-duplicates");
  ASSERT_EQ(Tool(again), kToolOk) << err;
  // With the option no row is held against the year: all 4 go in, 13 + 4 = 17.
  EXPECT_EQ(out, "2026PWL.DAT: added 4 entries, 17 now\n");
}

TEST_F(ToolTest, ALongYearIsSearchedInPartsThatCountTogether) {
  // a year long enough to be searched in parts, holding one transaction in three of them
  std::vector<LedgerEntry> year;
  // Each filler has its own amount and note, so none can be taken for one of the rows below.
  for (int k = 0; k < 300000; ++k) year.push_back(Entry("06-15-26", "FO", -10000 - k, "entry " + std::to_string(k)));
  // The places are far apart and out of date order, so the three are found only if the whole year
  // is searched and the finds are added up.
  for (size_t at : {10u, 150000u, 299990u}) year[at] = Entry("05-05-26", "AU", -420000, "fuel");
  year[200000] = Entry("07-07-26", "PA", 90000, "refund");
  WriteEntries("2026PWL.DAT", year);
  std::string csv;
  // Five rows against three entries held: 3 are skipped and 2 added. Of the two refunds the one of
  // 07-07 is held and the one of 07-08 is new, which gives 4 skipped and 3 added in all. If the
  // finds of one part alone counted, more rows would be added.
  for (int i = 0; i < 5; ++i) csv += "2026-05-05,-42.00,fuel,AU\n";
  csv += "2026-07-07,9.00,refund,PA\n2026-07-08,9.00,refund,PA\n";
  WriteFileBytes("bank.csv", csv);
  ASSERT_EQ(Tool(ImportArgs({})), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 3 entries, 300003 now; skipped 4 already in 2026\n");
}

TEST_F(ToolTest, ARulesFileIsRefusedByItsLine) {
  WriteFileBytes("bank.csv", "2026-01-05,-1,corner shop\n2026-01-06,-2,electric\n");
  const std::vector<std::string> import = {"import",          "--csv", "bank.csv", "--date-column", "1",
                                           "--amount-column", "2",     "--note-column", "3", "--rules", "rules.txt"};
  struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"FO  (shop", "rules.txt line 2: the expression \"(shop\" is not a POSIX extended regular expression ("},
      {"QQ  shop", "rules.txt line 2: code \"QQ\" is not a category of 2026CATS.DAT"},
      {"FOshop", "rules.txt line 2: not a code of two characters, blanks and an expression"},
      {"FO  shop", "bank.csv line 2: note \"electric\" matches no rule of rules.txt and no earlier entry's note (--code "
                   "XX files such rows under XX)"},
  };
  const std::string before = ReadFileBytes("2026PWL.DAT");
  for (auto& c : cases) {
    WriteFileBytes("rules.txt", std::string("# food\n") + c.line + "\n");
    EXPECT_EQ(Tool(import), kToolDataError) << c.line;
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
  // One check after the loop is enough, since a change by any of the cases would still show here.
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
}

// Each refusal should carry the option that would get the row read, guessed from the row itself. A
// line parted by ';' gives 2 columns at its decimal comma, and the message then proposes
// --separator ';'; "54,30" in quotes keeps its column and leads to --decimal-comma instead.
TEST_F(ToolTest, ARefusalNamesTheOptionThatReadsTheRow) {
  const std::vector<std::string> import = {"import",          "--csv", "bank.csv", "--date-column", "1",
                                           "--amount-column", "2",     "--note-column", "3", "--code", "FO"};
  struct {
    const char* csv;
    const char* error;
  } cases[] = {
      {"Date,Amount,Note\n2026-01-05,-1,a\n",
       "bank.csv line 1: date \"Date\" is not of the form YYYY-MM-DD (a heading? --skip-rows 1 leaves it out)"},
      {"2026-01-05;-54,30;a\n", "bank.csv line 1: has 2 columns, not the 3 asked for (--separator ';')"},
      {"2026-01-05,\"54,30\",a\n", "bank.csv line 1: amount \"54,30\" is not an amount (--decimal-comma reads"},
      {"03/05/2026,-1,a\n", "bank.csv line 1: date \"03/05/2026\" is not of the form YYYY-MM-DD (--date-format MM/DD/YYYY)"},
      {"2026-01-05,-1,a\n2026-01-06,-1,\"the quote\n2026-01-07,-1,b\n",
       "bank.csv line 2: a quoted field opens here and is never closed; nothing was added"},
  };
  const std::string before = ReadFileBytes("2026PWL.DAT");
  for (auto& c : cases) {
    WriteFileBytes("bank.csv", c.csv);
    EXPECT_EQ(Tool(import), kToolDataError) << c.csv;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.csv << err;
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  // a DOS file ends at its Ctrl+Z
  WriteFileBytes("bank.csv", "2026-01-05,-1,a\r\n\x1a\xff\xfe not a row,,\n");
  // The bytes after the Ctrl+Z would be refused as a row with too few columns or no date, so the
  // one entry added shows that reading stopped there.
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 1 entry (1 fallback), 11 now\n");
}

// A code is looked for in this order: the rules, the notes of earlier entries, then --code. The
// six rows cover each of these, and one row that the year already holds; the runs then switch off
// one source at a time.
TEST_F(ToolTest, RowsThatNoRuleCodesLearnTheirCodesFromTheEntriesOfThisYearAndTheLast) {
  // Entries of the year before, which the import of 2026 learns from as well. The parking note is
  // filed under HO here while the rules file says AU, to show that a rule goes before what was
  // learned.
  WriteEntries("2025PWL.DAT", {Entry("12-01-25", "AU", -400000, "SHELL 1234 SPRINGFIELD"),
                               Entry("11-01-25", "AU", -410000, "SHELL 1234 SPRINGFIELD"),
                               Entry("10-01-25", "FO", -100000, "REWE MARKT GMBH 77 SPRINGFIELD"),
                               Entry("09-01-25", "HO", -50000, "CITY PARKING 5")});
  WriteFileBytes("rules.txt", "# the car\nAU  parking\n");
  // The second row differs from a note of 2025 only in case and number and still learns its code.
  // The last two share only their later words with an older note, "77 SPRINGFIELD" and "MARKT
  // GMBH", and that is not enough to learn from.
  WriteFileBytes("bank.csv",
                 "2026-12-20,-150.00,groceries\n"  // the year has it: skipped, with what it learned
                 "2026-01-05,-40.00,Shell 0042 Springfield\n"
                 "2026-01-06,-12.00,GROCERIES 05.01.\n"
                 "2026-01-07,-9.00,CITY PARKING 9\n"
                 "2026-01-08,-3.00,BOLT TOOLS 77 SPRINGFIELD\n"
                 "2026-01-09,-5.00,EDEKA MARKT GMBH\n");
  const std::vector<std::string> import = {"import",          "--csv", "bank.csv",      "--date-column", "1",
                                           "--amount-column", "2",     "--note-column", "3",             "--rules",
                                           "rules.txt"};
  // Works on a copy, so `import` itself stays without --code for the run that has to refuse the
  // uncoded rows.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = import;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::string before = ReadFileBytes("2026PWL.DAT");
  ASSERT_EQ(Tool(with({"--code", "GI", "-n"})), kToolOk) << err;
  // The number after the × is how many earlier entries had the note and code learned from: two in
  // 2025 for the first row, one in the fixture's year for the second.
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 5 entries (1 by rule, 2 learned, 2 fallback), 15 then; skipped 1 already in 2026 "
            "(dry run: nothing changed)\n"
            "  record      15  01-05-26  AU $        -40.00  Shell 0042 Springfield                    "
            "learned from \"SHELL 1234 SPRINGFIELD\" \xC3\x97" "2\n"
            "  record      14  01-06-26  FO $        -12.00  GROCERIES 05.01.                          "
            "learned from \"groceries\" \xC3\x97" "1\n"
            "  record      13  01-07-26  AU $         -9.00  CITY PARKING 9                            rule 2\n"
            "  record      12  01-08-26  GI $         -3.00  BOLT TOOLS 77 SPRINGFIELD                 fallback\n"
            "  record      11  01-09-26  GI $         -5.00  EDEKA MARKT GMBH                          fallback\n");
  ASSERT_EQ(Tool(with({"--code", "GI", "--no-learn", "-n"})), kToolOk) << err;
  // Only the summary line is compared. With --no-learn the two learned rows join the two that
  // already fell back, hence 4 by fallback, while the rule still codes its row.
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "2026PWL.DAT: would add 5 entries (1 by rule, 4 fallback), 15 then; skipped 1 already in 2026 (dry run: "
            "nothing changed)");
  EXPECT_NE(out.find("01-05-26  GI $        -40.00  Shell 0042 Springfield                    fallback\n"),
            std::string::npos)
      << out;
  // without --code, only the rows that learn nothing are refused
  EXPECT_EQ(Tool(import), kToolDataError);
  // The 6 counts all rows read, the skipped duplicate too. Rows that a rule or an earlier note
  // codes are not complained of.
  EXPECT_EQ(err,
            "bank.csv line 5: note \"BOLT TOOLS 77 SPRINGFIELD\" matches no rule of rules.txt and no earlier entry's "
            "note (--code XX files such rows under XX)\n"
            "bank.csv line 6: note \"EDEKA MARKT GMBH\" matches no rule of rules.txt and no earlier entry's note "
            "(--code XX files such rows under XX)\n"
            "nothing was added: 2 of 6 rows refused\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  ASSERT_EQ(Tool(with({"--code", "GI"})), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 5 entries (1 by rule, 2 learned, 2 fallback), 15 now; skipped 1 already in 2026\n");
  // The real import puts the rows where the dry run said: the row of 01-05 is the oldest entry and
  // so the last of the 15 records.
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 15).code, "AU");
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 14).code, "FO");
}

namespace {

// One statement of a table: what the import is given, and what it adds to
// an empty year (the entries in the file's order, "MM-DD-YY CODE AMOUNT
// NOTE" a line) or what its refusal says.
struct StatementCase {
  // Options such as --skip-last belong here; the input file and its format are the same for a
  // whole table and are passed to ImportEach.
  std::vector<std::string> options;  // after "import --year 2026 --FORMAT FILE"; --code FO is added
  std::string text;
  std::string added = {};    // or
  // Decides how the case is judged: when it is left out the import has to succeed and give
  // `added`, otherwise it has to fail with kToolDataError. Cases with a refusal write "" for
  // `added` only to reach this member.
  std::string refused = {};  // a part of the messages (then nothing is added)
  std::string said = {};     // a part of what it says on standard output besides; may be empty
};

// Runs tables of statements on top of the tool fixture. Each case is one import into a year
// without entries, read back as text so that a table can state dates, codes, amounts and notes in
// one string.
class StatementTest : public ToolTest {
 protected:
  // The entry file's entries as the tables write them.
  static std::string EntryLines() {
    std::string lines;
    for (const LedgerEntry& e : ReadAllEntries("2026PWL.DAT")) {
      char amount[40];
      // Takes the size of a negative amount in unsigned arithmetic, because negating the lowest
      // value of a signed type would overflow.
      const unsigned long long units = e.amount < 0 ? 0ull - static_cast<unsigned long long>(e.amount) : e.amount;
      // Writes the four decimals of the stored units: -12345000 gives 1234 and 5000, so
      // "-1234.5000". The sign is printed apart, since -5000 has a whole part of 0 and would lose
      // it: "-0.5000".
      std::snprintf(amount, sizeof amount, "%s%llu.%04llu", e.amount < 0 ? "-" : "", units / 10000, units % 10000);
      // Notes are stored in CP437 at a fixed width, so they are trimmed and turned to UTF-8 to
      // compare with the text of the tables.
      lines += e.date + " " + e.code + " " + amount + " " + Cp437ToUtf8(Trim(e.note)) + "\n";
    }
    return lines;
  }

  // Imports each statement as `file` into an empty year.
  void ImportEach(const std::string& format, const std::string& file, const std::vector<StatementCase>& cases) {
    for (const StatementCase& c : cases) {
      // Emptied for each case, or equal rows of an earlier case would be skipped as duplicates and
      // its notes could be learned from.
      WriteEntries("2026PWL.DAT", {});
      WriteFileBytes(file, c.text);
      std::vector<std::string> args = {"import", "--year", "2026", format, file, "--code", "FO"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const int status = Tool(args);
      if (c.refused.empty()) {
        EXPECT_EQ(status, kToolOk) << c.text << err;
        EXPECT_EQ(EntryLines(), c.added) << c.text;
      } else {
        EXPECT_EQ(status, kToolDataError) << c.text;
        EXPECT_NE(err.find(c.refused), std::string::npos) << c.text << "\n" << err;
        // A refusal must leave the year empty even when other rows of the statement were good.
        EXPECT_EQ(EntryLines(), "") << c.text;
      }
      // Checked on both branches; a case that leaves `said` out passes, because an empty text is
      // found at place 0.
      EXPECT_NE(out.find(c.said), std::string::npos) << c.text << "\n" << out;
    }
  }
};

// For statements whose columns stand as date, amount, note; the code comes from the --code FO that
// ImportEach adds.
std::vector<std::string> Columns(std::vector<std::string> more) {
  std::vector<std::string> options = {"--date-column", "1", "--amount-column", "2", "--note-column", "3"};
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

const std::vector<std::string> kSemicolonComma = Columns({"--separator", ";", "--decimal-comma"});

}  // namespace

// Entries are listed as the file holds them, newest first, and of two rows of one day the later
// row comes first: a and b of 03-05 come out as b, a. A table row that expects the other order of
// its statement is therefore right.
TEST_F(StatementTest, CsvStatementsAsBanksWriteThem) {
  // Cases without column options depend on what the heading and the data settle. A date such as
  // 03/15/2026 can only be month first, but 01/02 and 03/04 read both ways, so the import refuses
  // and asks for --date-format. In the same way "1.500" may be 1.5 or 1500 and needs
  // --decimal-point or --decimal-comma.
  ImportEach("--csv", "bank.csv", {
      // thousands separators: blanks, no-break spaces (UTF-8 and Latin-1), apostrophes; currency signs of Latin-1,
      // Windows-1252 and Latin-9; amounts without a whole part
      {kSemicolonComma, "2026-03-05;-1 234,50;rent\n2026-03-06;12 345 678,00;sale\n",
       "03-06-26 FO 12345678.0000 sale\n03-05-26 FO -1234.5000 rent\n"},
      {Columns({}), "2026-03-05,-1\xC2\xA0" "234.50,a\n2026-03-05,2\xE2\x80\xAF" "000.00,b\n",
       "03-05-26 FO 2000.0000 b\n03-05-26 FO -1234.5000 a\n"},
      {kSemicolonComma, "2026-03-05;-1\xA0" "234,50 \x80;a\n2026-03-04;-4,80\xA0\xA4;b\n2026-03-03;-\xA3" "3,20;c\n",
       "03-05-26 FO -1234.5000 a\n03-04-26 FO -4.8000 b\n03-03-26 FO -3.2000 c\n"},
      {Columns({}), "2026-03-05,-1'234.50,a\n2026-03-04,1\xE2\x80\x99" "000.00,b\n",
       "03-05-26 FO -1234.5000 a\n03-04-26 FO 1000.0000 b\n"},
      {Columns({}), "2026-03-05\t,\t-.50 ,a\n2026-03-04,.5,b\n", "03-05-26 FO -0.5000 a\n03-04-26 FO 0.5000 b\n"},
      {Columns({}), "2026-03-05,-\x80" "3.2x,caf\xE9\n", "", "bank.csv line 1: amount \"-\xE2\x82\xAC" "3.2x\" is not an amount"},
      // a time of day after the date
      {Columns({"--date-format", "YYYY-MM-DD hh:mm:ss"}), "2026-03-15 09:01:44,-1,a\n", "03-15-26 FO -1.0000 a\n"},
      {Columns({"--date-format", "YYYY-MM-DD*"}), "2026-03-15T09:01:44Z,-1,a\n2026-03-16,-2,b\n",
       "03-16-26 FO -2.0000 b\n03-15-26 FO -1.0000 a\n"},
      {Columns({"--separator", ";", "--decimal-comma", "--date-format", "DD.MM.YYYY hh:mm"}), "15.03.2026 09:01;-1,00;a\n",
       "03-15-26 FO -1.0000 a\n"},
      {Columns({}), "2026-03-15 09:01:44,-1,a\n", "",
       "line 1: date \"2026-03-15 09:01:44\" is not of the form YYYY-MM-DD (--date-format 'YYYY-MM-DD*' leaves out the "
       "time)"},
      // closing lines and the lines above a heading
      {Columns({}), "2026-03-05,-1,a\n2026-03-06,-2,b\nClosing balance,,-3.00\n", "",
       "bank.csv line 3: date \"Closing balance\" is not of the form YYYY-MM-DD (a closing line? --skip-last 1 leaves it "
       "out)"},
      {Columns({"--skip-last", "2"}), "2026-03-05,-1,a\n2026-03-06,-2,b\nTotal,-3.00,\nAmounts in EUR\n",
       "03-06-26 FO -2.0000 b\n03-05-26 FO -1.0000 a\n"},
      {Columns({"--separator", ";"}), "Account;12345678\nPeriod;2026-03-01 - 2026-03-31\nDate;Amount;Text\n2026-03-05;-1;a\n",
       "", "bank.csv line 1: has 2 columns, not the 3 asked for (a heading or a line above it? --skip-rows 3 leaves it out)"},
      {Columns({"--separator", "tab"}), "2026-03-05\t-1\ta\n", "03-05-26 FO -1.0000 a\n"},
      {Columns({"--separator", "\\t"}), "2026-03-05\t-1\ta\n", "03-05-26 FO -1.0000 a\n"},
      // no column options: the heading's names
      {{}, "Date,Description,Amount\n03/15/2026,\"Corner\nshop\",-12.50\n03/16/2026,Salary,\"2,500.00\"\n",
       "03-16-26 FO 2500.0000 Salary\n03-15-26 FO -12.5000 Corner shop\n", "",
       "bank.csv: read by its heading on line 1 (separator ','): date column 1 \"Date\" as MM/DD/YYYY, amount column 3 "
       "\"Amount\" as 1,234.56, note column 2 \"Description\"; 1 row skipped at the top\n"},
      {{}, "Kontonummer;12345678\nZeitraum;01.03.2026 - 31.03.2026\n\nBuchungstag;Valuta;Auftraggeber/Empf\xC3\xA4nger;"
           "Verwendungszweck;Betrag (EUR)\n15.03.2026;16.03.2026;B\xC3\xA4" "ckerei;Br\xC3\xB6tchen;-4,80\n"
           "16.03.2026;16.03.2026;ACME GmbH;Gehalt;2.500,00\n",
       "03-16-26 FO 2500.0000 ACME GmbH - Gehalt\n03-15-26 FO -4.8000 B\xC3\xA4" "ckerei - Br\xC3\xB6tchen\n", "",
       "bank.csv: read by its heading on line 4 (separator ';'): date column 1 \"Buchungstag\" as DD.MM.YYYY, amount "
       "column 5 \"Betrag (EUR)\" as 1.234,56, note column 3 \"Auftraggeber/Empf\xC3\xA4nger\" then column 4 "
       "\"Verwendungszweck\"; 3 rows skipped at the top\n"},
      {{}, "Date;Libell\xE9;D\xE9" "bit;Cr\xE9" "dit\n15/03/2026;CARTE CAF\xC9;12,50;\n16/03/2026;VIR SALAIRE;;2 500,00\n",
       "03-16-26 FO 2500.0000 VIR SALAIRE\n03-15-26 FO -12.5000 CARTE CAF\xC3\x89\n", "",
       "money out column 3 \"D\xC3\xA9" "bit\" and in column 4 \"Cr\xC3\xA9" "dit\" as 1.234,56"},
      {{}, "Fecha\tConcepto\tImporte\n15/03/2026\tMercadona\t-23,45\n", "03-15-26 FO -23.4500 Mercadona\n", "",
       "(separator tab): date column 1 \"Fecha\" as DD/MM/YYYY"},
      {{}, "Datum,Naam / Omschrijving,Bedrag,Mededelingen\n20260315,Albert Heijn,-23.45,Pinbetaling\n",
       "03-15-26 FO -23.4500 Albert Heijn - Pinbetaling\n"},
      {{}, "Data operazione;Data valuta;Descrizione;Importo\n15/03/2026;18/03/2026;Esselunga;-12,30\n",
       "03-15-26 FO -12.3000 Esselunga\n"},
      {{}, "Started Date,Completed Date,Description,Amount\n2026-03-15 09:01:44,2026-03-16 10:00:00,Coffee,-3.20\n",
       "03-15-26 FO -3.2000 Coffee\n", "", "as YYYY-MM-DD*"},
      {{}, "Date,Description,Amount\n01/02/2026,a,-1\n03/04/2026,b,-2\n", "",
       "bank.csv: every date reads as MM/DD/YYYY or DD/MM/YYYY, which differ (line 2 \"01/02/2026\"): give --date-format "
       "MM/DD/YYYY or --date-format DD/MM/YYYY"},
      {{"--date-format", "DD/MM/YYYY"}, "Date,Description,Amount\n01/02/2026,a,-1\n03/04/2026,b,-2\n",
       "04-03-26 FO -2.0000 b\n02-01-26 FO -1.0000 a\n"},
      {{}, "Date;Text;Amount\n2026-03-05;a;1.500\n", "",
       "every amount reads as 1,234.56 and as 1.234,56, which differ (line 2 \"1.500\"): give --decimal-point or "
       "--decimal-comma"},
      {{"--decimal-comma"}, "Date;Text;Amount\n2026-03-05;a;1.500\n", "03-05-26 FO 1500.0000 a\n"},
      {{"--note-column", "3"}, "Date,Payee,Memo,Amount\n2026-03-05,Shop,milk,-1\n", "03-05-26 FO -1.0000 milk\n"},
      {{"--date-column", "1", "--amount-column", "2"}, "Account;12345678\nDate;Amount;Text\n2026-03-05;-1;a\n",
       "03-05-26 FO -1.0000 a\n", "", "read by its heading on line 2 (separator ';')"},
      {{}, "Date,Description,Amount\n2026-03-05,a,-1\nClosing balance,,1234.00\n", "",
       "bank.csv line 3: date \"Closing balance\" is not of the form YYYY-MM-DD (a closing line? --skip-last 1"},
      {{"--separator", "|"}, "Date|Text|Amount\n2026-03-05|a|-1\n", "03-05-26 FO -1.0000 a\n"},
      {{"--skip-rows", "2"}, "Date,Description,Amount\nBrought forward,,100.00\n2026-03-05,a,-1\n",
       "03-05-26 FO -1.0000 a\n"},
      {{}, "2026-03-05,-1,a\n", "",
       "give --date-column N, --amount-column N (or --debit-column N and --credit-column N) and --note-column N"},
      {{}, "Date,Amount\n2026-03-05,-1\n", "", "bank.csv: its heading names no column of notes"},
  });
}

namespace {

// An element as OFX 1.x (SGML) or, with `xml`, 2.x (XML) writes it.
std::string Element(bool xml, const std::string& name, const std::string& value) {
  // The value goes in unchanged, so a caller writing XML has to write & as &amp; itself.
  return "<" + name + ">" + value + (xml ? "</" + name + ">" : "");
}

// An OFX statement of these transactions, one a line from line 4.
std::string OfxStatement(bool xml, const std::vector<std::string>& transactions) {
  const std::string end = xml ? "\n" : "\r\n";
  // Either header takes two lines and the rest up to the list of transactions a third, whichever
  // form is written. The refusals expected below count on it: transaction n has FITID n and stands
  // on line n + 3. A line break added here would shift all of them.
  std::string text =
      xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
            "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
          : "OFXHEADER:100\r\nDATA:OFXSGML VERSION:102 SECURITY:NONE ENCODING:USASCII CHARSET:1252 COMPRESSION:NONE\r\n";
  text += "<OFX><SIGNONMSGSRSV1><SONRS><STATUS>" + Element(xml, "CODE", "0") + Element(xml, "SEVERITY", "INFO") +
          "</STATUS>" + Element(xml, "DTSERVER", "20260401") + Element(xml, "LANGUAGE", "ENG") +
          "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS>" + Element(xml, "TRNUID", "1") + "<STATUS>" +
          Element(xml, "CODE", "0") + Element(xml, "SEVERITY", "INFO") + "</STATUS><STMTRS>" +
          Element(xml, "CURDEF", "USD") + "<BANKACCTFROM>" + Element(xml, "BANKID", "1") + Element(xml, "ACCTID", "2") +
          Element(xml, "ACCTTYPE", "CHECKING") + "</BANKACCTFROM><BANKTRANLIST>" + Element(xml, "DTSTART", "20260101") +
          Element(xml, "DTEND", "20260401") + end;
  int id = 0;
  for (const std::string& t : transactions)
    text += "<STMTTRN>" + Element(xml, "TRNTYPE", "OTHER") + t + Element(xml, "FITID", std::to_string(++id)) +
            "</STMTTRN>" + end;
  return text + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>" + end;
}
std::string SgmlOfx(const std::vector<std::string>& transactions) { return OfxStatement(false, transactions); }
std::string XmlOfx(const std::vector<std::string>& transactions) { return OfxStatement(true, transactions); }

// A transaction's elements.
std::string Transaction(bool xml, const std::string& posted, const std::string& amount, const std::string& name,
                        const std::string& memo) {
  // The id is not among these, as OfxStatement numbers the transactions when it puts them
  // together. An empty amount is still written as an element, which one of the refusals needs;
  // only an empty memo is left out.
  return Element(xml, "DTPOSTED", posted) + Element(xml, "TRNAMT", amount) + Element(xml, "NAME", name) +
         (memo.empty() ? "" : Element(xml, "MEMO", memo));
}
std::string Sgml(const std::string& posted, const std::string& amount, const std::string& name,
                 const std::string& memo = "") {
  return Transaction(false, posted, amount, name, memo);
}
std::string Xml(const std::string& posted, const std::string& amount, const std::string& name,
                const std::string& memo = "") {
  return Transaction(true, posted, amount, name, memo);
}

}  // namespace

// OFX allows one decimal mark, . or , and no grouping: "+1,5" is 1.5000, but "-1,234.56" is
// refused and not read as something near it. Where the name and the memo hold one another, in any
// case of letters, the longer is the whole note.
TEST_F(StatementTest, OfxStatementsReadExactly) {
  const std::string ok = Sgml("20260305", "-1.00", "fine");
  // The last case has a trade that libofx reports as a transaction although it has no STMTTRN.
  // Amounts and dates are taken from the file's own text, so the two lists have to agree one to
  // one; 2 against 1 refuses the import.
  ImportEach("--ofx", "bank.ofx", {
      // amounts that are no OFX amounts: refused with the transaction's line and FITID, and nothing is added
      {{}, SgmlOfx({Sgml("20260305", "-1,234.56", "rent")}), "",
       "bank.ofx line 4 (FITID 1): amount (TRNAMT) \"-1,234.56\" is not an amount"},
      {{}, SgmlOfx({ok, Sgml("20260305", "12.50-", "shop")}), "",
       "bank.ofx line 5 (FITID 2): amount (TRNAMT) \"12.50-\" is not an amount"},
      {{}, SgmlOfx({ok, ok, Sgml("20260305", "", "shop")}), "",
       "bank.ofx line 6 (FITID 3): amount (TRNAMT) \"\" is not an amount"},
      {{}, SgmlOfx({Sgml("20260305", "n/a", "shop"), ok}), "",
       "bank.ofx line 4 (FITID 1): amount (TRNAMT) \"n/a\" is not an amount (OFX writes a sign, digits and one . or , "
       "decimal mark)\nnothing was added: 1 of 2 rows refused\n"},
      {{}, SgmlOfx({Sgml("20260305", "1.2.3", "shop")}), "", "amount (TRNAMT) \"1.2.3\" is not an amount"},
      {{}, XmlOfx({Xml("20260305", "-1,234.56", "rent")}), "",
       "bank.ofx line 4 (FITID 1): amount (TRNAMT) \"-1,234.56\" is not an amount"},
      // the date posted is its first eight digits, whatever time and zone follow
      {{}, SgmlOfx({Sgml("20261231193000.000[-5:EST]", "-1", "late"), Sgml("20260101000000[+13:NZDT]", "2", "early")}),
       "12-31-26 FO -1.0000 late\n01-01-26 FO 2.0000 early\n"},
      {{}, SgmlOfx({Sgml("2026-03-05", "-1", "dashes")}), "",
       "line 4 (FITID 1): date posted (DTPOSTED) \"2026-03-05\" does not begin YYYYMMDD"},
      // a bare & kept, entities read; a name and memo that hold one another once; amounts without a whole part
      {{}, SgmlOfx({"<PAYEE><NAME>AT&T CORP<ADDR1>1 Main St<CITY>Dallas<STATE>TX<POSTALCODE>75202<PHONE>1</PAYEE>" +
                        Sgml("20260305", "-1", "AT&T WIRELESS"),
                    Sgml("20260304", "-2", "H&amp;M &lt;STORE&gt;", "H&M")}),
       "03-05-26 FO -1.0000 AT&T WIRELESS\n03-04-26 FO -2.0000 H&M <STORE>\n"},
      {{}, SgmlOfx({Sgml("20260305", "-.50", "PAYMENT THANK YOU", "PAYMENT THANK YOU"),
                    Sgml("20260304", ".50", "AMAZON", "AMAZON MKTPLACE 123"),
                    Sgml("20260303", "+1,5", "SHELL OIL 1234", "shell oil")}),
       "03-05-26 FO -0.5000 PAYMENT THANK YOU\n03-04-26 FO 0.5000 AMAZON MKTPLACE 123\n"
       "03-03-26 FO 1.5000 SHELL OIL 1234\n"},
      {{}, XmlOfx({Xml("20260305", "-12.50", "AT&amp;T", "AT&amp;T"), Xml("20260304120000", "7", "Caf\xC3\xA9")}),
       "03-05-26 FO -12.5000 AT&T\n03-04-26 FO 7.0000 Caf\xC3\xA9\n"},
      // an investment's trade is a transaction of libofx's with no STMTTRN
      {{}, "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><CURDEF>USD<INVACCTFROM>"
           "<BROKERID>b<ACCTID>1</INVACCTFROM><INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20260105"
           "</INVTRAN><SECID><UNIQUEID>123<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>5<TOTAL>-50</INVBUY>"
           "<BUYTYPE>BUY</BUYSTOCK><INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT" + Sgml("20260106", "100", "deposit") +
           "<FITID>2</STMTTRN>"
           "</INVBANKTRAN></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\r\n",
       "", "bank.ofx: libofx reads 2 transactions where the file has 1 STMTTRN, or in another order (trades of "
           "securities are not imported); nothing was added"},
  });
  EXPECT_EQ(Tool({"import", "--year", "2026", "--ofx", "missing.ofx", "--code", "FO"}), kToolDataError);
  EXPECT_EQ(err, "purseworth-tool: File not found: missing.ofx\n");
  // a pipe by its path, as a process substitution gives it: its text comes once, for libofx and the scan both
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string text = SgmlOfx({Sgml("20260305", "-1.00", "piped")});
  // The whole text is written before anything reads the pipe, so it has to fit into the pipe's
  // buffer; a much longer statement would block here for good.
  ASSERT_EQ(write(pipeEnds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // A reader meets the end of a pipe only when no writing end is open, so without this the import
  // would wait for more.
  close(pipeEnds[1]);
  WriteEntries("2026PWL.DAT", {});
  // The path names the reading end, which therefore stays open until the tool is done.
  const int fromPipe =
      Tool({"import", "--year", "2026", "--ofx", "/dev/fd/" + std::to_string(pipeEnds[0]), "--code", "FO"});
  close(pipeEnds[0]);
  EXPECT_EQ(fromPipe, kToolOk) << err;
  EXPECT_EQ(EntryLines(), "03-05-26 FO -1.0000 piped\n");
}

TEST_F(StatementTest, QifStatementsAsBanksWriteThem) {
  // An !Account block ends with ^ like a transaction but must not become one, also between the two
  // AutoSwitch lines. In the last case the bytes are not UTF-8, and the message still has to be:
  // A3 is shown as C2 A3.
  ImportEach("--qif", "bank.qif", {
      // a UTF-8 byte order mark before the first header
      {{}, "\xEF\xBB\xBF!Account\nNChecking\nTBank\n^\n!Type:Bank\nD03/05/2026\nT-12.50\nPShop\n^\n",
       "03-05-26 FO -12.5000 Shop\n"},
      {{}, "\xEF\xBB\xBF!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\n!Clear:AutoSwitch\n!Account\nNChecking\n"
           "TBank\n^\n!Type:Bank\nD03/05/2026\nT-1\nPShop\n^\n",
       "03-05-26 FO -1.0000 Shop\n"},
      {{}, "!Type:Bank\nD03/05/2026\nT-.50\nPa\n^\nD03/04/2026\nU.50\nPb\n^\nD03/03/2026\nT-1 234.56\nPc\n^\n",
       "03-05-26 FO -0.5000 a\n03-04-26 FO 0.5000 b\n03-03-26 FO -1234.5600 c\n"},
      // a payee and a memo that hold one another, once
      {{}, "!Type:Bank\nD03/05/2026\nT-1\nPPAYMENT THANK YOU\nMPAYMENT THANK YOU\n^\n"
           "D03/04/2026\nT-2\nPAMAZON\nMAmazon Marketplace 123\n^\n",
       "03-05-26 FO -1.0000 PAYMENT THANK YOU\n03-04-26 FO -2.0000 Amazon Marketplace 123\n"},
      {{}, "!Type:Bank\nD03/05/2026\nT\xA3x\nPcaf\xE9\n^\n", "", "bank.qif line 2: amount \"\xC2\xA3x\" is not an amount"},
  });
}

TEST_F(StatementTest, AnOfxDateIsTheSameDayInEveryTimeZone) {
  // The local day and the UTC day differ in each of these. 19:30 on 31 December at -5 is 00:30 UTC
  // on 1 January 2027, which lies outside the year, and 00:30 on 1 March at +13 is 11:30 UTC on 28
  // February. The day written in the file has to win.
  WriteFileBytes("bank.ofx", SgmlOfx({Sgml("20261231193000.000[-5:EST]", "-1", "new year's eve"),
                                      Sgml("20260115193000[-5:EST]", "-2", "evening"),
                                      Sgml("20260301003000[+13:NZDT]", "-3", "after midnight"),
                                      Sgml("20260702235959.999[-10:HST]", "-4", "before midnight")}));
  const char* const saved = std::getenv("TZ");
  // Copied because the setenv calls in the loop may change or free the text that getenv points to.
  const std::string before = saved == nullptr ? "" : saved;
  for (const char* zone : {"UTC", "America/New_York", "Europe/London", "Asia/Tokyo", "Pacific/Auckland"}) {
    setenv("TZ", zone, 1);
    tzset();
    struct tm local {};
    // A day in summer, as London has an offset of 0 in winter and would then look like UTC to the
    // check below.
    const time_t summer = 1782864000;  // 2026-07-01 00:00 UTC
    localtime_r(&summer, &local);
    // A zone name the system has no data for acts as UTC, and the loop would then pass without
    // trying any other zone.
    ASSERT_EQ(local.tm_gmtoff != 0, std::string(zone) != "UTC") << zone << ": no time zone data (Debian's tzdata)";
    // Without this the second zone would find all four transactions in the year and skip them, and
    // its own dates would never be looked at.
    WriteEntries("2026PWL.DAT", {});
    EXPECT_EQ(Tool({"import", "--year", "2026", "--ofx", "bank.ofx", "--code", "FO"}), kToolOk) << zone << err;
    EXPECT_EQ(EntryLines(),
              "12-31-26 FO -1.0000 new year's eve\n07-02-26 FO -4.0000 before midnight\n"
              "03-01-26 FO -3.0000 after midnight\n01-15-26 FO -2.0000 evening\n")
        << zone;
  }
  // An unset TZ means the system's own zone, while an empty one means UTC, so the two cases are
  // put back differently.
  if (saved == nullptr)
    unsetenv("TZ");
  else
    setenv("TZ", before.c_str(), 1);
  tzset();
}

TEST_F(StatementTest, SkippedDuplicatesAddNothingToTheTotal) {
  // the year's total and the row's own would leave the range of amounts; the row is skipped, and so nothing does
  WriteEntries("2026PWL.DAT", {Entry("03-05-26", "FO", 5000000000000000000, "big")});
  WriteFileBytes("bank.csv", "2026-03-05,500000000000000.00,big\n");
  ASSERT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--code", "FO", "--date-column", "1",
                  "--amount-column", "2", "--note-column", "3"}),
            kToolOk)
      << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 0 entries, 1 now; skipped 1 already in 2026\n");
  // The same row is now really added, and so the total does go out of range and the import is
  // refused. Together with the run above this shows that duplicates are taken out before the total
  // is checked.
  EXPECT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--code", "FO", "--date-column", "1",
                  "--amount-column", "2", "--note-column", "3", "--allow-duplicates"}),
            kToolDataError);
  EXPECT_NE(err.find("the year's total would leave the range of amounts"), std::string::npos) << err;
}

TEST_F(StatementTest, AHeadingsLayoutIsSaidInADryRunAndAYearWithoutFilesNamesInit) {
  // the fixture's year holds 10 entries, from 12-20-26 to 02-10-26
  WriteFileBytes("bank.csv", "Date,Description,Amount\n03/15/2026,Corner shop,-12.50\n01/15/2026,New year,-1\n");
  const std::string before = ReadFileBytes("2026PWL.DAT");
  ASSERT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--code", "FO", "--dry-run"}), kToolOk) << err;
  // A dry run says how the heading was read before it lists the entries, so wrong columns can be
  // noticed in time. New year's 01-15 is older than the fixture's last entry of 02-10 and so takes
  // record 12, the last place.
  EXPECT_EQ(out,
            "bank.csv: read by its heading on line 1 (separator ','): date column 1 \"Date\" as MM/DD/YYYY, amount "
            "column 3 \"Amount\" as 1,234.56, note column 2 \"Description\"; 1 row skipped at the top\n"
            "2026PWL.DAT: would add 2 entries (2 fallback), 12 then (dry run: nothing changed)\n"
            "  record       9  03-15-26  FO $        -12.50  Corner shop                               fallback\n"
            "  record      12  01-15-26  FO $         -1.00  New year                                  fallback\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  // a pipe is read once, however often the heading's search reads the text
  ASSERT_EQ(mkfifo("bank.fifo", 0600), 0);
  // Opening a named pipe for writing waits until a reader opens it, so the writer needs a thread
  // of its own while the tool reads.
  std::thread writer([] { WriteFileBytes("bank.fifo", ReadFileBytes("bank.csv")); });
  // The status is kept and checked only after the join: leaving the test early with the thread
  // still joinable would end the whole program.
  const int fromPipe = Tool({"import", "--year", "2026", "--csv", "bank.fifo", "--code", "FO", "--dry-run"});
  // O_NONBLOCK lets this open return at once even when the writer has already finished.
  const int unblock = open("bank.fifo", O_RDONLY | O_NONBLOCK);  // a writer still waiting for a reader goes on
  writer.join();
  // Closed after the join, so that a writer let go by this descriptor still has a reader while it
  // writes.
  close(unblock);
  fs::remove("bank.fifo");
  EXPECT_EQ(fromPipe, kToolOk) << err;
  EXPECT_NE(out.find("would add 2 entries (2 fallback), 12 then"), std::string::npos) << out;
  EXPECT_EQ(Tool({"import", "--year", "2025", "--csv", "bank.csv", "--code", "FO"}), kToolDataError);
  // The bare "File not found" is followed by the command that makes the year's files, with the
  // year that was asked for filled in.
  EXPECT_EQ(err, "purseworth-tool: File not found: 2025PWL.DAT (no files of 2025 here yet: purseworth-tool init --year "
                 "2025 makes them)\n");
}
