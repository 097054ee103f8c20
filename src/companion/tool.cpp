/*
 * Runs one command of the ledger tool, from the command line's words to an exit status. RunTool
 * parses the options before the command, looks the command up in the table that ToolCommands
 * builds, parses the rest against that command's own declarations and calls its function. The Run
 * functions check their options, load the year into the global state `pw` through OpenYear and
 * ApplyToolSettings where they need it, and hand the work to the export, report, chart, check,
 * init or import code. Bad command lines and bad data travel as exceptions, which RunTool alone
 * turns into messages and statuses. The same declarations produce the help texts, so parsing and
 * help cannot drift apart.
 */
#include "companion/tool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>

#include "companion/arguments.h"
#include "companion/chart.h"
#include "companion/check.h"
#include "companion/export.h"
#include "companion/history_command.h"
#include "companion/import.h"
#include "companion/init.h"
#include "companion/report_command.h"
#include "companion/text.h"
#include "companion/year.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/terminfo.h"
#include "reports/staging.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/undo.h"
#include "version.h"

namespace {

const std::string kProgram = "purseworth-tool";

// Writes `produce`'s text to standard output for "-", else to the file,
// replaced whole and only once it is all written.
void WriteOutput(const std::string& output, int outFd, const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
  // Each piece goes out as soon as it is produced, so if `produce` throws halfway, the pieces
  // before that are already on standard output.
  if (output == "-") {
    produce([&](std::string_view text) { Say(outFd, text); });
    return;
  }
  // This check comes before ReplaceFile: when it throws, the replacement has not been started.
  RefuseDataFile(output);
  ReplaceFile(output, ScratchNameFor(output), [&](FileWriter& w) {
    // `produce` runs inside ReplaceFile's callback, so an exception it throws leaves the callback
    // before it has returned normally.
    produce([&](std::string_view text) { w.Write(text.data(), text.size()); });
  });
}

// Works in a folder for the length of a run, then in the one it was started in again.
class InFolder {
 public:
  // An empty folder name means "stay here": nothing is opened, saved_ keeps -1 and the destructor
  // has nothing to undo.
  explicit InFolder(const std::string& folder) {
    if (folder.empty()) return;
    // The starting folder is held as a descriptor rather than a path, so the way back works even
    // if that folder is renamed during the run. O_CLOEXEC keeps the descriptor out of programs
    // started by exec.
    saved_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved_ < 0) ThrowErrno(".");
    // A constructor that throws never gets its destructor run, so the descriptor must be closed
    // here by hand. errno is copied first because close may overwrite it.
    if (chdir(folder.c_str()) != 0) {
      const int error = errno;
      close(saved_);
      saved_ = -1;
      // A folder that does not exist is reported with ENOTDIR in place of ENOENT; other errors
      // keep their own number.
      throw FileError(error == ENOENT ? ENOTDIR : error, folder);
    }
  }
  ~InFolder() {
    if (saved_ < 0) return;
    // A failure is passed over because a destructor is noexcept by default: throwing here would
    // end the process.
    if (fchdir(saved_) != 0) {
      // the run is over; there is nothing left to do in the folder it was started in
    }
    close(saved_);
  }
  // A copy would hold the same descriptor and close it a second time, so copying is ruled out.
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  // -1 stands for "no folder to go back to"; the destructor tests for it.
  int saved_ = -1;
};

// Checks what it can before the year is opened; the commodity has to wait, since its default comes
// from the ledger's currency character. The format is settled first because the default account
// and the checks of account and commodity depend on it.
int RunExport(const Options& options, int outFd, int errFd) {
  ExportSettings settings;
  if (!ParseExportFormat(options.Get("--format"), settings.format))
    throw UsageError("--format must be hledger, ledger, beancount or csv, not \"" + options.Get("--format") + "\"");
  const std::string year = options.Year();
  settings.account = options.Get("--account", DefaultAccount(settings.format));
  if (!ValidAccount(settings.format, settings.account))
    throw UsageError("--account \"" + settings.account + "\" is not an account name the format can hold");
  // A commodity given outright can be judged by the format alone, so a bad one is refused before
  // any year file is opened. The default is judged further down.
  if (options.Has("--commodity") && !ValidCommodity(settings.format, options.Get("--commodity")))
    throw UsageError("--commodity \"" + options.Get("--commodity") + "\" is not a commodity the format can hold");
  OpenYear(year);
  ApplyToolSettings();
  // This has to follow OpenYear and ApplyToolSettings, because the default is worked out from
  // pw.currencyChar.
  settings.commodity = options.Get("--commodity", DefaultCommodity(settings.format, pw.currencyChar));
  const std::string accounts = options.Get("--accounts", "codes");
  if (accounts != "codes" && accounts != "names")
    throw UsageError("--accounts must be codes or names, not \"" + accounts + "\"");
  settings.accountNames = accounts == "names";
  // Warnings go to the error descriptor, so they never mix with a journal written to standard
  // output.
  auto warn = [&](const std::string& text) { Say(errFd, kProgram + ": " + text + "\n", "standard error"); };
  const bool needed = settings.format == ExportFormat::kBeancount;
  // An empty commodity is accepted except for beancount, which cannot do without one; a commodity
  // that is not empty must suit the format whichever it is. A commodity given as an option has
  // been checked above, so the message here speaks of the currency character.
  if ((needed && settings.commodity.empty()) ||
      (!settings.commodity.empty() && !ValidCommodity(settings.format, settings.commodity)))
    throw UsageError("the currency character \"" + Cp437ToUtf8(std::string(1, pw.currencyChar)) +
                     "\" is no commodity the format can hold: give --commodity");
  WriteOutput(options.Get("--output", "-"), outFd, [&](const auto& sink) { ExportYear(settings, sink, warn); });
  return kToolOk;
}

