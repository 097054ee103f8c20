#include "companion/tool.h"

#include <algorithm>
#include <set>

#include "companion/arguments.h"
#include "companion/check.h"
#include "companion/export.h"
#include "companion/import.h"
#include "companion/report_command.h"
#include "companion/text.h"
#include "companion/year.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/intent.h"
#include "store/report_files.h"
#include "version.h"

namespace {

void Say(int fd, const std::string& text, const char* name = "standard output") {
  WriteAll(fd, text.data(), text.size(), name);
}

int RunExport(const Options& options, int outFd, int) {
  ExportSettings settings;
  if (!ParseExportFormat(options.Get("--format"), settings.format))
    throw UsageError("--format must be hledger, ledger, beancount or csv, not \"" + options.Get("--format") + "\"");
  const std::string year = options.Year();
  settings.account = options.Get("--account", DefaultAccount(settings.format));
  if (!ValidAccount(settings.format, settings.account))
    throw UsageError("--account \"" + settings.account + "\" is not an account name the format can hold");
  if (options.Has("--commodity") && !ValidCommodity(settings.format, options.Get("--commodity")))
    throw UsageError("--commodity \"" + options.Get("--commodity") + "\" is not a commodity the format can hold");
  OpenYear(year);
  ApplyToolSettings();
  settings.commodity = options.Get("--commodity", DefaultCommodity(settings.format, pw.currencyChar));
  const bool needed = settings.format == ExportFormat::kBeancount;
  if ((needed && settings.commodity.empty()) ||
      (!settings.commodity.empty() && !ValidCommodity(settings.format, settings.commodity)))
    throw UsageError("the currency character \"" + Cp437ToUtf8(std::string(1, pw.currencyChar)) +
                     "\" is no commodity the format can hold: give --commodity");
  if (!options.Has("--output")) {
    ExportYear(settings, [&](std::string_view text) { WriteAll(outFd, text.data(), text.size(), "standard output"); });
    return kToolOk;
  }
  const std::string output = options.Get("--output");
  RefuseDataFile(output);
  ReplaceFile(output, ScratchNameFor(output),
              [&](FileWriter& w) { ExportYear(settings, [&](std::string_view text) { w.Write(text.data(), text.size()); }); });
  return kToolOk;
}

int RunReportCommand(const Options& options, int outFd, int) {
  ReportCommand command;
  const std::string year = options.Year();
  command.firstMonth = options.Number("--from", 1, 12);
  command.lastMonth = options.Number("--to", 1, 12);
  if (command.lastMonth < command.firstMonth) throw UsageError("--to must not be before --from");
  const std::string kind = options.Get("--kind");
  if (kind != "summary" && kind != "full") throw UsageError("--kind must be summary or full, not \"" + kind + "\"");
  command.full = kind == "full";
  if (options.Has("--categories")) {
    std::string list = options.Get("--categories");
    std::set<std::string> seen;
    for (size_t from = 0; from <= list.size();) {
      size_t comma = std::min(list.find(',', from), list.size());
      std::string code = list.substr(from, comma - from);
      if (!seen.insert(UpperCase(code)).second)
        throw UsageError("--categories names " + code + " twice: its entries would count twice");
      command.codes.push_back(code);
      from = comma + 1;
    }
  }
  command.note = options.Get("--note");
  command.output = options.Get("--output");
  OpenYear(year);
  ApplyToolSettings();
  RunReport(command, outFd);
  return kToolOk;
}

int RunCheck(const Options& options, int outFd, int) {
  std::vector<std::string> years;
  if (options.Has("--year"))
    years.push_back(options.Year());
  else
    years = YearsInFolder();
  std::string report;
  int64_t faults = 0;
  if (years.empty()) {
    report += "no year files (YYYYPWL.DAT, YYYYCATS.DAT) in this folder\n";
    ++faults;
  }
  for (const std::string& year : years) faults += CheckYear(year, report);
  faults += CheckSettings(report);
  report += faults == 0 ? "no faults found\n" : std::to_string(faults) + (faults == 1 ? " fault" : " faults") + " found\n";
  Say(outFd, report);
  return faults == 0 ? kToolOk : kToolDataError;
}

// An entry as the dry run lists it: its record number, date, code, amount and note.
std::string EntryLine(const LedgerEntry& entry, int64_t place) {
  std::string number = std::to_string(place);
  std::string line = "  record " + std::string(number.size() < 7 ? 7 - number.size() : 0, ' ') + number + "  ";
  line += entry.date + "  " + Cp437ToUtf8(entry.code) + " " + Cp437ToUtf8(std::string(1, pw.currencyChar));
  line += FormatAmount(entry.amount) + "  ";
  AppendCp437AsUtf8(line, TrimmedField(entry.note));
  return line + "\n";
}

int RunImport(const Options& options, int outFd, int errFd) {
  ImportSettings settings;
  const std::string year = options.Year();
  settings.csvFile = options.Get("--csv");
  settings.dateColumn = options.Number("--date-column", 1, 1000);
  settings.amountColumn = options.Number("--amount-column", 1, 1000);
  settings.noteColumn = options.Number("--note-column", 1, 1000);
  settings.codeColumn = options.Number("--code-column", 1, 1000);
  settings.code = options.Get("--code");
  settings.dateFormat = options.Get("--date-format", settings.dateFormat);
  if (!ValidDateFormat(settings.dateFormat))
    throw UsageError("--date-format must hold YYYY (or YY), MM and DD once each, not \"" + settings.dateFormat + "\"");
  const std::string separator = options.Get("--separator", ",");
  if (separator.size() != 1 || separator == "\"") throw UsageError("--separator must be one character other than \"");
  settings.separator = separator[0];
  settings.decimalComma = options.Has("--decimal-comma");
  if (settings.decimalComma && settings.separator == ',')
    throw UsageError("--decimal-comma needs a --separator other than the comma");
  settings.skipRows = options.Number("--skip-rows", 0, 1000000);
  settings.dryRun = options.Has("--dry-run");
  OpenYear(year);
  ApplyToolSettings();
  ImportResult result = ImportCsv(settings);
  if (!result.refused.empty()) {
    std::string text;
    for (const std::string& why : result.refused) text += why + "\n";
    text += "nothing was added: " + std::to_string(result.refused.size()) + " of " +
            std::to_string(result.refused.size() + result.entries.size()) + " rows refused\n";
    Say(errFd, text, "standard error");
    return kToolDataError;
  }
  const size_t added = result.entries.size();
  const std::string count = std::to_string(added) + (added == 1 ? " entry" : " entries");
  const std::string after = std::to_string(result.countBefore + static_cast<int64_t>(added));
  std::string text;
  if (settings.dryRun) {
    text = pw.entryFileName + ": would add " + count + ", " + after + " then (dry run: nothing changed)\n";
    for (size_t i = 0; i < result.entries.size(); ++i) text += EntryLine(result.entries[i], result.places[i]);
  } else {
    text = pw.entryFileName + ": added " + count + ", " + after + " now\n";
  }
  Say(outFd, text);
  return kToolOk;
}

const OptionSpec kHelpOption{"--help", "", Need::kOptional, "show this help"};

const std::string kProgram = "purseworth-tool";

// The general help: the commands and the tool's own options.
std::string ToolHelp() {
  std::string text = "Usage: " + kProgram + " COMMAND [OPTIONS]\n\n" +
                     Wrap("", Words("Works on the year files of a Purseworth ledger in the current folder."), 0) +
                     "\nCommands:\n";
  size_t widest = 0;
  for (const ToolCommand& command : ToolCommands()) widest = std::max(widest, command.name.size());
  for (const ToolCommand& command : ToolCommands()) {
    std::string first = "  " + command.name;
    first.resize(2 + widest + 3, ' ');
    text += Wrap(first, Words(command.summary), first.size());
  }
  text += "\nOptions:\n" + OptionTable(ToolOptions()) + "\n";
  text += Wrap("", Words("'" + kProgram + " help COMMAND' or '" + kProgram +
                         " COMMAND --help' shows the options of a command."), 0);
  return text + "Exit status: 0 done, 1 a fault in the data or a file, 2 a wrong command line.\n";
}

// A command's help: its usage line, what it does and its options.
std::string CommandHelp(const ToolCommand& command) {
  std::vector<OptionSpec> options = command.options;
  options.push_back(kHelpOption);
  return Wrap("Usage: " + kProgram + " " + command.name + " ", SynopsisOf(command.options), 9) + "\n" +
         Wrap("", Words(command.about), 0) + "\n" + OptionTable(options);
}

const ToolCommand* FindCommand(const std::string& name) {
  for (const ToolCommand& command : ToolCommands())
    if (command.name == name) return &command;
  return nullptr;
}

std::string CommandNames() {
  std::string names;
  for (const ToolCommand& command : ToolCommands()) names += (names.empty() ? "" : ", ") + command.name;
  return names;
}

}  // namespace

