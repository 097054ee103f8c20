// The tool's command line: the declared options of a subcommand, read from
// the arguments and shown as help, and the two kinds of failure it tells
// apart by its exit status.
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
struct OptionSpec {
  std::string name;   // "--year"
  std::string value;  // what the value is, as the help names it ("YYYY"); empty for a flag
  Need need = Need::kOptional;
  std::string help;   // what it does, one sentence the help wraps

  bool TakesValue() const { return !value.empty(); }
  // "--year YYYY", as a usage line and the help name the option.
  std::string Shown() const { return TakesValue() ? name + " " + value : name; }
};

// The options given, read by the names they are declared with: asking for
// a name that is not declared is a mistake of the program (std::logic_error).
class Options {
 public:
  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  // A whole number from `low` to `high`; `fallback` when the option is not given.
  int Number(const std::string& name, int low, int high, int fallback = 0) const;
  // The four digits of --year, which must be given.
  std::string Year() const;

 private:
  friend Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);
  void Declared(const std::string& name) const;
  std::vector<std::string> declared_;
  std::map<std::string, std::string> values_;
};

// Reads "--name value", "--name=value" and flags by the specs; anything else,
// an option given twice or one without its value, a kRequired option left
// out, or not exactly one of the kOneOf options, is a UsageError.
Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// What a usage line shows after the command: the options that must be given,
// then [OPTIONS] (or the one optional option itself), each a unit that a
// line is not broken inside.
std::vector<std::string> SynopsisOf(const std::vector<OptionSpec>& specs);

// The specs as the help lists them: "  --year YYYY   the year ..." with the
// texts in one column, wrapped.
std::string OptionTable(const std::vector<OptionSpec>& specs);

// `first`, then the units one blank apart, broken into lines of at most 79
// characters (UTF-8) that, after the first, begin with `indent` blanks; each
// line ends in a line feed.
std::string Wrap(const std::string& first, const std::vector<std::string>& units, size_t indent);
// The words of prose, its units where Wrap may break it.
std::vector<std::string> Words(const std::string& text);
