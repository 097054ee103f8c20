#include "companion/arguments.h"

#include <algorithm>

#include "companion/text.h"

namespace {

constexpr size_t kWidth = 79;

// "--code-column or --code", the options of which one is to be given.
std::string OneOfNames(const std::vector<OptionSpec>& specs) {
  std::string names;
  for (const OptionSpec& spec : specs)
    if (spec.need == Need::kOneOf) names += (names.empty() ? "" : " or ") + spec.name;
  return names;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  Options options;
  for (const OptionSpec& spec : specs) options.declared_.push_back(spec.name);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    size_t equals = name.find('=');
    bool inlineValue = name.rfind("--", 0) == 0 && equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    auto known = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
    if (known == specs.end()) {
      if (name.rfind("-", 0) == 0) throw UsageError("unknown option " + name);
      throw UsageError("unexpected argument " + name);
    }
    if (options.values_.count(name) != 0) throw UsageError(name + " is given twice");
    if (known->TakesValue() && !inlineValue) {
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    } else if (!known->TakesValue() && inlineValue) {
      throw UsageError(name + " takes no value");
    }
    options.values_[name] = value;
  }
  int oneOf = 0, oneOfGiven = 0;
  for (const OptionSpec& spec : specs) {
    if (spec.need == Need::kRequired && !options.Has(spec.name)) throw UsageError(spec.name + " is required");
    if (spec.need == Need::kOneOf) {
      ++oneOf;
      oneOfGiven += options.Has(spec.name);
    }
  }
  if (oneOf > 0 && oneOfGiven != 1) throw UsageError("give either " + OneOfNames(specs));
  return options;
}

void Options::Declared(const std::string& name) const {
  if (std::find(declared_.begin(), declared_.end(), name) == declared_.end())
    throw std::logic_error("the option " + name + " is read but not declared");
}

bool Options::Has(const std::string& name) const {
  Declared(name);
  return values_.count(name) != 0;
}

std::string Options::Get(const std::string& name, const std::string& fallback) const {
  Declared(name);
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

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
  std::string year = Get("--year");
  bool digits = year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError("--year must be four digits, not \"" + year + "\"");
  return year;
}

std::vector<std::string> SynopsisOf(const std::vector<OptionSpec>& specs) {
  std::vector<std::string> units;
  std::string oneOf;
  size_t oneOfAt = 0;  // the group stands where its first option is declared
  std::vector<std::string> optional;
  for (const OptionSpec& spec : specs) {
    if (spec.need == Need::kRequired) units.push_back(spec.Shown());
    if (spec.need == Need::kOptional) optional.push_back(spec.Shown());
    if (spec.need != Need::kOneOf) continue;
    if (oneOf.empty()) oneOfAt = units.size();
    oneOf += oneOf.empty() ? "(" : " | ";
    oneOf += spec.Shown();
  }
  if (!oneOf.empty()) units.insert(units.begin() + static_cast<long>(oneOfAt), oneOf + ")");
  if (!optional.empty()) units.push_back(optional.size() == 1 ? "[" + optional[0] + "]" : "[OPTIONS]");
  return units;
}

std::string OptionTable(const std::vector<OptionSpec>& specs) {
  size_t widest = 0;
  for (const OptionSpec& spec : specs) widest = std::max(widest, spec.Shown().size());
  const size_t column = 2 + widest + 3;
  std::string table;
  for (const OptionSpec& spec : specs) {
    std::string first = "  " + spec.Shown();
    first.resize(column, ' ');
    table += Wrap(first, Words(spec.help), column);
  }
  return table;
}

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
    if (blank > from) words.push_back(text.substr(from, blank - from));
    from = blank + 1;
  }
  return words;
}