const std::vector<ToolCommand>& ToolCommands() {
  using enum Need;
  static const std::vector<ToolCommand> kCommands = {
      {"export",
       "write a year as an hledger, ledger or beancount journal, or as CSV",
       "Writes every entry of the year, oldest first, as a transaction between its category's account "
       "(expenses:XX for money out, income:XX for money in, XX the category code, with the category's name as a "
       "comment) and one other account. The export reads back what it wrote: its count of entries and signed total "
       "must equal the entry file's, or it fails.",
       {{"--year", "YYYY", kRequired, "the year of the files YYYYPWL.DAT and YYYYCATS.DAT"},
        {"--format", "FORMAT", kRequired, "hledger, ledger, beancount or csv"},
        {"--output", "FILE", kOptional, "write FILE (replaced whole) instead of standard output"},
        {"--account", "NAME", kOptional, "the other account (assets:cash; Assets:Cash for beancount)"},
        {"--commodity", "NAME", kOptional,
         "the amounts' commodity (the currency character; for beancount USD for $, GBP for \xC2\xA3, JPY for "
         "\xC2\xA5, ESP for \xE2\x82\xA7)"}},
       RunExport},
      {"report",
       "write the cash-flow report of a span of months",
       "Writes the cash-flow report that the program writes into a file for the same choices: per category the "
       "money that went out and came in, with shares and bars, the totals, and for the full kind every entry.",
       {{"--year", "YYYY", kRequired, "the year"},
        {"--from", "M", kRequired, "the first month, 1 to 12"},
        {"--to", "M", kRequired, "the last month, 1 to 12"},
        {"--kind", "KIND", kRequired, "summary or full"},
        {"--categories", "AB,CD", kOptional, "these categories, in this order (all when not given)"},
        {"--note", "TEXT", kOptional, "the one-line note at the top of the report"},
        {"--output", "FILE", kOptional,
         "add the report at the end of FILE, as the program does, instead of writing it to standard output"}},
       RunReportCommand},
      {"check",
       "look for faults in the year files and the settings",
       "Reads the year's entry and category files (without --year, those of every year in the folder) and "
       "PERSONAL.DAT, and lists for each file its record count and its faults: a length that is not a whole number "
       "of records, dates that are not dates of the file's year, entries out of date order, codes with no category, "
       "categories out of code order, and colours and the reminder mode out of range. Changes nothing; the exit "
       "status is 1 when it found a fault.",
       {{"--year", "YYYY", kOptional, "the year to check"}},
       RunCheck},
      {"import",
       "add the rows of a bank's CSV file as entries",
       "Adds every row of a bank's CSV file as an entry, each at its place in date order as the program places a "
       "new entry. A row whose date lies outside the year, or whose date, amount or code cannot be read, is refused "
       "and named; when any row is refused, nothing is added. The entry file is rewritten once, crash-safely: after "
       "a failure it holds all the new entries or none.",
       {{"--year", "YYYY", kRequired, "the year"},
        {"--csv", "FILE", kRequired, "the CSV file"},
        {"--date-column", "N", kRequired, "the column of the dates, counted from 1"},
        {"--amount-column", "N", kRequired, "the column of the amounts (a negative amount is money out)"},
        {"--note-column", "N", kRequired, "the column of the notes (cut to 40 characters)"},
        {"--code-column", "N", kOneOf, "the column of the category codes, or"},
        {"--code", "XX", kOneOf, "one category code for every row"},
        {"--date-format", "FORMAT", kOptional,
         "YYYY (or YY), MM and DD as the rows write them (YYYY-MM-DD; also MM/DD/YYYY, DD.MM.YY ...)"},
        {"--separator", "C", kOptional, "the character between columns (,)"},
        {"--decimal-comma", "", kOptional, "amounts are written 1.234,56"},
        {"--skip-rows", "N", kOptional, "rows at the top to leave out, such as a heading (0)"},
        {"--dry-run", "", kOptional, "show what would be added and change nothing"}},
       RunImport},
  };
  return kCommands;
}