// Turns the options into a ReportCommand and leaves the writing to RunReport. Unlike the export
// and the chart it does not go through WriteOutput, since a report is added to the end of its file
// and does not replace it.
int RunReportCommand(const Options& options, int outFd, int) {
  ReportCommand command;
  const std::string year = options.Year();
  // Number takes the smallest and largest value allowed and then the default, so without --from
  // and --to the span is months 1 to 12. Equal months are allowed and give a report of one month.
  command.firstMonth = options.Number("--from", 1, 12, 1);
  command.lastMonth = options.Number("--to", 1, 12, 12);
  if (command.lastMonth < command.firstMonth) throw UsageError("--to must not be before --from");
  const std::string kind = options.Get("--kind");
  if (kind != "summary" && kind != "full") throw UsageError("--kind must be summary or full, not \"" + kind + "\"");
  command.full = kind == "full";
  if (options.Has("--categories")) {
    const std::string list = options.Get("--categories");
    // Splits at the commas. For "AB,CD" the first comma is at 2, so "AB" is taken and `from`
    // becomes 3; no comma follows, so min turns npos into the size 5, "CD" is taken, and `from`
    // becomes 6, which ends the loop. The test is <= so that the text after a last comma counts
    // too: "AB," gives "AB" and an empty code.
    for (size_t from = 0; from <= list.size();) {
      size_t comma = std::min(list.find(',', from), list.size());
      command.codes.push_back(list.substr(from, comma - from));
      from = comma + 1;
    }
  }
  command.note = options.Get("--note");
  command.output = options.Get("--output", "-");
  // In a ReportCommand an empty output name stands for standard output, so "-" must be cleared
  // before the terminal test below reads it.
  if (command.output == "-") command.output.clear();
  // text for people when it goes to a terminal; F4's bytes to a file or a pipe
  const bool terminal = command.output.empty() && IsTerminal(outFd);
  // The default follows where the text goes: with --output naming a file it is cp437 even when the
  // tool is run at a terminal. An --encoding on the command line wins in either case.
  const std::string encoding = options.Get("--encoding", terminal ? "utf-8" : "cp437");
  if (encoding != "utf-8" && encoding != "cp437")
    throw UsageError("--encoding must be utf-8 or cp437, not \"" + encoding + "\"");
  command.encoding = {encoding == "utf-8", terminal};
  OpenYear(year);
  ApplyToolSettings();
  RunReport(command, outFd);
  return kToolOk;
}

// The span of months is checked before the year is opened, so a wrong span is reported without
// touching the ledger. An equal --from and --to draws a single month.
int RunChart(const Options& options, int outFd, int) {
  const std::string year = options.Year();
  const int firstMonth = options.Number("--from", 1, 12, 1), lastMonth = options.Number("--to", 1, 12, 12);
  if (lastMonth < firstMonth) throw UsageError("--to must not be before --from");
  OpenYear(year);
  ApplyToolSettings();
  WriteOutput(options.Get("--output", "-"), outFd, [&](const auto& sink) { DrawChart(firstMonth, lastMonth, sink); });
  return kToolOk;
}

// Does not call OpenYear, because the year's files are what it is about to make. A relative DIR
// counts from the folder given with --directory, which RunTool has already entered.
int RunInit(const Options& options, int outFd, int) {
  const std::string year = options.Year();
  const std::string folder = options.operands().empty() ? "." : options.operands()[0];
  std::error_code error;
  // Missing parent folders are made too, and a folder that exists already is no error. The
  // error_code form is used so that a failure can be thrown as a FileError naming the folder,
  // which RunTool reports with status 1.
  std::filesystem::create_directories(folder, error);
  if (error) throw FileError(error.value(), folder);
  // This change of folder nests inside the one in RunTool. It is undone when this function
  // returns, before the outer one, so each goes back to the folder it started from.
  const InFolder in(folder);
  Say(outFd, InitLedgerFolder(year));
  return kToolOk;
}

