// Adding, changing and removing categories in the right-hand panel, with the
// recoding or removal of their entries.
#pragma once
#include <string>

// Asks for a name and a code and adds the category, keeping the file in code order.
void AddCategory();

// Lets the user point at a category and change its name and code; the
// entries of the old code take the new one.
void EditCategory();

// Lets the user point at a category and removes it; after two questions its
// entries go too.
void RemoveCategory();

// Gives every entry with `oldCode` the code `newCode`, reporting in the panel
// in the current colours. `oldName` is shown when no entry has the old code.
void RecodeEntries(const std::string& oldName, const std::string& oldCode, const std::string& newName,
                   const std::string& newCode);

// Removes every entry with this code from the entry file, reporting in the
// panel in the current colours.
void RemoveCategoryEntries(const std::string& name, const std::string& code);
