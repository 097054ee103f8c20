/*
 * Runs the command-line tool in a folder of sample year files and compares its exit status, its
 * output and the files it leaves with what is expected. Most tests go through the fixture's Tool,
 * which takes the arguments, returns the status and leaves the two streams in out and err, so a
 * check belongs to the latest call and texts needed later are copied before the next one. Three
 * parts leave that route: the manual page's options, the matching of category codes, and the
 * reports sent to a pseudo-terminal, whose output is read back from its other end.
 */
#include "companion/tool.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "companion/arguments.h"
#include "companion/codes.h"
#include "companion/export.h"
#include "companion/import.h"
#include "companion/text.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "report_screen/report.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "store/settings.h"
#include "support/tool_fixture.h"
#include "version.h"

namespace fs = std::filesystem;

// Each case makes the same report in two ways, by handing the program a request and the keys for
// its note question, and by the tool's options, and expects equal bytes.
TEST_F(ToolTest, TheReportIsTheOneTheProgramWritesIntoAFile) {
  const std::string settings = ReadFileBytes(kSettingsFileName);
  MakeYearFileNames("2026");  // for the requests the program is handed
  struct {
    std::vector<std::string> args;
    char kind;
    int first, last;
    std::vector<CategoryRecord> picked;  // none: all
    // What is typed at the program's note question: y, the text and Enter for a note, or n for
    // none. The first case has leading blanks both here and in --note, so both ways have to treat
    // them alike.
    const char* noteKeys;
  } cases[] = {
      {{"--from", "1", "--to", "12", "--kind", "full", "--note", "  Quarterly review"},
       'F', 1, 12, {}, "y  Quarterly review<ENTER>"},
      {{"--from", "10", "--to", "12", "--kind", "summary", "--categories", "ho,FO"},
       'S', 10, 12, {{"HO", Fit("Housing", 16)}, {"FO", Fit("Food", 16)}}, "n"},
      {{"--from", "7", "--to", "7", "--kind", "full"}, 'F', 7, 7, {}, "n"},
  };
  for (auto& c : cases) {
    // the program, as the report options hand it the request
    ApplySettings(LoadSettings());
    // Done again in each pass, because the one before ended in ResetProgramWide.
    MakeYearFileNames("2026");
    ReportRequest request = Request(c.kind, c.first, c.last, "program.txt");
    // An empty list leaves the categories as Request set them, and the matching tool call has no
    // --categories.
    if (!c.picked.empty()) request.categories = c.picked;
    const std::string program = Report(request, c.noteKeys);
    // Removed in each pass, since the folder listing after the loop must show the three ledger
    // files and nothing else.
    fs::remove("program.txt");
    ResetProgramWide();

    std::vector<std::string> args = {"report", "--year", "2026"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Tool(args), kToolOk) << err;
    EXPECT_EQ(out, program) << c.args[1];
    args.insert(args.end(), {"--output", "tool.txt"});
    ASSERT_EQ(Tool(args), kToolOk) << err;
    ASSERT_EQ(Tool(args), kToolOk) << err;
    EXPECT_EQ(ReadFileBytes("tool.txt"), program + program) << "added at the end of the file, as the program does";
    fs::remove("tool.txt");
  }
  // no scratch file left, and no start-up date stamped
  EXPECT_EQ(FolderFiles(), "2026CATS.DAT 2026PWL.DAT PERSONAL.DAT ");
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), settings);
}

// With the scratch path pointing into a folder that is missing, success shows that the report was
// made without a scratch file. The equal folder listings before and after rule out one made in the
// working folder instead.
TEST_F(ToolTest, AReportOfPickedCategoriesNeedsNoScratchFile) {
  // a scratch path that does not exist: a scratch file there could not be made
  PersonalSettings settings = LoadSettings();
  settings.scratchPath = Fit("nowhere/", 30);
  SaveSettings(settings);
  const std::string before = FolderFiles();
  ASSERT_EQ(Tool({"report", "--year", "2026", "--from", "10", "--to", "12", "--kind", "full", "--categories", "ho,FO"}),
            kToolOk)
      << err;
  // The codes are given as ho and FO, so small letters count too. Housing's heading must appear,
  // and Auto's, which was not picked, must not.
  EXPECT_NE(out.find(" Category: Housing"), std::string::npos) << out;
  EXPECT_EQ(out.find(" Category: Auto"), std::string::npos) << out;
  EXPECT_EQ(FolderFiles(), before);
}