// Gathers the whole report in one string while the checks add up their faults, then writes it
// once. The exit status follows from the sum: 0 for no faults, otherwise 1, so a script can test
// it without reading the text.
int RunCheck(const Options& options, int outFd, int) {
  std::vector<std::string> years;
  if (options.Has("--year"))
    years.push_back(options.Year());
  else
    years = YearsInFolder();
  std::string report;
  int64_t faults = 0;
  // A folder without year files counts as one fault, so checking the wrong folder by mistake does
  // not end with status 0.
  if (years.empty()) {
    report += "no year files (YYYYPWL.DAT, YYYYCATS.DAT) in this folder\n";
    ++faults;
  }
  for (const std::string& year : years) faults += CheckYear(year, report);
  // The settings are checked once, after the years, and also when there was no year to check.
  faults += CheckSettings(report);
  // Gives "1 fault found" but "2 faults found".
  report += faults == 0 ? "no faults found\n" : std::to_string(faults) + (faults == 1 ? " fault" : " faults") + " found\n";
  Say(outFd, report);
  return faults == 0 ? kToolOk : kToolDataError;
}

// An entry as the dry run lists it: its record number, date, code, amount and note.
std::string EntryLine(const LedgerEntry& entry, int64_t place, const std::string& reason) {
  std::string number = std::to_string(place);
  // The number is set right in seven columns: 42 gets five spaces before it. A longer number is
  // written in full; the size test is needed because 7 minus a larger unsigned size would wrap
  // round to a huge count of spaces.
  std::string line = "  record " + std::string(number.size() < 7 ? 7 - number.size() : 0, ' ') + number + "  ";
  line += entry.date + "  " + Cp437ToUtf8(entry.code) + " " + Cp437ToUtf8(std::string(1, pw.currencyChar));
  line += FormatAmount(entry.amount) + "  ";
  if (reason.empty()) {
    AppendCp437AsUtf8(line, TrimmedField(entry.note));
  } else {  // the reasons stand in a column behind the notes
    AppendCp437AsUtf8(line, entry.note);
    line += "  " + reason;
  }
  return line + "\n";
}

// Options that only one format of statement reads.
void RefuseOptionsOfOtherFormats(const Options& options, const std::string& format, const std::vector<std::string>& names) {
  // Stops at the first name in the list that was given, so one option is named even when several
  // do not belong.
  for (const std::string& name : names)
    if (options.Has(name)) throw UsageError(name + " is for " + format + " statements");
}

// The statement's format and file; the options of other formats are refused.
void ReadStatementOptions(const Options& options, ImportSettings& settings) {
  static const std::vector<std::string> kCsvOnly = {
      "--date-column", "--amount-column", "--debit-column", "--credit-column", "--note-column", "--code-column",
      "--date-format", "--separator",     "--skip-rows",    "--skip-last",     "--decimal-point"};
  if (options.Has("--csv")) {
    settings.format = BankFormat::kCsv;
    settings.file = options.Get("--csv");
  } else {
    // Whatever is neither --csv nor --ofx is taken as QIF. The three options are declared kOneOf
    // in ToolCommands, and this chain builds on that.
    settings.format = options.Has("--ofx") ? BankFormat::kOfx : BankFormat::kQif;
    settings.file = options.Get(options.Has("--ofx") ? "--ofx" : "--qif");
    RefuseOptionsOfOtherFormats(options, "CSV", kCsvOnly);
  }
  // --date-order belongs to QIF alone, while --decimal-comma serves both CSV and QIF, so the two
  // need separate tests. With --csv the first test applies and the second does not; with --ofx
  // both do.
  if (settings.format != BankFormat::kQif) RefuseOptionsOfOtherFormats(options, "QIF", {"--date-order"});
  if (settings.format == BankFormat::kOfx) RefuseOptionsOfOtherFormats(options, "CSV and QIF", {"--decimal-comma"});
  settings.dateOrder = options.Get("--date-order", "mdy");
  if (settings.dateOrder != "mdy" && settings.dateOrder != "dmy" && settings.dateOrder != "ymd")
    throw UsageError("--date-order must be mdy, dmy or ymd, not \"" + settings.dateOrder + "\"");
  settings.decimalComma = options.Has("--decimal-comma");
}

// The character between a CSV file's columns: one, or the tab as "tab" or "\t".
char SeparatorOption(const Options& options) {
  const std::string separator = options.Get("--separator", ",");
  // Compares with the two characters backslash and t, as a shell passes them on when they are
  // quoted. A real tab character gets through as well, by the test for one character below.
  if (separator == "tab" || separator == "\\t") return '\t';
  // The size is counted in bytes, so a character that takes several bytes in UTF-8 is refused. The
  // double quote is refused although it is one byte.
  if (separator.size() != 1 || separator == "\"")
    throw UsageError("--separator must be one character (not the double quote) or tab, not \"" + separator + "\"");
  return separator[0];
}

