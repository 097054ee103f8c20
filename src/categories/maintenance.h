// Adding, changing and removing categories in the right-hand panel, with the
// recoding or removal of their entries.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/categories.h"

// Asks for a name and a code and adds the category, keeping the file in code order.
void AddCategory();

// What a category's edit did to the year's entries: those with code `from`
// have code `to` now (the same when only the name changed).
struct EntryRecode {
  std::string from, to;
};

// Lets the user point at a category and change its name and code; the
// entries of the old code take the new one (RecodeEntries). Returns the
// recode, or nothing when nothing changed.
std::optional<EntryRecode> EditCategory();

// Lets the user point at a category and removes it; after two questions its
// entries go too. A category that another program changed while the list
// was up is not removed.
void RemoveCategory();

// Gives category k, read as `old`, the record `edited` (the file put in code
// order) and every entry with the old code the new one, the two files in one
// change, reporting in the panel in the current colours: the count found,
// "Please wait..." and "Done!", or the old code and name and "not found..."
// when no entry has the old code. False, changing nothing and saying so,
// when another program changed category k since it was read.
bool RecodeEntries(int64_t k, const CategoryRecord& old, const CategoryRecord& edited);

// Removes every entry with this code from the entry file, reporting in the
// panel in the current colours.
void RemoveCategoryEntries(const std::string& name, const std::string& code);