// Checks the exit status and a piece of the error text for each bad command line. kToolUsageError
// goes with arguments that are wrong in themselves, kToolDataError with a folder, file or code
// that is not there, or a ledger file that may not be written over.
TEST_F(ToolTest, ExitStatusesAndMessages) {
  struct {
    std::vector<std::string> args;
    int status;
    const char* message;  // in the error output
  } cases[] = {
      {{}, kToolUsageError, "Usage: purseworth-tool [-C DIR] COMMAND"},
      {{"-C", "nowhere", "check"}, kToolDataError, "Path not found: nowhere"},
      {{"--colour", "check"}, kToolUsageError, "unknown option --colour (--help tells more)"},
      {{"sort"}, kToolUsageError, "unknown command \"sort\""},
      {{"help", "sort"},
       kToolUsageError,
       "unknown command \"sort\" (export, report, chart, check, init, import, history, undo;"},
      {{"export", "--year", "2026"}, kToolUsageError, "export: --format is required"},
      {{"report", "--year", "2026", "--from", "1", "--to", "4"}, kToolUsageError, "report: --kind is required"},
      {{"export", "--year", "26", "--format", "csv"}, kToolUsageError, "--year must be four digits"},
      {{"export", "--year", "2026", "--format", "qif"}, kToolUsageError, "--format must be"},
      {{"export", "--year", "2026", "--format", "csv", "--colour"}, kToolUsageError, "unknown option --colour"},
      {{"export", "--year", "2026", "--format", "csv", "--year", "2025"}, kToolUsageError, "--year is given twice"},
      {{"export", "--year", "2026", "--format", "beancount", "--commodity", "$"}, kToolUsageError, "--commodity"},
      {{"export", "--format", "beancount", "--account", "Assets:cash"}, kToolUsageError, "--account \"Assets:cash\""},
      {{"export", "--format", "beancount", "--account", "Assets:Cash:"}, kToolUsageError, "--account"},
      {{"export", "--format", "beancount", "--account", "Cash"}, kToolUsageError, "--account"},
      {{"export", "--format", "hledger", "--account", "assets  cash"}, kToolUsageError, "--account"},
      {{"report", "--year", "2026", "--from", "5", "--to", "4", "--kind", "full"}, kToolUsageError, "--to must not"},
      {{"chart", "--from", "5", "--to", "4"}, kToolUsageError, "chart: --to must not be before --from"},
      {{"chart", "-o", "2026PWL.DAT"}, kToolDataError, "Permission denied: 2026PWL.DAT"},
      {{"report", "--year", "2026", "--from", "0", "--to", "4", "--kind", "full"}, kToolUsageError, "from 1 to 12"},
      {{"report", "--year", "2026", "--from", "1", "--to", "4", "--kind", "brief"}, kToolUsageError, "--kind"},
      {{"report", "--year", "2026", "--from", "1", "--to", "4", "--kind", "full", "--categories", "FO,fo"},
       kToolUsageError, "names fo twice"},
      {{"import", "--csv", "x.csv", "--date-column", "1", "--amount-column", "2", "--note-column", "3"},
       kToolUsageError, "give --code, --rules or --code-column"},
      {{"import", "--csv", "x.csv", "--date-column", "1", "--amount-column", "2", "--note-column", "3",
        "--code-column", "4", "--code", "FO"},
       kToolUsageError, "--code-column gives every row its code"},
      {{"import", "--csv", "x.csv", "--ofx", "x.ofx", "--code", "FO"}, kToolUsageError,
       "give either --csv or --ofx or --qif"},
      {{"import", "--csv", "x.csv", "--date-column", "1", "--amount-column", "2", "--debit-column", "2",
        "--note-column", "3", "--code", "FO"},
       kToolUsageError, "--csv needs either --amount-column or both --debit-column and --credit-column"},
      {{"import", "--qif", "x.qif", "--date-column", "1", "--code", "FO"}, kToolUsageError,
       "--date-column is for CSV statements"},
      {{"report", "--year", "2026", "--from", "1", "--to", "4", "--kind", "full", "--categories", "QQ"},
       kToolDataError, "code \"QQ\" is not a category of 2026CATS.DAT"},
      {{"export", "--year", "2025", "--format", "csv"}, kToolDataError, "File not found: 2025PWL.DAT"},
      {{"export", "--year", "2026", "--format", "csv", "--output", "2026CATS.DAT"}, kToolDataError,
       "Permission denied: 2026CATS.DAT"},
      {{"report", "--year", "2026", "--from", "1", "--to", "4", "--kind", "full", "--output", "none/r.txt"},
       kToolDataError, "Path not found: none/r.txt"},
  };
  // The cases share one folder, so none may change it for those after it.
  for (auto& c : cases) {
    EXPECT_EQ(Tool(c.args), c.status) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_FALSE(fs::exists("2025PWL.DAT")) << "a year that is not there is not made";
  // The list of commands comes from the tool itself, so a new command is held to the same help
  // rules without a change here.
  for (const ToolCommand& command : ToolCommands()) {
    ASSERT_EQ(Tool({"help", command.name}), kToolOk) << err;
    const std::string help = out;
    // rfind with position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(help.rfind("Usage: purseworth-tool " + command.name + " ", 0), 0u) << help;
    // --help wins over missing options: export, for one, would otherwise fail here for want of
    // --format.
    EXPECT_EQ(Tool({command.name, "--year", "2026", "--help"}), kToolOk);
    EXPECT_EQ(out, help);
    // Steps through the help line by line and holds each to 79 characters. They are counted with
    // Utf8Length because a character outside ASCII takes more than one byte.
    for (size_t from = 0, end; from < help.size(); from = end + 1) {
      end = help.find('\n', from);
      EXPECT_LE(Utf8Length(std::string_view(help).substr(from, end - from)), 79u) << help.substr(from, end - from);
    }
  }
  EXPECT_EQ(Tool({"--help"}), kToolOk);
  EXPECT_NE(out.find("import    add a bank's statement"), std::string::npos) << out;
  EXPECT_NE(out.find("  -C, --directory DIR   work in DIR, as if started there\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n      --version         show the version\n"), std::string::npos) << out;
  EXPECT_EQ(Tool({"--version"}), kToolOk);
  EXPECT_EQ(out, "purseworth-tool " PW_VERSION "\n");
}

namespace {

// The options a part of the manual page lists, "-y, --year YYYY" for the tag
// line ".BI "\-y, \-\-year " YYYY" that follows a .TP; the part runs from
// its heading to the next.
std::set<std::string> PageOptions(const std::string& page, const std::string& heading) {
  std::set<std::string> options;
  // The newlines on both sides make the heading match as a whole line, and at then points to the
  // newline before it.
  size_t at = page.find("\n" + heading + "\n");
  // A heading that is not on the page gives an empty set, so the comparison fails for a command
  // that declares options.
  if (at == std::string::npos) return options;
  // The search starts one past the heading's own newline, or it would find that heading again. It
  // stops at .SH and .SS alike, and min turns npos into the page's end for the last part.
  const size_t end = std::min(page.find("\n.S", at + 1), page.size());
  for (at = page.find("\n.TP\n", at); at < end; at = page.find("\n.TP\n", at + 1)) {
    // The mark found is five characters long (newline, .TP, newline), so the tag line starts at at
    // + 5 and runs to the next newline.
    std::string tag = page.substr(at + 5, page.find('\n', at + 5) - at - 5);
    if (tag.rfind(".B ", 0) != 0 && tag.rfind(".BI ", 0) != 0) continue;
    std::string option;  // the tag without its macro, backslashes and quotes
    // Without backslashes and quotes, the tag line in the example above has two blanks before
    // YYYY, one from inside the quotes and one from after them. The second is skipped, which gives
    // "-y, --year YYYY".
    for (char c : tag.substr(tag.find(' ') + 1))
      if (c != '\\' && c != '"' && !(c == ' ' && option.back() == ' ')) option += c;
    // Tags that do not begin with a hyphen are no options and are left out.
    if (option.rfind("-", 0) == 0) options.insert(option);
  }
  return options;
}

}  // namespace

// The sets have to be equal, so the test fails for a declared option the page lacks and also for
// one the page lists but the tool does not declare. Order and repeats do not count.
TEST(ToolManualPage, ListsEveryDeclaredOption) {
  const std::string page = ReadFileBytes(PW_MAN_DIR "/purseworth-tool.1");
  auto declared = [](const std::vector<OptionDeclaration>& declarations) {
    std::set<std::string> options;
    for (const OptionDeclaration& option : declarations) options.insert(option.Listed());
    return options;
  };
  EXPECT_EQ(PageOptions(page, ".SH OPTIONS"), declared(ToolOptions()));
  for (const ToolCommand& command : ToolCommands())
    EXPECT_EQ(PageOptions(page, ".SS " + command.name), declared(command.options)) << command.name;
}

// The entries are stored newest first and come out oldest first. Amounts count ten-thousandths:
// 12345678 + 0 - 25000 is 12320678, shown as 1232.0678. Trailing zeros are cut down to two
// decimals, so 25000 is 2.50, and a zero amount goes to income.
TEST_F(ToolTest, AnHledgerJournal) {
  WriteCategories("2026CATS.DAT", {{"CA", Fit("Caf\x82s", 16)}, {"SA", Fit("Salary", 16)}});
  // The code of a small a and a blank has no category. Its account is X and the hexadecimal of its
  // two bytes, 61 and 20, which makes X6120, and no category name follows it.
  WriteEntries("2026PWL.DAT", {Entry("12-24-26", "SA", 12345678, "*bonus*"),
                               Entry("06-01-26", "a ", 0, "zero"),
                               Entry("03-05-26", "CA", -25000, "caf\x82  au lait; large")});
  PersonalSettings settings = LoadSettings();
  // The sign is stored as one byte of code page 437, and the journal has it as UTF-8, like the
  // notes and the category names.
  settings.currencyChar = static_cast<char>(156);  // £
  SaveSettings(settings);
  ASSERT_EQ(Tool({"export", "--year", "2026", "--format", "hledger"}), kToolOk) << err;
  EXPECT_EQ(out,
            "; 2026PWL.DAT exported by purseworth-tool: 3 entries, signed total 1232.0678\n"
            "; each entry between assets:cash and its category: expenses:XX for money out, income:XX for money in\n"
            "\n"
            "account assets:cash\n"
            "account expenses:CA  ; Cafés\n"
            "account income:SA  ; Salary\n"
            "account income:X6120\n"
            "\n"
            "2026-03-05 (CA) café  au lait; large\n"
            "    expenses:CA  £2.50  ; Cafés\n"
            "    assets:cash  £-2.50\n"
            "\n"
            "2026-06-01 (X6120) zero\n"
            "    income:X6120  £0.00\n"
            "    assets:cash  £0.00\n"
            "\n"
            "2026-12-24 (SA) *bonus*\n"
            "    income:SA  £-1234.5678  ; Salary\n"
            "    assets:cash  £1234.5678\n");
}

// One note with quotes, a backslash inside and another at its end tries the quoting of three
// formats. Beancount puts a backslash before each quote and backslash, CSV doubles the quotes and
// keeps the backslashes, and ledger takes the note unchanged.
TEST_F(ToolTest, AJournalSaysWhatItHoldsAndQuotesANoteAsItsFormatDoes) {
  WriteEntries("2026PWL.DAT", {Entry("03-05-26", "FO", -100, R"(say "hi" \ or \)")});
  // The amount of -100 ten-thousandths is -0.01, which is also the total, as there is one entry.
  const std::string comment = "; 2026PWL.DAT exported by purseworth-tool: 1 entries, signed total -0.01\n";
  struct {
    const char* format;
    std::string head;  // what the text begins with
    const char* note;  // the note's line as the journal has it
  } cases[] = {
      {"beancount",
       comment + "; each entry between Assets:Cash and its category: Expenses:XX for money out, Income:XX for money in\n",
       R"(2026-03-05 * "say \"hi\" \\ or \\")" "\n"},
      {"ledger",
       comment + "; each entry between assets:cash and its category: expenses:XX for money out, income:XX for money in\n",
       R"(2026/03/05 (FO) say "hi" \ or \)" "\n"},
      {"csv", "date,", R"(,"say ""hi"" \ or \")" "\n"},
  };
  for (auto& c : cases) {
    // No --year is given, so the tool takes the year from the system date, which the fixture has
    // in 2026.
    ASSERT_EQ(Tool({"export", "--format", c.format}), kToolOk) << err;
    EXPECT_EQ(out.substr(0, c.head.size()), c.head) << c.format;
    EXPECT_NE(out.find(c.note), std::string::npos) << c.format << "\n" << out;
  }
}

// The place of the commodity depends on its text: in these cases a sign or a single letter stands
// right before the number, EUR and USD follow it after a blank, and ledger gets US$ in quotes.
TEST_F(ToolTest, TheCommodityStandsAsEachJournalWritesIt) {
  WriteEntries("2026PWL.DAT", {Entry("03-05-26", "FO", -25000, "coffee")});
  struct {
    const char* format;
    const char* commodity;
    const char* posting;
  } cases[] = {
      {"hledger", "$", "    assets:cash  $-2.50"},        {"hledger", "\u20ac", "    assets:cash  \u20ac-2.50"},
      {"hledger", "X", "    assets:cash  X-2.50"},        {"hledger", "EUR", "    assets:cash  -2.50 EUR"},
      {"ledger", "US$", "    assets:cash  \"US$\"-2.50"}, {"beancount", "USD", "  Assets:Cash  -2.50 USD"},
  };
  for (auto c : cases) {
    ASSERT_EQ(Tool({"export", "--format", c.format, "--commodity", c.commodity}), kToolOk) << err;
    // The added newline makes the match reach the end of the line, so anything written after the
    // amount or its commodity would fail.
    EXPECT_NE(out.find(std::string(c.posting) + "\n"), std::string::npos) << c.format << " " << c.commodity << "\n" << out;
  }
}

TEST_F(ToolTest, AnExportWritesADayPastItsMonthsEndAsItsLastDay) {
  std::vector<LedgerEntry> entries = ReadAllEntries("2026PWL.DAT");
  // Index 1 is record 2, as the tool counts records from one. November has 30 days, so the export
  // writes 11-30 and still succeeds, but tells of the change both in the journal and on the error
  // output.
  entries[1].date = "11-31-26";  // older date prompts let it through
  WriteEntries("2026PWL.DAT", entries);
  ASSERT_EQ(Tool({"export", "--format", "ledger"}), kToolOk) << err;
  EXPECT_NE(out.find("\n; 2026PWL.DAT record 2 is dated 11-31-26, a day its month does not have: written as "
                     "11-30-26\n\n2026/11/30 (PA) salary november\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(err, "purseworth-tool: 2026PWL.DAT record 2 is dated 11-31-26, a day its month does not have: written "
                 "as 11-30-26\n");
  // what no day of the year can stand for is refused, and nothing is written
  entries[1].date = "11-30-26";
  // The valid date goes back into the file before its bytes are copied, so that cut has one fault
  // alone: ten records of 58 bytes make 580, and three more bytes 583.
  WriteEntries("2026PWL.DAT", entries);
  const std::string cut = ReadFileBytes("2026PWL.DAT") + "xyz";
  entries[1].date = "13-01-26";
  // Written before the table below, whose first case reads the file as its bytes. Month 13 has no
  // last day to fall back on, so the export is refused.
  WriteEntries("2026PWL.DAT", entries);
  struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {ReadFileBytes("2026PWL.DAT"), "2026PWL.DAT record 2: date \"13-01-26\" is not a date of 2026"},
      {cut, "2026PWL.DAT record 11: only 3 of its 58 bytes are in the file (583 bytes, not a whole number of records"},
  };
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", c.bytes);
    EXPECT_EQ(Tool({"export", "--format", "ledger"}), kToolDataError);
    // Record 1 is good and both faults lie behind it, yet no part of it may reach the output: the
    // export has to find a fault before it writes.
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_EQ(Tool({"export", "--format", "csv", "--output", "year.csv"}), kToolDataError);
    EXPECT_FALSE(fs::exists("year.csv"));
  }
}

