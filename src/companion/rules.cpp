/*
 * Compiles a rules file into a list of expressions and looks notes up in it. The constructor reads
 * line by line, resolves the code before compiling the expression, and throws at the first bad
 * line. CodeFor scans the list in file order, so an earlier rule wins.
 */
#include "companion/rules.h"

#include "companion/arguments.h"
#include "companion/codes.h"
#include "companion/csv_file.h"
#include "store/textfile.h"

Rules::Rules(const std::string& fileName, const std::vector<CategoryRecord>& categories) {
  TextReader reader(fileName, TextReader::Encoding::kAsStored);
  std::string line;
  // Skipped lines are counted too, so the number fits the file.
  for (int64_t number = 1; reader.ReadLine(line, kCsvFieldKept); ++number) {
    const std::string where = fileName + " line " + std::to_string(number) + ": ";
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // The code fills columns 0 and 1 and a blank must follow: in "x  rent" the code is "x ",
    // line[2] is the blank and gap is 3.
    const size_t gap = line.size() > 2 ? line.find_first_not_of(" \t", 2) : std::string::npos;
    if (line.size() < 3 || (line[2] != ' ' && line[2] != '\t') || gap == std::string::npos)
      throw DataError(where + "not a code of two characters, blanks and an expression");
    std::string why;
    const CategoryRecord* category = MatchCategory(categories, line.substr(0, 2), why);
    // a one-letter code is written with its blank: "x  rent"
    if (category == nullptr && line[1] == ' ') category = MatchCategory(categories, line.substr(0, 1), why);
    if (category == nullptr) throw DataError(where + "code \"" + line.substr(0, 2) + "\" " + why);
    // Held by pointer because a copied Rule would free the same expression twice.
    auto rule = std::make_unique<Rule>();
    rule->code = category->code;
    rule->line = number;
    const std::string expression = line.substr(gap);
    const int error = regcomp(&rule->expression, expression.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB);
    if (error != 0) {
      char message[256];
      regerror(error, &rule->expression, message, sizeof message);
      throw DataError(where + "the expression \"" + expression + "\" is not a POSIX extended regular expression (" +
                      message + ")");
    }
    // Set only after regcomp succeeds, as the destructor must not call regfree on an expression
    // that failed to compile.
    rule->compiled = true;
    rules_.push_back(std::move(rule));
  }
}

// The pointer returned points into the rule, so it lives as long as this object; without a match
// `line` is left untouched.
const std::string* Rules::CodeFor(const std::string& note, int64_t* line) const {
  for (const auto& rule : rules_) {
    if (regexec(&rule->expression, note.c_str(), 0, nullptr, 0) != 0) continue;
    if (line != nullptr) *line = rule->line;
    return &rule->code;
  }
  return nullptr;
}
