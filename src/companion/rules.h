// A rules file of the import: which category a bank's note goes to. Each
// line that is not empty or a comment (#) is a two-character code, blanks,
// and a POSIX extended regular expression matched ignoring letter case
// against the note; the first line that matches gives the code.
#pragma once
#include <regex.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/categories.h"

class Rules {
 public:
  // No rules: every note matches none.
  Rules() = default;
  // Reads the file ("-" is no name for it: standard input is the statement's);
  // a line without an expression, a bad expression, or a code that stands for
  // no category (MatchCategory) is a DataError naming the file and the line.
  Rules(const std::string& fileName, const std::vector<CategoryRecord>& categories);
  Rules(const Rules&) = delete;
  Rules& operator=(const Rules&) = delete;

  // The code (as stored) of the first rule whose expression matches `note`
  // (UTF-8), or nullptr when none does; `line` is then set to the rule's line.
  const std::string* CodeFor(const std::string& note, int64_t* line = nullptr) const;

 private:
  // A compiled expression, freed with its rule (also when a later line is refused).
  struct Rule {
    ~Rule() {
      if (compiled) regfree(&expression);
    }
    std::string code;
    int64_t line = 0;  // of the file
    regex_t expression{};
    bool compiled = false;
  };
  std::vector<std::unique_ptr<Rule>> rules_;
};