TEST_F(ToolTest, AccountsNamedAfterTheCategories) {
  // Each name tries a rule. A colon, which would split the account into levels, becomes a hyphen;
  // the two categories called Salary get their codes added to stay apart; a name of marks alone
  // gives way to its code.
  WriteCategories("2026CATS.DAT", {{"CA", Fit("Caf\x82s: out", 16)}, {"SA", Fit("Salary", 16)},
                                   {"S2", Fit("Salary", 16)}, {"XY", Fit("!!", 16)}, {"DO", Fit("dine  out!", 16)}});
  WriteEntries("2026PWL.DAT", {Entry("12-24-26", "S2", 100, "b"), Entry("12-23-26", "SA", 100, "a"),
                               Entry("06-01-26", "XY", -100, "odd"), Entry("03-05-26", "CA", -25000, "coffee"),
                               Entry("03-04-26", "QQ", -100, "none"), Entry("03-03-26", "DO", -100, "meal")});
  // The accounts follow the order of the categories, not that of the entries, and QQ, which has no
  // category, comes last under its bare code. The sign of the amounts decides between expenses and
  // income.
  ASSERT_EQ(Tool({"export", "-f", "hledger", "--accounts", "names"}), kToolOk) << err;
  EXPECT_NE(out.find("account assets:cash\n"
                     "account expenses:Caf\xC3\xA9s- out  ; Caf\xC3\xA9s: out\n"
                     "account income:Salary-SA  ; Salary\n"
                     "account income:Salary-S2  ; Salary\n"
                     "account expenses:XY  ; !!\n"
                     "account expenses:dine out!  ; dine  out!\n"  // a run of blanks: one
                     "account expenses:QQ\n"),
            std::string::npos)
      << out;
  // Beancount's names are narrower: é is folded to e, and blanks and marks between words become
  // one hyphen, so "Cafés: out" turns into Cafes-out and "dine  out!" into Dine-out.
  ASSERT_EQ(Tool({"export", "-f", "beancount", "--accounts", "names"}), kToolOk) << err;
  for (const char* account :
       {"Expenses:Cafes-out", "Income:Salary-SA", "Income:Salary-S2", "Expenses:XY", "Expenses:Dine-out", "Expenses:QQ"})  // a capital first, no hyphen last
    EXPECT_NE(out.find(std::string("2026-01-01 open ") + account + "\n"), std::string::npos) << account << out;
}