// The CSV layout the command line gives; what it leaves out of the columns
// is found from the file's heading, and then also what else it leaves out.
void ReadCsvOptions(const Options& options, ImportSettings& settings) {
  CsvLayout& csv = settings.csv;
  const bool one = options.Has("--amount-column"), out = options.Has("--debit-column"),
             in = options.Has("--credit-column");
  // Three cases pass: --amount-column alone, --debit-column together with --credit-column, or none
  // of them. `out != in` catches a debit column without its credit column and the reverse.
  if ((one && (out || in)) || out != in)
    throw UsageError("--csv needs either --amount-column or both --debit-column and --credit-column");
  // Columns count from 1, which leaves 0 to mean "not given"; the tests for 0 below and in
  // ReadEntryOptions depend on that.
  csv.dateColumn = options.Number("--date-column", 1, 1000);
  csv.amountColumn = options.Number("--amount-column", 1, 1000);
  csv.debitColumn = options.Number("--debit-column", 1, 1000);
  csv.creditColumn = options.Number("--credit-column", 1, 1000);
  csv.noteColumn = options.Number("--note-column", 1, 1000);
  csv.codeColumn = options.Number("--code-column", 1, 1000);
  // The layout's own initial format is the fallback, so the default is kept in CsvLayout and not
  // repeated here.
  csv.dateFormat = options.Get("--date-format", csv.dateFormat);
  if (!ValidDateFormat(csv.dateFormat))
    throw UsageError("--date-format must hold YYYY (or YY), MM and DD once each, not \"" + csv.dateFormat + "\"");
  csv.separator = SeparatorOption(options);
  if (options.Has("--decimal-comma") && options.Has("--decimal-point"))
    throw UsageError("give --decimal-comma or --decimal-point, not both");
  csv.decimalComma = options.Has("--decimal-comma");
  csv.skipRows = options.Number("--skip-rows", 0, 1000000);
  csv.skipLast = options.Number("--skip-last", 0, 1000);
  // The heading is consulted as soon as the date, the amounts or the note lack a column. With
  // --date-column 1 and --amount-column 3 but no --note-column it is still read; adding
  // --note-column 2 turns the search off. A missing code column does not start a search.
  settings.findCsvLayout = csv.dateColumn == 0 || (!one && !out) || csv.noteColumn == 0;
  // Records which settings came from the command line, because the values alone cannot tell: a
  // separator of ',' may be the default or the user's choice. The order is separator, date format,
  // decimal style, rows to skip.
  settings.csvGiven = {options.Has("--separator"), options.Has("--date-format"),
                       options.Has("--decimal-comma") || options.Has("--decimal-point"), options.Has("--skip-rows")};
  // A comma cannot both part the columns and mark the decimals. The clash is refused when the
  // comma was asked for or no search will follow; with --decimal-comma alone and a heading to
  // read, the ',' here is a mere default that the search may still replace.
  if (csv.decimalComma && csv.separator == ',' && (options.Has("--separator") || !settings.findCsvLayout))
    throw UsageError("--decimal-comma needs a --separator other than the comma");
}

// How the rows get their categories, and what becomes of rows the year
// cannot take as they are.
void ReadEntryOptions(const Options& options, ImportSettings& settings) {
  settings.code = options.Get("--code");
  settings.rulesFile = options.Get("--rules");
  const bool codeColumn = settings.format == BankFormat::kCsv && settings.csv.codeColumn != 0;
  // An empty --code would otherwise pass the "was it given" tests below and leave the rows without
  // a category.
  if (options.Has("--code") && settings.code.empty()) throw UsageError("--code needs a code");
  if (codeColumn && (options.Has("--code") || options.Has("--rules")))
    throw UsageError("--code-column gives every row its code: give it without --code and --rules");
  if (!codeColumn && !options.Has("--code") && !options.Has("--rules"))
    throw UsageError("give --code, --rules or --code-column: the rows need categories");
  const std::string otherYears = options.Get("--other-years", "refuse");
  if (otherYears != "refuse" && otherYears != "skip")
    throw UsageError("--other-years must be refuse or skip, not \"" + otherYears + "\"");
  settings.skipOtherYears = otherYears == "skip";
  settings.allowDuplicates = options.Has("--allow-duplicates");
  settings.dryRun = options.Has("--dry-run");
  settings.learn = !options.Has("--no-learn");
}

// The refusals, and that nothing was added.
int SayRefusals(const ImportResult& result, int errFd) {
  std::string text;
  for (const std::string& why : result.refused) text += why + "\n";
  text += "nothing was added: " + std::to_string(result.refused.size()) + " of " + std::to_string(result.rows) +
          " rows refused\n";
  Say(errFd, text, "standard error");
  return kToolDataError;
}

