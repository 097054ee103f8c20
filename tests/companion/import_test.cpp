#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "companion/bank_files.h"
#include "companion/csv_file.h"
#include "companion/tool.h"
#include "globals/globals.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "support/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ImportArgs(std::vector<std::string> more) {
  std::vector<std::string> args = {"import",          "--year", "2026", "--csv", "bank.csv", "--date-column", "1",
                                   "--amount-column", "2",      "--note-column", "3",      "--code-column", "4"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace

TEST_F(ToolTest, AnImportPlacesEveryRowAsTheProgramWould) {
  WriteFileBytes("bank.csv",
                 "Date,Amount,Text,Code\r\n"
                 "2026-11-02,\"-1,234.50\",\"Rent, December\",HO\r\n"
                 "2026-03-03,+25,market refund,fo\r\n"
                 "2026-11-02,2500,salary,PA\r\n");
  std::vector<LedgerEntry> expected = ReadAllEntries("2026PWL.DAT");
  WriteEntries("expected.DAT", expected);
  for (LedgerEntry e : {Entry("11-02-26", "HO", -12345000, "Rent, December"), Entry("03-03-26", "FO", 250000, "market refund"),
                        Entry("11-02-26", "PA", 25000000, "salary")})
    InsertEntry("expected.DAT", e);
  const std::string before = ReadFileBytes("2026PWL.DAT");

  ASSERT_EQ(Tool(ImportArgs({"--skip-rows", "1", "--dry-run"})), kToolOk) << err;
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 3 entries, 13 then (dry run: nothing changed)\n"
            "  record       4  11-02-26  HO $     -1,234.50  Rent, December\n"
            "  record      11  03-03-26  FO $         25.00  market refund\n"
            "  record       2  11-02-26  PA $      2,500.00  salary\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);

  FailStepAt(1, ENOSPC);  // a full disk as the entry file is rewritten
  EXPECT_EQ(Tool(ImportArgs({"--skip-rows", "1"})), kToolDataError);
  FailStepAt(0, 0);
  EXPECT_NE(err.find("Disk full: 2026PWL.DAT"), std::string::npos) << err;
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
  EXPECT_EQ(Tool(ImportArgs({"--date-format", "MM/DD/YYYY"})), kToolDataError);
  EXPECT_EQ(err,
            "bank.csv line 2: date \"12/31/2025\" lies outside 2026 (--other-years skip leaves it out)\n"
            "bank.csv line 3: date \"2/29/2026\" is not a date\n"
            "bank.csv line 4: amount \"five\" is not an amount\n"
            "bank.csv line 5: code \"QQ\" is not a category of 2026CATS.DAT\n"
            "bank.csv line 6: has 2 columns, not the 4 asked for\n"
            "nothing was added: 5 of 6 rows refused\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  EXPECT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
                  "--note-column", "3", "--code", "QQ"}),
            kToolDataError);
  EXPECT_NE(err.find("code \"QQ\" is not a category"), std::string::npos) << err;
}

TEST(BankCsv, AmountsAsBanksWriteThem) {
  struct {
    const char* text;
    bool decimalComma;
    Money amount;  // -1 stands for "refused"
  } cases[] = {
      {"12.50", false, 125000},       {"-1,234.56", false, -12345600}, {"(45.00)", false, -450000},
      {"$-3", false, -30000},         {"-$3", false, -30000},          {"+7.1234", false, 71234},
      {"EUR 1.234,5", true, 12345000}, {"\xE2\x82\xAC 2,00", true, 20000}, {"1,23", false, -1},
      {"12.50-", false, -125000},     {"12.50 DR", false, -125000},    {"3cr", false, 30000},
      {"-3-", false, -1},              {"(3) DR", false, -1},
      {"12.34567", false, -1},         {"1,2345.00", false, -1},        {"", false, -1},
      {"12 apples", false, -1},        {"--3", false, -1},              {"(-3)", false, -1},
  };
  for (auto& c : cases) {
    Money amount = 0;
    bool read = ReadBankAmount(c.text, c.decimalComma, amount);
    EXPECT_EQ(read ? amount : -1, c.amount) << c.text;
  }
}