// Exports in each format, then lets ExportReader count the entries and add the amounts again from
// the text. The tally has to equal the fixture's ten entries and the sum that SumAmounts takes
// from the ledger itself.
TEST_F(ToolTest, TheExportReadsBackWhatItWrote) {
  for (const char* format : {"hledger", "ledger", "beancount", "csv"}) {
    // out.txt stays in place between the formats, so the export has to replace the file, where a
    // report is added to its end.
    ASSERT_EQ(Tool({"export", "--year", "2026", "--format", format, "--output", "out.txt"}), kToolOk) << err;
    ExportFormat f;
    ParseExportFormat(format, f);
    ExportReader reader(f);
    const std::string text = ReadFileBytes("out.txt");
    reader.Read(text);
    Money total = 0;
    SumAmounts("2026PWL.DAT", total);
    EXPECT_EQ(reader.tally(), (ExportTally{10, total})) << format;
    // a wrong amount shows in the total
    std::string wrong = text;
    // Only the first 150.00 is changed, and the new total must differ, so the reader has to add up
    // the amounts as they are written.
    size_t at = wrong.find("150.00");
    ASSERT_NE(at, std::string::npos) << format;
    wrong.replace(at, 6, "15.00");
    ExportReader again(f);
    again.Read(wrong);
    EXPECT_NE(again.tally().total, total) << format;
  }
  ExportReader broken(ExportFormat::kCsv);
  // An amount with two points cannot be read, and the reader throws instead of taking the 12.5 at
  // its start.
  EXPECT_THROW(broken.Read("date,code,category,amount,note\n2026-01-01,FO,Food,12.5.0,x\n"), DataError);
  ExportReader noNumber(ExportFormat::kHledger);  // the digits of the comment are not the amount's
  EXPECT_THROW(noNumber.Read("2026-01-01 (FO) x\n    expenses:FO  $  ; 12 Food\n"), DataError);
}