// What was added (or, in a dry run, would be, entry by entry) and what was skipped.
std::string AddedText(const ImportSettings& settings, const ImportResult& result, const std::string& year) {
  const size_t added = result.count();
  const std::string counts = CodeCounts(result);
  const std::string count =
      std::to_string(added) + (added == 1 ? " entry" : " entries") + (counts.empty() ? "" : " (" + counts + ")");
  const std::string after = std::to_string(result.countBefore + static_cast<int64_t>(added));
  std::string skipped;
  if (result.duplicates > 0) skipped += "; skipped " + std::to_string(result.duplicates) + " already in " + year;
  if (result.otherYears > 0) skipped += "; skipped " + std::to_string(result.otherYears) + " dated outside " + year;
  if (!settings.dryRun) return pw.entryFileName + ": added " + count + ", " + after + " now" + skipped + "\n";
  std::string text =
      pw.entryFileName + ": would add " + count + ", " + after + " then" + skipped + " (dry run: nothing changed)\n";
  // The records lie end to end in one buffer, so entry i starts at i * kEntrySize. `places` and
  // the reasons use the same index and must stay in step with the records.
  for (size_t i = 0; i < added; ++i)
    text += EntryLine(DecodeEntry(result.records.data() + i * kEntrySize), result.places[i],
                      CodeReasonText(result, i));
  return text;
}

// Reads the options in a fixed order, format first, then the CSV layout, then the categories, as
// each step uses what the one before has set. All of this happens before OpenYear, so a wrong
// command line is reported without opening the ledger.
int RunImport(const Options& options, int outFd, int errFd) {
  ImportSettings settings;
  const std::string year = options.Year();
  ReadStatementOptions(options, settings);
  if (settings.format == BankFormat::kCsv) ReadCsvOptions(options, settings);
  ReadEntryOptions(options, settings);
  OpenYear(year);
  ApplyToolSettings();
  // Holds the kind of the step and the statement's file name. The object has to be made before
  // ImportStatement and live past it, so it must stay a named variable: a temporary would be
  // destroyed at the end of its own line.
  const StepName step({.kind = StepKind::kImport, .file = settings.file});
  const ImportResult result = ImportStatement(settings);
  // Said before the refusals are looked at, so the user sees which choices were made for the file
  // even when its rows are then refused.
  if (!result.said.empty()) Say(outFd, result.said + "\n");
  if (!result.refused.empty()) return SayRefusals(result, errFd);
  Say(outFd, AddedText(settings, result, year));
  return kToolOk;
}

// Declared once because it is used in three places: among the tool's own options, in each
// command's help and in the parsing of each command's line. The commands in the table therefore do
// not list it.
const OptionDeclaration kHelpOption{"--help", "", Need::kOptional, "show this help", 'h'};

// The general help: the commands and the tool's own options.
std::string ToolHelp() {
  std::string text = "Usage: " + kProgram + " [-C DIR] COMMAND [OPTIONS]\n\n" +
                     Wrap("", Words("Works on the year files of a Purseworth ledger in the current folder."), 0) +
                     "\nCommands:\n";
  // Two passes: the longest name must be known before any line can be laid out. With "history" as
  // the longest, 7 characters, each summary starts after 2 + 7 + 3 = 12 columns, and the same
  // width is passed to Wrap along with the name.
  size_t widest = 0;
  for (const ToolCommand& command : ToolCommands()) widest = std::max(widest, command.name.size());
  for (const ToolCommand& command : ToolCommands()) {
    std::string first = "  " + command.name;
    first.resize(2 + widest + 3, ' ');
    text += Wrap(first, Words(command.summary), first.size());
  }
  text += "\nOptions:\n" + OptionTable(ToolOptions()) + "\n";
  text += Wrap("", Words("'" + kProgram + " help COMMAND' or '" + kProgram +
                         " COMMAND --help' shows the options of a command. A FILE given as - is standard input or "
                         "standard output."), 0);
  return text + "Exit status: 0 done, 1 a fault in the data or a file, 2 a wrong command line.\n";
}

// A command's help: its usage line, what it does and its options.
std::string CommandHelp(const ToolCommand& command) {
  // --help is added to a copy, for the table alone; the usage line is made from command.options
  // and so does not show it.
  std::vector<OptionDeclaration> options = command.options;
  options.push_back(kHelpOption);
  return Wrap("Usage: " + kProgram + " " + command.name + " ", SynopsisOf(command.options, command.operand), 9) +
         "\n" + Wrap("", Words(command.about), 0) + "\n" + OptionTable(options);
}

// The name must match exactly, letter case included. The pointer leads into the static table of
// ToolCommands and so stays valid after the return; nullptr means there is no such command.
const ToolCommand* FindCommand(const std::string& name) {
  for (const ToolCommand& command : ToolCommands())
    if (command.name == name) return &command;
  return nullptr;
}

