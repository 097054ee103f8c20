// The benchmark's entries as an hledger journal: one transaction per entry,
// its amount on expenses:NAME or income:NAME (the category's name) against
// assets:cash.
#pragma once
#include <string>
#include <vector>

#include "store/categories.h"
#include "store/entries.h"

void WriteJournal(const std::string& fileName, const std::vector<LedgerEntry>& entries,
                  const std::vector<CategoryRecord>& categories);
