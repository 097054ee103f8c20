// The tool's command line: the declared options of a subcommand, read from
// the arguments by getopt_long and shown as help, and the two kinds of
// failure it tells apart by its exit status.
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A command line the tool cannot run (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fault in the data, its message naming the file and the record (exit status 1).
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether an option must be given.
enum class Need {
  kOptional,
  kRequired,
  kOneOf,  // exactly one of the list's kOneOf options
};

// One option, declared once: the parser, the help and the checks read it.
struct OptionDeclaration {
  std::string name;   // "--year"
  std::string value;  // what the value is, as the help names it ("YYYY"); empty for a flag
  Need need = Need::kOptional;
  std::string help;   // what it does, one sentence the help wraps
  char shortName = 0;  // 'y' for -y; 0 when it has none

  bool TakesValue() const { return !value.empty(); }
  // "--year YYYY", as a usage line names the option.
  std::string Shown() const { return TakesValue() ? name + " " + value : name; }
  // "-y, --year YYYY", as the option table and the manual page list it.
  std::string Listed() const { return shortName ? std::string("-") + shortName + ", " + Shown() : Shown(); }
};

// The options given, read by the names they are declared with: asking for
// a name that is not declared is a mistake of the program (std::logic_error).
class Options;
// The one reader behind ParseOptions and ParseLeadingOptions: at most `most`
// operands; `leading` stops at the first and checks no requirements.
Options Parse(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations, size_t most,
              bool leading);

class Options {
 public:
  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  // A whole number from `low` to `high`; `fallback` when the option is not given.
  int Number(const std::string& name, int low, int high, int fallback = 0) const;
  // The four digits of --year; the year of the system date when it is not given.
  std::string Year() const;
  // The arguments that are not options, in order (init's folder).
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  friend Options Parse(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations,
                       size_t most, bool leading);
  void Declared(const std::string& name) const;
  std::vector<std::string> declared_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> operands_;
};

// Reads "--name value", "--name=value", "-n value", "-nvalue" and flags by
// the declarations, with getopt_long (a long name may be shortened while it stays
// unambiguous); a value is taken whole, even one that begins with "-". Up to
// one operand is taken when `operand` names it ("DIR"), none otherwise.
// Anything else, an option given twice or one without its value, a kRequired
// option left out, or not exactly one of the kOneOf options, is a
// UsageError; when a declared --help is given, only the options themselves
// are checked, for the help is all that is shown.
Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations,
                     const std::string& operand = "");

// The tool's own options in front of the command, read as ParseOptions reads
// them up to the first argument that is not an option: that argument and all
// behind it are the operands (the command and its own arguments).
Options ParseLeadingOptions(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& declarations);

// What a usage line shows after the command: the options that must be given,
// then [OPTIONS] (or the one optional option itself), then the operand, each
// a unit that a line is not broken inside.
std::vector<std::string> SynopsisOf(const std::vector<OptionDeclaration>& declarations,
                                    const std::string& operand = "");

// The declarations as the help lists them: "  -y, --year YYYY   the year ..." with
// long names in one column (those without a short form indented to it) and
// the texts in another, wrapped.
std::string OptionTable(const std::vector<OptionDeclaration>& declarations);

// `first`, then the units one blank apart, broken into lines of at most 79
// characters (UTF-8) that, after the first, begin with `indent` blanks; each
// line ends in a line feed.
std::string Wrap(const std::string& first, const std::vector<std::string>& units, size_t indent);
// The words of prose, its units where Wrap may break it.
std::vector<std::string> Words(const std::string& text);