const std::vector<OptionSpec>& ToolOptions() {
  static const std::vector<OptionSpec> kOptions = {
      kHelpOption, {"--version", "", Need::kOptional, "show the version"}};
  return kOptions;
}

int RunTool(const std::vector<std::string>& args, int outFd, int errFd) {
  auto fail = [&](const std::string& message, int status) {
    Say(errFd, kProgram + ": " + message + "\n", "standard error");
    return status;
  };
  auto unknown = [&](const std::string& name) {
    return fail("unknown command \"" + name + "\" (" + CommandNames() + "; --help tells more)", kToolUsageError);
  };
  if (args.empty()) {
    Say(errFd, ToolHelp(), "standard error");
    return kToolUsageError;
  }
  if (args[0] == "--version") {
    Say(outFd, kProgram + " " PW_VERSION "\n");
    return kToolOk;
  }
  if (args[0] == kHelpOption.name || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
    Say(outFd, ToolHelp());
    return kToolOk;
  }
  if (args[0] == "help") {
    const ToolCommand* command = FindCommand(args[1]);
    if (command == nullptr) return unknown(args[1]);
    if (args.size() > 2) return fail("help: name one command", kToolUsageError);
    Say(outFd, CommandHelp(*command));
    return kToolOk;
  }
  const ToolCommand* command = FindCommand(args[0]);
  if (command == nullptr) return unknown(args[0]);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (std::find(rest.begin(), rest.end(), kHelpOption.name) != rest.end()) {
    Say(outFd, CommandHelp(*command));
    return kToolOk;
  }
  try {
    const Options options = ParseOptions(rest, command->options);
    CompleteUnfinishedChange();  // what a program cut off at a change of two files left to do
    return command->run(options, outFd, errFd);
  } catch (const UsageError& e) {
    return fail(command->name + ": " + e.what() + "\n'" + kProgram + " " + command->name + " --help' shows the options",
                kToolUsageError);
  } catch (const DataError& e) {
    return fail(e.what(), kToolDataError);
  } catch (const FileError& e) {
    return fail(e.what(), kToolDataError);
  }
}
