// The page of entries, the page of categories and the main screen's status line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/categories.h"
#include "store/money.h"

// Shows records first to last of a file of entries from `row` down, starting
// in `column`: date, currency and amount (coloured by sign), code, note (24
// characters, or all 40 for a scratch file). Lowers `last` to the record
// count and advances `row` per entry shown. Leaves the main-screen foreground set.
void ShowEntryPage(const std::string& fileName, int& row, int column, int64_t first, int64_t& last);

// Shows categories first to last (code, a blank, ten characters of the name)
// from `row` down; raises `first` to 1 and lowers `last` to the count; on the
// first page of more than 18 categories adds " (MORE...)      " at row 22.
// Returns the records shown.
std::vector<CategoryRecord> ShowCategoryPage(const std::string& fileName, int& row, int column, int64_t& first,
                                             int64_t& last);

// The main screen's row 24: the record count and the total of the year.
void ShowStatusLine(int64_t count, std::optional<Money> total);

// The amount field of a total coloured by its sign, or "Overflow" in its
// place for a total outside the range of Money (which only damaged amounts give).
void WriteTotalField(std::optional<Money> total);

// The total of a file of entries; nothing when it leaves the range of Money.
std::optional<Money> TotalOf(const std::string& fileName);

// The ledger panel (drawing it also clears it).
void DrawLedgerPanel();