// One folder gets eight faults in its three files, and a single run has to list them all in file
// and record order instead of stopping at the first.
TEST_F(ToolTest, TheCheckNamesEveryFault) {
  WriteCategories("2026CATS.DAT", {{"FO", Fit("Food", 16)}, {"AU", Fit("Auto", 16)}});
  // Records belong newest first, so 05-01 behind 03-01 is out of order. The last record has two
  // faults, its year and its code, and both are counted.
  WriteEntries("2026PWL.DAT", {Entry("03-01-26", "FO", -100, "a"),
                               Entry("05-01-26", "AU", -100, "newer than the one before"),
                               Entry("02-30-26", "FO", -100, "no such day"),
                               Entry("01-15-25", "QQ", -100, "last year, no category")});
  // Three bytes behind four whole records make 4 * 58 + 3 = 235. The check still reads and judges
  // the four.
  WriteFileBytes("2026PWL.DAT", ReadFileBytes("2026PWL.DAT") + "xyz");
  PersonalSettings settings = LoadSettings();
  settings.colors[kMainBg] = 9;
  settings.reminderMode = 3;
  SaveSettings(settings);
  EXPECT_EQ(Tool({"check"}), kToolDataError);
  EXPECT_EQ(out,
            "2026PWL.DAT: 4 entries\n"
            "  length 235 bytes is not a whole number of 58-byte records (4 and 3 bytes; the program reads 4)\n"
            "  record 2 is newer than record 1: out of date order (F5 re-sorts)\n"
            "  record 3: date \"02-30-26\" has a day its month does not have (export writes 02-28-26)\n"
            "  record 4: date \"01-15-25\" is not a date of 2026\n"
            "  record 4: code \"QQ\" has no category\n"
            "2026CATS.DAT: 2 categories\n"
            "  record 2: code \"AU\" stands after \"FO\": out of code order\n"
            "PERSONAL.DAT: 1 record\n"
            "  colour Main Screen BG is 9, outside 0 to 7\n"
            "  reminder mode is 3, outside 0 to 2\n"
            "8 faults found\n");
  // Puts AU before FO in the category file. The entries and the settings are written anew below,
  // so the next check has nothing left to report.
  SortCategories();
  ResortEntryFile("2026PWL.DAT", CountEntries("2026PWL.DAT"));
  WriteEntries("2026PWL.DAT", {Entry("05-01-26", "AU", -100, "b"), Entry("03-01-26", "FO", -100, "a")});
  SaveSettings(DefaultSettings());
  EXPECT_EQ(Tool({"check", "--year", "2026"}), kToolOk) << out;
  EXPECT_EQ(out, "2026PWL.DAT: 2 entries\n2026CATS.DAT: 2 categories\nPERSONAL.DAT: 1 record\nno faults found\n");
  fs::remove("2026PWL.DAT");  // the program starts a missing entry file empty
  EXPECT_EQ(Tool({"check"}), kToolOk) << out;
  EXPECT_EQ(out.substr(0, 50), "2026PWL.DAT: missing (the program starts it empty)");
  // A missing entry file alone is no fault, but a year with neither entries nor categories is an
  // error, even with PERSONAL.DAT in the folder.
  EXPECT_EQ(Tool({"check", "--year", "2030"}), kToolDataError);
  EXPECT_EQ(out.substr(0, 31), "no files of 2030 in this folder");
}

