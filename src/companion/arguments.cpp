/*
 * Turns one list of option declarations into both a parser and its help text. Parse translates the
 * declarations into getopt_long's tables, runs it over a copy of the arguments and fills an
 * Options object, throwing UsageError at the first fault; ParseOptions and ParseLeadingOptions
 * only choose its limits. Callers then read values through Options, whose getters first check that
 * the name was declared. SynopsisOf and OptionTable walk the same declarations for display, the
 * table being broken into lines by Words and Wrap.
 */
#include "companion/arguments.h"

#include <getopt.h>

#include <algorithm>

#include "companion/text.h"
#include "platform/console.h"

namespace {

constexpr size_t kWidth = 79;
// getopt_long's code for the long option at index i, beyond every short letter.
constexpr int kLongBase = 256;

// "--code-column or --code", the options of which one is to be given.
std::string OneOfNames(const std::vector<OptionDeclaration>& declarations) {
  std::string names;
  for (const OptionDeclaration& option : declarations)
    if (option.need == Need::kOneOf) names += (names.empty() ? "" : " or ") + option.name;
  return names;
}

// The option getopt_long returned `code` for, or nullptr.
const OptionDeclaration* DeclarationOfCode(const std::vector<OptionDeclaration>& declarations, int code) {
  // Long options are coded by their position: 258 stands for declarations[2].
  if (code >= kLongBase && code - kLongBase < static_cast<int>(declarations.size()))
    return &declarations[static_cast<size_t>(code - kLongBase)];
  // Options without a letter have shortName 0, and optopt is 0 after an unknown long name; without
  // the test for 0 such a name would be taken for the first of them.
  for (const OptionDeclaration& option : declarations)
    if (code != 0 && option.shortName == code) return &option;
  return nullptr;
}

// Why getopt_long refused `given`, an argument that begins with "-".
std::string Refusal(const std::vector<OptionDeclaration>& declarations, std::string given) {
  if (given.rfind("--", 0) != 0) return "unknown option " + given;
  // Cuts off "=value"; without a "=" find gives npos and the minimum keeps the whole text.
  given.resize(std::min(given.find('='), given.size()));
  std::string matches;
  for (const OptionDeclaration& option : declarations)
    if (option.name.rfind(given, 0) == 0) matches += (matches.empty() ? "" : ", ") + option.name;
  // A comma means at least two names begin with `given`: with --code and --code-column declared,
  // "--cod" is ambiguous and both are listed.
  if (matches.find(',') != std::string::npos) return "ambiguous option " + given + " (" + matches + ")";
  return "unknown option " + given;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations,
                     const std::string& operand) {
  return Parse(args, declarations, operand.empty() ? 0 : 1, false);
}

Options ParseLeadingOptions(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations) {
  // With the number of arguments as the limit, the check for too many operands cannot fail.
  return Parse(args, declarations, args.size(), true);
}

Options Parse(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations, size_t most,
              bool leading) {
  Options options;
  std::vector<option> table;
  // "+": the options end at the first operand; ":": a missing value is told apart from an unknown option
  std::string letters = leading ? "+:" : ":";
  for (size_t i = 0; i < declarations.size(); ++i) {
    const OptionDeclaration& option = declarations[i];
    options.declared_.push_back(option.name);
    // The name is passed without its two dashes, as getopt_long expects. The table only points
    // into `declarations`, which must stay unchanged until parsing ends.
    table.push_back({option.name.c_str() + 2, option.TakesValue() ? required_argument : no_argument, nullptr,
                     kLongBase + static_cast<int>(i)});
    if (option.shortName) {
      letters += option.shortName;
      // A colon behind a letter tells getopt_long that it takes a value: -y with one adds "y:".
      if (option.TakesValue()) letters += ':';
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});
  // getopt_long permutes what it is handed: a copy, behind a program name
  std::vector<std::string> words = args;
  words.insert(words.begin(), "purseworth-tool");
  std::vector<char*> argv;
  // These pointers lead into `words`, so it must not grow or change from here on.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  optind = 0;  // a fresh start, as every run reads a new command line
  opterr = 0;
  while (true) {
    const int code = getopt_long(argc, argv.data(), letters.c_str(), table.data(), nullptr);
    if (code == -1) break;
    // After a long option optind already stands behind it. Within a cluster such as "-abc" it may
    // not have moved yet, which is why an unknown letter is named from optopt below and not from
    // `given`.
    const std::string given = argv[static_cast<size_t>(optind - 1)];
    // On ':' and '?' the code only says what went wrong; the option concerned is in optopt.
    const OptionDeclaration* option = DeclarationOfCode(declarations, code == ':' || code == '?' ? optopt : code);
    if (code == ':') throw UsageError(option->name + " needs a value");
    if (code == '?') {
      if (option != nullptr && given.find('=') != std::string::npos) throw UsageError(option->name + " takes no value");
      const bool unknownLetter = option == nullptr && optopt != 0;
      throw UsageError(Refusal(declarations, unknownLetter ? std::string("-") + static_cast<char>(optopt) : given));
    }
    // Values are kept under the long name, so -y and --year together count as given twice.
    if (options.values_.count(option->name) != 0) throw UsageError(option->name + " is given twice");
    // A flag is stored with an empty value; its presence in the map is what Has reports.
    options.values_[option->name] = option->TakesValue() ? optarg : "";
  }
  // By now getopt_long has moved the operands behind the options, or, when `leading`, has stopped
  // at the first one.
  for (int i = optind; i < argc; ++i) options.operands_.push_back(argv[static_cast<size_t>(i)]);
  if (options.operands_.size() > most) throw UsageError("unexpected argument " + options.operands_[most]);
  auto help = std::find_if(declarations.begin(), declarations.end(),
                           [](const OptionDeclaration& d) { return d.name == "--help"; });
  // The search comes first because Has throws std::logic_error for a list that does not declare
  // --help.
  if (leading || (help != declarations.end() && options.Has("--help"))) return options;
  int oneOf = 0, oneOfGiven = 0;
  for (const OptionDeclaration& option : declarations) {
    if (option.need == Need::kRequired && !options.Has(option.name)) throw UsageError(option.name + " is required");
    if (option.need == Need::kOneOf) {
      ++oneOf;
      oneOfGiven += options.Has(option.name);
    }
  }
  // None given and two given both end here, with the same message.
  if (oneOf > 0 && oneOfGiven != 1) throw UsageError("give either " + OneOfNames(declarations));
  return options;
}

// Called before each lookup, so a misspelt name in the program fails on every run and not just
// when the user gives that option.
void Options::Declared(const std::string& name) const {
  if (std::find(declared_.begin(), declared_.end(), name) == declared_.end())
    throw std::logic_error("the option " + name + " is read but not declared");
}

bool Options::Has(const std::string& name) const {
  Declared(name);
  return values_.count(name) != 0;
}

// An option given with an empty value ("--name=") returns that empty text, not the fallback.
std::string Options::Get(const std::string& name, const std::string& fallback) const {
  Declared(name);
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

// Nine digits at most keep std::stoi within an int (999999999 is below 2147483647). Any other
// text, a sign included, becomes low - 1 and so fails the range check: from 1 to 12, "x" counts as
// 0 and is refused like "13". The fallback is returned unchecked.
int Options::Number(const std::string& name, int low, int high, int fallback) const {
  if (!Has(name)) return fallback;
  const std::string text = Get(name);
  bool digits = !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  int value = digits ? std::stoi(text) : low - 1;
  if (value < low || value > high)
    throw UsageError(name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not \"" + text + "\"");
  return value;
}

std::string Options::Year() const {
  // Takes the system date's text from its seventh character on; it has to pass the same four-digit
  // test as a given year.
  const std::string year = Has("--year") ? Get("--year") : TheConsole().SystemDate().substr(6);
  bool digits = year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError("--year must be four digits, not \"" + year + "\"");
  return year;
}

std::vector<std::string> SynopsisOf(const std::vector<OptionDeclaration>& declarations,
                                    const std::string& operand) {
  std::vector<std::string> units;
  std::string oneOf;
  size_t oneOfAt = 0;  // the group stands where its first option is declared
  std::vector<std::string> optional;
  for (const OptionDeclaration& option : declarations) {
    if (option.need == Need::kRequired) units.push_back(option.Shown());
    if (option.need == Need::kOptional) optional.push_back(option.Shown());
    if (option.need != Need::kOneOf) continue;
    // At this point `units` holds only required options, so its size is the place of the group:
    // required A, one-of B, required C, one-of D give "A", "(B | D)", "C".
    if (oneOf.empty()) oneOfAt = units.size();
    oneOf += oneOf.empty() ? "(" : " | ";
    oneOf += option.Shown();
  }
  if (!oneOf.empty()) units.insert(units.begin() + static_cast<long>(oneOfAt), oneOf + ")");
  if (!optional.empty()) units.push_back(optional.size() == 1 ? "[" + optional[0] + "]" : "[OPTIONS]");
  if (!operand.empty()) units.push_back("[" + operand + "]");
  return units;
}

std::string OptionTable(const std::vector<OptionDeclaration>& declarations) {
  const bool anyShort = std::any_of(declarations.begin(), declarations.end(),
                                    [](const OptionDeclaration& d) { return d.shortName != 0; });
  // "-y, " is four characters: a long name without one stands behind four blanks
  auto listed = [&](const OptionDeclaration& option) {
    return option.shortName || !anyShort ? option.Listed() : "    " + option.Listed();
  };
  size_t widest = 0;
  for (const OptionDeclaration& option : declarations) widest = std::max(widest, listed(option).size());
  // Two blanks in front and at least three behind the longest entry: "-y, --year YYYY" has 15
  // characters, so the texts would start after 20.
  const size_t column = 2 + widest + 3;
  std::string table;
  for (const OptionDeclaration& option : declarations) {
    std::string first = "  " + listed(option);
    first.resize(column, ' ');
    table += Wrap(first, Words(option.help), column);
  }
  return table;
}

// The first unit on a line is added without a blank or a width check, so `first` must bring its
// own spacing, and a unit wider than the line stands alone instead of leaving an empty line. A
// line of 70 characters still takes a unit of 8 (70 + 1 + 8 = 79); one of 9 moves to the next.
std::string Wrap(const std::string& first, const std::vector<std::string>& units, size_t indent) {
  std::string text, line = first;
  bool bare = true;  // no unit on the line yet
  for (const std::string& unit : units) {
    if (!bare && Utf8Length(line) + 1 + Utf8Length(unit) > kWidth) {
      text += line + "\n";
      line.assign(indent, ' ');
      bare = true;
    }
    if (!bare) line += ' ';
    line += unit;
    bare = false;
  }
  return text + line + "\n";
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t from = 0; from < text.size();) {
    size_t blank = std::min(text.find(' ', from), text.size());
    // Of several blanks in a row, the extra ones give empty pieces, which are skipped: "a  b"
    // yields two words.
    if (blank > from) words.push_back(text.substr(from, blank - from));
    from = blank + 1;
  }
  return words;
}