// Joins the names with ", " in the table's order, for the message about an unknown command.
std::string CommandNames() {
  std::string names;
  for (const ToolCommand& command : ToolCommands()) names += (names.empty() ? "" : ", ") + command.name;
  return names;
}

}  // namespace

// A new command needs a row here and a Run function; parsing, lookup and help pick it up from the
// row. The defaults named in the option texts are words for the reader: the values that count
// stand in the Run functions, so a change to one needs a change to the other.
const std::vector<ToolCommand>& ToolCommands() {
  using enum Need;
  // Built at the first call and then shared, so pointers and references into it hold for the rest
  // of the run. In an option's row an empty second field marks a switch without a value, which the
  // code reads with Has and not with Get.
  static const std::vector<ToolCommand> kCommands = {
      {"export",
       "write a year as an hledger, ledger or beancount journal, or as CSV",
       "Writes every entry of the year, oldest first, as a transaction between its category's account "
       "(expenses:XX for money out, income:XX for money in, XX the category code or, with --accounts names, its "
       "name, and the category's name as a comment) and one other account. The export reads back what it wrote: its "
       "count of entries and signed total must equal the entry file's, or it fails. A day past its month's end "
       "(02-31-26) is written as the month's last day, with a comment and a warning.",
       {{"--year", "YYYY", kOptional, "the year of the files YYYYPWL.DAT and YYYYCATS.DAT (this year)", 'y'},
        {"--format", "FORMAT", kRequired, "hledger, ledger, beancount or csv", 'f'},
        {"--output", "FILE", kOptional, "write FILE (replaced whole) instead of standard output", 'o'},
        {"--account", "NAME", kOptional, "the other account (assets:cash; Assets:Cash for beancount)"},
        {"--accounts", "KIND", kOptional,
         "the category accounts named by the categories' codes (codes: expenses:FO) or names (names: expenses:Food)"},
        {"--commodity", "NAME", kOptional,
         "the amounts' commodity (the currency character; for beancount USD for $, GBP for \xC2\xA3, JPY for "
         "\xC2\xA5, ESP for \xE2\x82\xA7)"}},
       RunExport},
      {"report",
       "write the cash-flow report of a span of months",
       "Writes the cash-flow report that the program writes into a file for the same choices: per category the "
       "money that went out and came in, with shares and bars, the totals, and for the full kind every entry.",
       {{"--year", "YYYY", kOptional, "the year (this year)", 'y'},
        {"--from", "M", kOptional, "the first month, 1 to 12 (1)"},
        {"--to", "M", kOptional, "the last month, 1 to 12 (12)"},
        {"--kind", "KIND", kRequired, "summary or full"},
        {"--categories", "AB,CD", kOptional, "these categories, in this order (all when not given)"},
        {"--note", "TEXT", kOptional, "the one-line note at the top of the report"},
        {"--output", "FILE", kOptional,
         "add the report at the end of FILE, as the program does, instead of writing it to standard output", 'o'},
        {"--encoding", "ENC", kOptional,
         "utf-8 (LF line ends, no form feed) or cp437 (F4's bytes); utf-8 to a terminal, else cp437"}},
       RunReportCommand},
      {"chart",
       "draw the year's cash flow as an SVG picture",
       "Draws an SVG 1.1 picture, in the program's colours, of the money that came in and went out in each month, "
       "the totals with the surplus or deficit, and the ten largest expense categories with their shares and amounts; "
       "its figures are those of the cash-flow report. A web browser shows it.",
       {{"--year", "YYYY", kOptional, "the year (this year)", 'y'},
        {"--from", "M", kOptional, "the first month, 1 to 12 (1)"},
        {"--to", "M", kOptional, "the last month, 1 to 12 (12)"},
        {"--output", "FILE", kOptional, "write FILE.svg (replaced whole) instead of standard output", 'o'}},
       RunChart},
      {"check",
       "look for faults in the year files and the settings",
       "Reads the year's entry and category files (without --year, those of every year in the folder) and "
       "PERSONAL.DAT, and lists for each file its record count and its faults: a length that is not a whole number "
       "of records, dates that are not dates of the file's year, entries out of date order, codes with no category, "
       "categories out of code order, and colours and the reminder mode out of range. Changes nothing; the exit "
       "status is 1 when it found a fault.",
       {{"--year", "YYYY", kOptional, "the year to check (every year in the folder)", 'y'}},
       RunCheck},
      {"init",
       "make a folder a new ledger folder",
       "Makes DIR (the current folder when none is given) a ledger folder: the year's category file with a starter "
       "set of everyday categories (every code that standard.mcr posts among them), the year's entry file empty, "
       "and the files the program ships (pwl.man, aboutpwl.txt, template.mcr, standard.mcr) that it does not have "
       "yet. A folder that has the year's category file already is refused.",
       {{"--year", "YYYY", kOptional, "the year of the files (this year)", 'y'}},
       RunInit,
       "DIR"},
      {"import",
       "add a bank's statement (CSV, OFX or QIF) as entries",
       "Adds every transaction of a bank's statement as an entry, each at its place in date order as the program "
       "places a new entry. An amount or a date is taken only as the statement writes it exactly. A CSV file with a "
       "heading needs no column options: its columns, separator, date format and decimal style are found from the "
       "heading's names and the rows, and one line says what was chosen; options given win. A transaction whose "
       "date, amount and note equal an entry of the year is skipped, so that a statement imported twice adds nothing "
       "the second time. A row that cannot be read, or whose date lies outside the year, is refused and named with "
       "the option that would read it; when any row is refused, nothing is added. A row that no rule gives a code "
       "takes the code of the entries of the year and the year before whose notes match its note clearly: the same "
       "words (numbers, dates and letter case aside), the same payee, or most of its words; only a row that matches "
       "none takes --code. The dry run shows each row's code and why. The entry file is rewritten once, "
       "crash-safely: after a failure it holds all the new entries or none.",
       {{"--year", "YYYY", kOptional, "the year (this year)", 'y'},
        {"--csv", "FILE", kOneOf, "a CSV file, or"},
        {"--ofx", "FILE", kOneOf, "an OFX statement (1.x or 2.x; date posted, amount, name and memo), or"},
        {"--qif", "FILE", kOneOf, "a QIF file (D date, T or U amount, P payee, M memo, ^ end)"},
        {"--date-column", "N", kOptional, "CSV: the column of the dates, counted from 1 (found from the heading)"},
        {"--amount-column", "N", kOptional, "CSV: the column of the amounts (a negative amount is money out), or"},
        {"--debit-column", "N", kOptional, "CSV: the column of money out and"},
        {"--credit-column", "N", kOptional, "CSV: the column of money in (an empty cell is 0)"},
        {"--note-column", "N", kOptional, "CSV: the column of the notes (cut to 40 characters)"},
        {"--code-column", "N", kOptional, "CSV: the column of the category codes"},
        {"--rules", "FILE", kOptional,
         "lines of a code and a POSIX extended regular expression matched against the note ignoring case: the first "
         "match gives the code"},
        {"--code", "XX", kOptional, "the category of the rows that neither a rule nor the year's entries give one"},
        {"--no-learn", "", kOptional,
         "give the rows that no rule gives a code --code, learning nothing from the entries"},
        {"--date-format", "FORMAT", kOptional,
         "CSV: YYYY (or YY), MM and DD as the rows write them, hh mm ss for a time, * at the end for anything after "
         "(YYYY-MM-DD; also MM/DD/YYYY, DD.MM.YY hh:mm, YYYY-MM-DD* ...)"},
        {"--date-order", "ORDER", kOptional, "QIF: the order of the dates' numbers, mdy, dmy or ymd (mdy)"},
        {"--separator", "C", kOptional, "CSV: the character between columns, or tab (,)"},
        {"--decimal-comma", "", kOptional, "amounts are written 1.234,56"},
        {"--decimal-point", "", kOptional, "CSV: amounts are written 1,234.56 (without column options, when the rows "
                                           "do not tell)"},
        {"--skip-rows", "N", kOptional, "CSV: rows at the top to leave out, such as a heading (0)"},
        {"--skip-last", "N", kOptional, "CSV: rows at the end to leave out, such as a closing balance (0)"},
        {"--other-years", "WHAT", kOptional, "rows dated outside the year: refuse (all rows or none) or skip (refuse)"},
        {"--allow-duplicates", "", kOptional, "add the rows that the year holds already too"},
        {"--dry-run", "", kOptional, "show what would be added and change nothing", 'n'}},
       RunImport},
      {"history",
       "list the steps of history, the changes that can be undone",
       "Lists the steps of history kept in purseworth.history, newest first, one a line: its number, when it was "
       "made, the year, what it was, and the year's entries and total before and after it. Every change of a data "
       "file, by the program or by this tool, is a step, and keeps the file it replaced as a hard link (a copy where "
       "the file system has no hard links). Kept are the last 100 steps and every step of the last 30 days, the older "
       "ones within 10 times the size of the data files; the newest step is always kept.",
       {{"--year", "YYYY", kOptional, "only the steps of this year (every step)", 'y'},
        {"--keep", "STEPS,DAYS,TIMES", kOptional,
         "from now on keep the last STEPS steps and every step of the last DAYS days, the older ones within TIMES "
         "times the data files' size (100,30,10; 0,0,0 keeps none)"}},
       RunHistory},
      {"undo",
       "put the files back as they were before a step",
       "Puts the files of a step back as they were before it, and so undoes it and every later step of the same "
       "year (or of the settings file); without STEP the newest step. The undo is a step itself: undone, it brings "
       "the files back as they were after. A step no longer kept, of another year than --year, or whose kept files "
       "are gone or were changed, is refused and nothing is changed.",
       {{"--year", "YYYY", kOptional, "the newest step of this year; a STEP of another year is refused", 'y'}},
       RunUndo,
       "STEP"},
  };
  return kCommands;
}