// Takes a check and a report, renames the three files to small letters and expects the same
// results, save for the file names the check prints. Where the file system tells case apart, this
// needs a lookup that does not.
TEST_F(ToolTest, AFolderOfLowerCaseDosNamesIsTheSameLedger) {
  const std::vector<std::string> report = {"report", "--year", "2026", "--from", "1", "--to", "12", "--kind", "full"};
  // Kept instead of expecting kToolOk, since what counts here is that the renaming does not change
  // it.
  const int status = Tool({"check"});
  std::string checked = out;
  ASSERT_EQ(Tool(report), kToolOk) << err;
  const std::string reported = out;
  for (std::string name : {"2026PWL.DAT", "2026CATS.DAT", "PERSONAL.DAT"}) {
    std::string lower = name;
    for (char& c : lower) c = AsciiLower(c);
    fs::rename(name, lower);
    checked.replace(checked.find(name), name.size(), lower);  // the check names the files as they are
  }
  EXPECT_EQ(Tool({"check"}), status);
  EXPECT_EQ(out, checked);
  ASSERT_EQ(Tool(report), kToolOk) << err;
  EXPECT_EQ(out, reported);
  EXPECT_EQ(FolderFiles().find(".DAT"), std::string::npos);  // nothing made under the upper-case names
}

