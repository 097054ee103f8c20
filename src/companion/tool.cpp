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
#include "store/report_files.h"

namespace {

const char* const kUsage =
    "Usage: purseworth-tool COMMAND [OPTIONS]\n"
    "\n"
    "Works on the year files of a Purseworth ledger in the current folder.\n"
    "\n"
    "Commands:\n"
    "  export   write a year as an hledger, ledger or beancount journal, or as CSV\n"
    "  report   write the cash-flow report of a span of months\n"
    "  check    look for faults in the year files and the settings\n"
    "  import   add the rows of a bank's CSV file as entries\n"
    "\n"
    "'purseworth-tool COMMAND --help' shows the options of a command.\n"
    "Exit status: 0 done, 1 a fault in the data or a file, 2 a wrong command line.\n";

const char* const kExportHelp =
    "Usage: purseworth-tool export --year YYYY --format FORMAT [OPTIONS]\n"
    "\n"
    "Writes every entry of the year, oldest first, as a transaction between its\n"
    "category's account (expenses:XX for money out, income:XX for money in, XX\n"
    "the category code, with the category's name as a comment) and one other\n"
    "account. The export reads back what it wrote: its count of entries and\n"
    "signed total must equal the entry file's, or it fails.\n"
    "\n"
    "  --year YYYY        the year of the files YYYYPWL.DAT and YYYYCATS.DAT\n"
    "  --format FORMAT    hledger, ledger, beancount or csv\n"
    "  --output FILE      write FILE (replaced whole) instead of standard output\n"
    "  --account NAME     the other account (assets:cash; Assets:Cash for beancount)\n"
    "  --commodity NAME   the amounts' commodity (the currency character; for\n"
    "                     beancount USD for $, GBP for \xC2\xA3, JPY for \xC2\xA5, ESP for \xE2\x82\xA7)\n"
    "  --help             show this help\n";

const char* const kReportHelp =
    "Usage: purseworth-tool report --year YYYY --from M --to M --kind KIND [OPTIONS]\n"
    "\n"
    "Writes the cash-flow report that the program writes into a file for the\n"
    "same choices: per category the money that went out and came in, with\n"
    "shares and bars, the totals, and for the full kind every entry.\n"
    "\n"
    "  --year YYYY          the year\n"
    "  --from M, --to M     the first and the last month, 1 to 12\n"
    "  --kind KIND          summary or full\n"
    "  --categories AB,CD   these categories, in this order (all when not given)\n"
    "  --note TEXT          the one-line note at the top of the report\n"
    "  --output FILE        add the report at the end of FILE, as the program\n"
    "                       does, instead of writing it to standard output\n"
    "  --help               show this help\n";

const char* const kCheckHelp =
    "Usage: purseworth-tool check [--year YYYY]\n"
    "\n"
    "Reads the year's entry and category files (without --year, those of every\n"
    "year in the folder) and PERSONAL.DAT, and lists for each file its record\n"
    "count and its faults: a length that is not a whole number of records,\n"
    "dates that are not dates of the file's year, entries out of date order,\n"
    "codes with no category, categories out of code order, and colours and the\n"
    "reminder mode out of range. Changes nothing.\n"
    "\n"
    "  --year YYYY   the year to check\n"
    "  --help        show this help\n"
    "\n"
    "Exit status 1 when it found a fault.\n";

const char* const kImportHelp =
    "Usage: purseworth-tool import --year YYYY --csv FILE --date-column N\n"
    "         --amount-column N --note-column N (--code-column N | --code XX)\n"
    "         [OPTIONS]\n"
    "\n"
    "Adds every row of a bank's CSV file as an entry, each at its place in date\n"
    "order as the program places a new entry. A row whose date lies outside the\n"
    "year, or whose date, amount or code cannot be read, is refused and named;\n"
    "when any row is refused, nothing is added. The entry file is rewritten once,\n"
    "crash-safely: after a failure it holds all the new entries or none.\n"
    "\n"
    "  --year YYYY            the year\n"
    "  --csv FILE             the CSV file\n"
    "  --date-column N        the columns, counted from 1\n"
    "  --amount-column N      (a negative amount is money out)\n"
    "  --note-column N        (the note is cut to 40 characters)\n"
    "  --code-column N        the column of category codes, or\n"
    "  --code XX              one category code for every row\n"
    "  --date-format FORMAT   YYYY (or YY), MM and DD as the rows write them\n"
    "                         (YYYY-MM-DD; also MM/DD/YYYY, DD.MM.YY ...)\n"
    "  --separator C          the character between columns (,)\n"
    "  --decimal-comma        amounts are written 1.234,56\n"
    "  --skip-rows N          rows at the top to leave out, such as a heading (0)\n"
    "  --dry-run              show what would be added and change nothing\n"
    "  --help                 show this help\n";

struct Command {
  const char* name;
  const char* help;
  std::vector<OptionSpec> options;
  int (*run)(const Options& options, int outFd, int errFd);
};

void Say(int fd, const std::string& text, const char* name = "standard output") {
  WriteAll(fd, text.data(), text.size(), name);
}

int RunExport(const Options& options, int outFd, int) {
  ExportSettings settings;
  if (!ParseExportFormat(options.Required("--format"), settings.format))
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
  if (!options.Has("--from") || !options.Has("--to")) throw UsageError("--from and --to are required");
  if (command.lastMonth < command.firstMonth) throw UsageError("--to must not be before --from");
  const std::string kind = options.Required("--kind");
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
  settings.csvFile = options.Required("--csv");
  for (const char* column : {"--date-column", "--amount-column", "--note-column"})
    if (!options.Has(column)) throw UsageError(std::string(column) + " is required");
  settings.dateColumn = options.Number("--date-column", 1, 1000);
  settings.amountColumn = options.Number("--amount-column", 1, 1000);
  settings.noteColumn = options.Number("--note-column", 1, 1000);
  if (options.Has("--code-column") == options.Has("--code")) throw UsageError("give either --code-column or --code");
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

const std::vector<Command>& Commands() {
  static const std::vector<Command> kCommands = {
      {"export", kExportHelp,
       {{"--year", true}, {"--format", true}, {"--output", true}, {"--account", true}, {"--commodity", true}},
       RunExport},
      {"report", kReportHelp,
       {{"--year", true},
        {"--from", true},
        {"--to", true},
        {"--kind", true},
        {"--categories", true},
        {"--note", true},
        {"--output", true}},
       RunReportCommand},
      {"check", kCheckHelp, {{"--year", true}}, RunCheck},
      {"import", kImportHelp,
       {{"--year", true},
        {"--csv", true},
        {"--date-column", true},
        {"--amount-column", true},
        {"--note-column", true},
        {"--code-column", true},
        {"--code", true},
        {"--date-format", true},
        {"--separator", true},
        {"--decimal-comma", false},
        {"--skip-rows", true},
        {"--dry-run", false}},
       RunImport},
  };
  return kCommands;
}

}  // namespace

int RunTool(const std::vector<std::string>& args, int outFd, int errFd) {
  auto fail = [&](const std::string& message, int status) {
    Say(errFd, "purseworth-tool: " + message + "\n", "standard error");
    return status;
  };
  if (args.empty()) {
    Say(errFd, kUsage, "standard error");
    return kToolUsageError;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Say(outFd, kUsage);
    return kToolOk;
  }
  const auto& commands = Commands();
  auto command = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return args[0] == c.name; });
  if (command == commands.end())
    return fail("unknown command \"" + args[0] + "\" (export, report, check, import; --help tells more)",
                kToolUsageError);
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
    Say(outFd, command->help);
    return kToolOk;
  }
  const std::string name = command->name;
  try {
    return command->run(ParseOptions(rest, command->options), outFd, errFd);
  } catch (const UsageError& e) {
    return fail(name + ": " + e.what() + "\n'purseworth-tool " + name + " --help' shows the options", kToolUsageError);
  } catch (const DataError& e) {
    return fail(e.what(), kToolDataError);
  } catch (const FileError& e) {
    return fail(e.what(), kToolDataError);
  }
}
