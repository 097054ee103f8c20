// The tool's command line: the options of a subcommand, and the two kinds of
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

struct OptionSpec {
  std::string name;  // "--year"
  bool takesValue;
};

class Options {
 public:
  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  // The value of an option that must be given.
  std::string Required(const std::string& name) const;
  // A whole number from `low` to `high`; `fallback` when the option is not given.
  int Number(const std::string& name, int low, int high, int fallback = 0) const;
  // The four digits of --year.
  std::string Year() const;

 private:
  friend Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);
  std::map<std::string, std::string> values_;
};

// Reads "--name value", "--name=value" and flags by the specs; anything else,
// an option given twice or one without its value is a UsageError.
Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);