TEST_F(ToolTest, TheCommandLineAsShellUsersTypeIt) {
  // This CSV is the measure for the two exports below, which ask for the same thing in other ways.
  ASSERT_EQ(Tool({"export", "--year", "2026", "--format", "csv"}), kToolOk) << err;
  const std::string here = out;
  // -C works in another folder, as if started there, and leaves this one as it was
  fs::create_directory("other");
  for (const char* file : {"2026PWL.DAT", "2026CATS.DAT"}) fs::copy_file(file, std::string("other/") + file);
  // With the entry file gone from here, an export that ignored -C could not succeed.
  fs::remove("2026PWL.DAT");
  const fs::path before = fs::current_path();
  // the year of the system date (12-22-2026) by default; short forms; - for standard output
  ASSERT_EQ(Tool({"-C", "other", "export", "-f", "csv", "-o", "-"}), kToolOk) << err;
  EXPECT_EQ(out, here);
  EXPECT_EQ(fs::current_path(), before);
  // The folder is joined by an equals sign and the format stands right behind -f. A relative
  // output path counts from the folder given, so the file appears in other.
  ASSERT_EQ(Tool({"--directory=other", "export", "-fcsv", "-y", "2026", "-o", "year.csv"}), kToolOk) << err;
  EXPECT_EQ(ReadFileBytes("other/year.csv"), here);
  EXPECT_EQ(Tool({"-C", "other", "export", "-f", "csv", "-y", "2025"}), kToolDataError);
  EXPECT_NE(err.find("File not found: 2025PWL.DAT"), std::string::npos) << err;
}

// An exact match comes first, so au and AU each find their own category. Without one, case is
// ignored: fo finds FO and B1 finds b1, and a lone x finds the code stored with a blank behind it.
// Au fits two different codes equally well and is refused.
TEST(Codes, MatchedAsStored) {
  // The reasons quote the name of the year's category file, so the year has to be set first.
  MakeYearFileNames("2026");
  // FO stands twice: a repeated code does not count as ambiguous, and the first record wins, hence
  // Food.
  const std::vector<CategoryRecord> categories = {
      {"AU", "Auto"}, {"au", "auction"}, {"FO", "Food"}, {"FO", "Food again"}, {"b1", "lower"}, {"x ", "one letter"}};
  struct {
    const char* given;
    const char* found;  // its name, or the reason it finds none
  } cases[] = {
      {"au", "auction"}, {"AU", "Auto"},  {"fo", "Food"}, {"B1", "lower"}, {"x", "one letter"},
      {"Au", "matches the categories AU and au of 2026CATS.DAT: give it as stored"},
      {"QQ", "is not a category of 2026CATS.DAT"}, {"FOO", "is not a category of 2026CATS.DAT"},
  };
  for (auto& c : cases) {
    std::string why;
    const CategoryRecord* found = MatchCategory(categories, c.given, why);
    EXPECT_EQ(found ? found->name : why, c.found) << c.given;
  }
}

