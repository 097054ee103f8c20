#include "companion/arguments.h"

#include <algorithm>

Options ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  Options options;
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
    if (options.Has(name)) throw UsageError(name + " is given twice");
    if (known->takesValue && !inlineValue) {
      if (i + 1 == args.size()) throw UsageError(name + " needs a value");
      value = args[++i];
    } else if (!known->takesValue && inlineValue) {
      throw UsageError(name + " takes no value");
    }
    options.values_[name] = value;
  }
  return options;
}

std::string Options::Get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

std::string Options::Required(const std::string& name) const {
  if (!Has(name)) throw UsageError(name + " is required");
  return Get(name);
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
  std::string year = Required("--year");
  bool digits = year.size() == 4 && std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError("--year must be four digits, not \"" + year + "\"");
  return year;
}