TEST(BankCsv, DatesByTheirFormat) {
  struct {
    const char* format;
    const char* text;
    const char* date;  // year-month-day, or "" when refused
  } cases[] = {
      {"YYYY-MM-DD", "2026-03-05", "2026-3-5"}, {"MM/DD/YYYY", "3/5/2026", "2026-3-5"},
      {"DD.MM.YY", "05.03.26", "26-3-5"},       {"YYYYMMDD", "20260305", "2026-3-5"},
      {"YYYYMMDD", "2026035", ""},              {"YYYY-MM-DD", "2026-03-05 10:00", ""},
      {"MM/DD/YYYY", "03-05-2026", ""},
  };
  for (auto& c : cases) {
    int year = 0, month = 0, day = 0;
    bool read = ReadBankDate(c.format, c.text, year, month, day);
    std::string date;
    if (read) date = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
    EXPECT_EQ(date, c.date) << c.format << " " << c.text;
  }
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

std::string Ofx1() {
  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0"
      "<SEVERITY>INFO</STATUS><DTSERVER>20260401<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS>"
      "<TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2"
      "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20260401\r\n";
  int id = 0;
  for (auto& t : kOfxTransactions) {
    text += std::string("<STMTTRN><TRNTYPE>OTHER<DTPOSTED>") + t[0] + "<TRNAMT>" + t[1] + "<FITID>" +
            std::to_string(++id) + "<NAME>" + t[2] + (*t[3] ? std::string("<MEMO>") + t[3] : "") + "</STMTTRN>\r\n";
  }
  return text + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
}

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

TEST_F(ToolTest, OfxStatementsOfBothVersionsWithRules) {
  WriteFileBytes("v1.ofx", Ofx1());
  WriteFileBytes("v2.ofx", Ofx2());
  WriteFileBytes("rules.txt", "# the shops\nFO  corner shop|caf\xC3\xA9\n\npa\tpayroll\n");
  const std::vector<std::string> v1 = {"import", "--ofx", "v1.ofx", "--rules", "rules.txt", "--code", "HO"};
  ASSERT_EQ(Tool({"import", "--ofx", "v1.ofx", "--rules", "rules.txt", "--code", "HO", "-n"}), kToolOk) << err;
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
  EXPECT_EQ(out, "2026PWL.DAT: added 0 entries, 13 now; skipped 3 already in 2026\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), once);
  // not a statement
  WriteFileBytes("bank.ofx", "date,amount\n");
  EXPECT_EQ(Tool({"import", "--ofx", "bank.ofx", "--code", "HO"}), kToolDataError);
  EXPECT_EQ(err, "purseworth-tool: bank.ofx: no OFX statement that libofx can read; nothing was added\n");
}

TEST_F(ToolTest, QifRecordsInEachDateOrder) {
  WriteFileBytes("bank.qif",
                 "!Account\nNChecking\nTBank\n^\n"  // an account record, no transaction
                 "!Type:Bank\nD12/31'26\nT-1,234.56\nPLandlord\nMDecember rent\nN1001\n^\n"
                 "D 3/ 4/26\nU25.00\nPmarket refund\nCX\n^\n"
                 "D03/05/2025\nT-5\nPlast year\n^\n");
  ASSERT_EQ(Tool({"import", "--qif", "bank.qif", "--code", "HO", "--other-years", "skip", "-n"}), kToolOk) << err;
  EXPECT_EQ(out,
            "2026PWL.DAT: would add 2 entries (1 learned, 1 fallback), 12 then; skipped 1 dated outside 2026 (dry run: "
            "nothing changed)\n"
            "  record       1  12-31-26  HO $     -1,234.56  Landlord - December rent                  fallback\n"
            "  record      10  03-04-26  FO $         25.00  market refund                             "
            "learned from \"market\" \xC3\x97" "1\n");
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

TEST_F(ToolTest, RowsTheYearHoldsAreSkippedOnce) {
  // the year holds "12-20-26 FO -150.00 groceries" once; the file has it three times
  WriteFileBytes("bank.csv",
                 "2026-12-20,-150.00,groceries,FO\n2026-12-20,-150.00,groceries,FO\n"
                 "2026-12-20,-150.00, groceries,FO\n2026-12-21,-150.00,groceries,FO\n");
  const std::vector<std::string> import = {"import", "--csv", "bank.csv", "--date-column", "1", "--amount-column",
                                           "2", "--note-column", "3", "--code-column", "4"};
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 3 entries, 13 now; skipped 1 already in 2026\n");
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 0 entries, 13 now; skipped 4 already in 2026\n");
  std::vector<std::string> again = import;
  again.push_back("--allow-duplicates");
  ASSERT_EQ(Tool(again), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 4 entries, 17 now\n");
}

TEST_F(ToolTest, ALongYearIsSearchedInPartsThatCountTogether) {
  // a year long enough to be searched in parts, holding one transaction in three of them
  std::vector<LedgerEntry> year;
  for (int k = 0; k < 300000; ++k) year.push_back(Entry("06-15-26", "FO", -10000 - k, "entry " + std::to_string(k)));
  for (size_t at : {10u, 150000u, 299990u}) year[at] = Entry("05-05-26", "AU", -420000, "fuel");
  year[200000] = Entry("07-07-26", "PA", 90000, "refund");
  WriteEntries("2026PWL.DAT", year);
  std::string csv;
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
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
}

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
  ASSERT_EQ(Tool(import), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 1 entry (1 fallback), 11 now\n");
}

TEST_F(ToolTest, RowsThatNoRuleCodesLearnTheirCodesFromTheEntriesOfThisYearAndTheLast) {
  WriteEntries("2025PWL.DAT", {Entry("12-01-25", "AU", -400000, "SHELL 1234 SPRINGFIELD"),
                               Entry("11-01-25", "AU", -410000, "SHELL 1234 SPRINGFIELD"),
                               Entry("10-01-25", "FO", -100000, "REWE MARKT GMBH 77 SPRINGFIELD"),
                               Entry("09-01-25", "HO", -50000, "CITY PARKING 5")});
  WriteFileBytes("rules.txt", "# the car\nAU  parking\n");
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
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = import;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::string before = ReadFileBytes("2026PWL.DAT");
  ASSERT_EQ(Tool(with({"--code", "GI", "-n"})), kToolOk) << err;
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
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "2026PWL.DAT: would add 5 entries (1 by rule, 4 fallback), 15 then; skipped 1 already in 2026 (dry run: "
            "nothing changed)");
  EXPECT_NE(out.find("01-05-26  GI $        -40.00  Shell 0042 Springfield                    fallback\n"),
            std::string::npos)
      << out;
  // without --code, only the rows that learn nothing are refused
  EXPECT_EQ(Tool(import), kToolDataError);
  EXPECT_EQ(err,
            "bank.csv line 5: note \"BOLT TOOLS 77 SPRINGFIELD\" matches no rule of rules.txt and no earlier entry's "
            "note (--code XX files such rows under XX)\n"
            "bank.csv line 6: note \"EDEKA MARKT GMBH\" matches no rule of rules.txt and no earlier entry's note "
            "(--code XX files such rows under XX)\n"
            "nothing was added: 2 of 6 rows refused\n");
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  ASSERT_EQ(Tool(with({"--code", "GI"})), kToolOk) << err;
  EXPECT_EQ(out, "2026PWL.DAT: added 5 entries (1 by rule, 2 learned, 2 fallback), 15 now; skipped 1 already in 2026\n");
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 15).code, "AU");
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 14).code, "FO");
}