namespace {

// A pseudo-terminal in raw mode: what the tool writes to `terminal` is read back from `reader`.
struct Terminal {
  // The order is fixed: grantpt and unlockpt have to prepare the other end before it is opened.
  // O_NOCTTY keeps the test process from taking it as its controlling terminal.
  Terminal() {
    reader = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(reader, 0);
    grantpt(reader);
    unlockpt(reader);
    terminal = open(ptsname(reader), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(terminal, &raw);
    // Raw mode turns off output processing, which could send CR LF for each LF, so that the bytes
    // read back would not be those the tool wrote.
    cfmakeraw(&raw);
    tcsetattr(terminal, TCSANOW, &raw);
  }
  // The struct owns both descriptors, so a copy of it would close them twice.
  ~Terminal() {
    close(terminal);
    close(reader);
  }
  // Returns what has arrived and takes it out of the terminal, so each call shows what was written
  // since the last. The zero timeout of poll ends the loop once nothing is waiting, where a plain
  // read would block.
  std::string Shown() {
    std::string text;
    char buffer[4096];
    pollfd p{reader, POLLIN, 0};
    while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
      ssize_t n = read(reader, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  int reader = -1, terminal = -1;
};

}  // namespace

// Makes each report four ways: to a plain output, as UTF-8, to a terminal by default, and to a
// terminal as code page 437. The note carries an ESC, which shows where control characters pass
// through and where they are replaced.
TEST_F(ToolTest, AReportForPeopleOrAsF4WritesIt) {
  // the full kind too: its item lines are made straight into the output's block when it is F4's bytes
  for (const char* kind : {"summary", "full"}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> report = {"report", "--kind", kind, "--note", "\x1b[2Jred"};
    ASSERT_EQ(Tool(report), kToolOk) << err;
    const std::string f4 = out;  // to a file or a pipe: F4's bytes, the ESC among them
    EXPECT_NE(f4.find("\r\n\x1b[2Jred   "), std::string::npos);
    EXPECT_EQ(f4.substr(f4.size() - 3), "\f\r\n");
    // as UTF-8: the same text, lines ended by LF, no form feed, the ESC as its glyph ←
    std::string people;
    // The last three bytes are the form feed and its CR LF. That CR LF begins at size - 2, past
    // the bound, so the loop stops before it and the form feed stays out of the expected text.
    for (size_t at = 0, end; (end = f4.find("\r\n", at)) < f4.size() - 3; at = end + 2)
      people += Cp437ToUtf8(f4.substr(at, end - at)) + "\n";
    EXPECT_NE(people.find("\n\xE2\x86\x90[2Jred"), std::string::npos);
    std::vector<std::string> utf8 = report;
    utf8.insert(utf8.end(), {"--encoding", "utf-8"});
    ASSERT_EQ(Tool(utf8), kToolOk) << err;
    EXPECT_EQ(out, people);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    // to a terminal: UTF-8 by default; as code page 437 when asked, but its control characters as glyphs
    Terminal t;
    // The terminal takes both the output and the errors. Nothing reads from it until RunTool
    // returns, so the report has to fit into what the pseudo-terminal holds, or the write would
    // block.
    ASSERT_EQ(RunTool(report, t.terminal, t.terminal), kToolOk);
    EXPECT_EQ(t.Shown(), people);
    std::vector<std::string> cp437 = report;
    cp437.insert(cp437.end(), {"--encoding", "cp437"});
    ASSERT_EQ(RunTool(cp437, t.terminal, t.terminal), kToolOk);
    std::string shown = f4;
    // The ESC alone changes, from one byte to the three of ←; the line ends, the form feed and the
    // rest of the text stay as they are in a file.
    shown.replace(shown.find("\x1b"), 1, "\xE2\x86\x90");
    EXPECT_EQ(t.Shown(), shown);
    // back() is the value after --encoding, so this asks for an encoding the tool does not take.
    cp437.back() = "latin1";
    EXPECT_EQ(Tool(cp437), kToolUsageError);
  }
}