// Kept apart from the commands' options because these are read from the words before the command,
// and they are acted on in RunTool itself.
const std::vector<OptionDeclaration>& ToolOptions() {
  static const std::vector<OptionDeclaration> kOptions = {
      {"--directory", "DIR", Need::kOptional, "work in DIR, as if started there", 'C'},
      kHelpOption,
      {"--version", "", Need::kOptional, "show the version"}};
  return kOptions;
}

int RunTool(const std::vector<std::string>& args, int outFd, int errFd) {
  // Says the message and gives back the status, so that callers can write `return fail(...)`. The
  // status comes back even when the message cannot be written.
  auto fail = [&](std::string_view message, int status) {
    try {
      Say(errFd, kProgram + ": " + std::string(message) + "\n", "standard error");
    } catch (...) {
      // no memory left for the words, or no standard error: the status says it
    }
    return status;
  };
  auto unknown = [&](const std::string& name) {
    return fail("unknown command \"" + name + "\" (" + CommandNames() + "; --help tells more)", kToolUsageError);
  };
  // Stands outside the try block so that the handlers can see it: while it is null, the error
  // arose before a command was known, and the message points to the general help.
  const ToolCommand* command = nullptr;
  try {
    // What follows the leading options ends up in the operands: the command's name first, then
    // that command's own words, which are parsed further down.
    const Options global = ParseLeadingOptions(args, ToolOptions());
    const std::vector<std::string>& words = global.operands();
    // --version is looked at before --help, so with both given the version is shown.
    if (global.Has("--version")) {
      Say(outFd, kProgram + " " PW_VERSION "\n");
      return kToolOk;
    }
    if (global.Has("--help") || (words.size() == 1 && words[0] == "help")) {
      Say(outFd, ToolHelp());
      return kToolOk;
    }
    // A call without any command is a usage error, so the help goes to the error descriptor and
    // the status is 2, unlike the same text asked for with --help.
    if (words.empty()) {
      Say(errFd, ToolHelp(), "standard error");
      return kToolUsageError;
    }
    // words[1] exists here, because "help" on its own was answered above. The name is looked up
    // before the words are counted, so an unknown name is reported first even when more words
    // follow it.
    if (words[0] == "help") {
      const ToolCommand* named = FindCommand(words[1]);
      if (named == nullptr) return unknown(words[1]);
      if (words.size() > 2) return fail("help: name one command", kToolUsageError);
      Say(outFd, CommandHelp(*named));
      return kToolOk;
    }
    command = FindCommand(words[0]);
    if (command == nullptr) return unknown(words[0]);
    std::vector<OptionDeclaration> declarations = command->options;
    declarations.push_back(kHelpOption);
    // The command's own name is left out; the remaining words are checked against its options,
    // --help and the one operand it may take.
    const Options options = ParseOptions(std::vector<std::string>(words.begin() + 1, words.end()), declarations,
                                         command->operand);
    if (options.Has("--help")) {
      Say(outFd, CommandHelp(*command));
      return kToolOk;
    }
    // Entered only after the help has been dealt with, so help works even when DIR does not exist.
    // From here on, relative file names given to the command count from DIR.
    const InFolder folder(global.Get("--directory"));
    // Needs the ledger's folder as the current one, hence after InFolder, and comes before the
    // command so that the command does not start from a half-made change.
    CompleteUnfinishedChange();  // what a program cut off at a change of two files left to do
    return command->run(options, outFd, errFd);
  } catch (const UsageError& e) {
    // Without a command the hint is the general --help; with one, its name goes before the message
    // and the hint names that command's help.
    if (command == nullptr) return fail(std::string(e.what()) + " (--help tells more)", kToolUsageError);
    return fail(command->name + ": " + e.what() + "\n'" + kProgram + " " + command->name + " --help' shows the options",
                kToolUsageError);
  } catch (const DataError& e) {
    return fail(e.what(), kToolDataError);
  } catch (const UndoRefused& e) {
    // Uses `command` without a test for null, so UndoRefused must come only from code that runs
    // after the command has been found.
    return fail(command->name + ": " + e.what(), kToolDataError);
  } catch (const FileError& e) {
    return fail(e.what(), kToolDataError);
  } catch (...) {
    // out of memory, or anything else that stopped the command: said as the program says it
    return fail(CurrentErrorText(), kToolDataError);
  }
}
