// The category system of the right-hand panel: the panel, the browser that
// chooses a category, and the list of one category's entries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "categories/maintenance.h"
#include "store/categories.h"

// The main screen's category panel: the first 18 categories, display only.
void DrawCategoryPanel();

// What the browser hands back: the category the user chose, or nothing when
// the user left without a choice (ESC, h, or after editing or removing a
// category); and the recode of entries that an edit made there, for a caller
// that holds an entry it read before.
struct CategoryChoice {
  std::optional<CategoryRecord> chosen;
  std::optional<EntryRecode> recoded;
};

// The browser over the panel.
CategoryChoice ChooseCategory();

// What the list of one category's entries leaves to its caller: the entry
// editor on an entry of the year (`record`, its number) or a new entry, after
// which the caller opens the list again, rebuilt from the files.
struct CategoryEntriesExit {
  enum Kind { kLeft, kEditEntry, kNewEntry } kind = kLeft;
  int64_t record = 0;
};

// The entries whose code is exactly `code`, with their count and total, built
// in "tempcont.$$$" in the scratch path. `name` is only shown. Returns when
// the user leaves or asks for the editor or a new entry; the caller redraws.
CategoryEntriesExit CategoryEntries(const std::string& name, const std::string& code);
