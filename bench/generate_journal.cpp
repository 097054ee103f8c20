/*
 * Turns stored entries into journal text, in the order given, looking up each code in a map of
 * account names built first.
 */
#include "generate_journal.h"

#include <cstdio>
#include <map>

void WriteJournal(const std::string& fileName, const std::vector<LedgerEntry>& entries,
                  const std::vector<CategoryRecord>& categories) {
  std::map<std::string, std::string> names;
  for (const CategoryRecord& c : categories) {
    std::string name = Trim(c.name);
    for (char& ch : name)
      if (ch == ' ') ch = '-';  // two blanks would end an account name
    names[c.code] = name;
  }
  std::FILE* f = std::fopen(fileName.c_str(), "w");
  for (const LedgerEntry& e : entries) {
    // the amounts are whole hundredths
    Money cents = (e.amount < 0 ? -e.amount : e.amount) / 100;
    // -1230500 gives 12305 cents and so 123.05; without the padding zero it would read 123.5.
    std::string amount = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    // The cash line carries no amount, so the journal's reader balances it. Income is written
    // negative so that cash rises; a zero amount goes under income.
    std::fprintf(f, "20%s-%s-%s %s\n    %s:%s    %s%s\n    assets:cash\n\n", e.date.substr(6, 2).c_str(),
                 e.date.substr(0, 2).c_str(), e.date.substr(3, 2).c_str(), Trim(e.note).c_str(),
                 e.amount < 0 ? "expenses" : "income", names[e.code].c_str(), e.amount < 0 ? "" : "-", amount.c_str());
  }
  std::fclose(f);
}
