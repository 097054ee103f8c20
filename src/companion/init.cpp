/*
 * Sets up a ledger folder in two phases: first checks that can refuse, then writes.
 * InitLedgerFolder looks for the year's category file and for each shipped file before it touches
 * the disk, so a refusal leaves nothing half made. It then creates the category and entry files
 * together under the folder lock, and copies the shipped files last. The text it returns grows
 * along the way, one line for each file made.
 */
#include "companion/init.h"

#include "companion/arguments.h"
#include "globals/globals.h"
#include "globals/shipped.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/lock.h"

const std::vector<std::string> kStarterFiles = {"pwl.man", "aboutpwl.txt", "template.mcr", "standard.mcr"};

const std::vector<CategoryRecord>& StarterCategories() {
  // Built on the first call and kept for the program's life, so the reference returned stays
  // valid.
  static const std::vector<CategoryRecord> kCategories = [] {
    std::vector<CategoryRecord> categories;
    // A new pair goes in at its code's place; the 15 here are reported as "15 categories".
    for (auto [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"AU", "Car and fuel"}, {"CL", "Clothing"},  {"DI", "Dining out"}, {"FO", "Food"},
             {"GI", "Gifts"},        {"HE", "Health"},    {"HO", "Household"},  {"IN", "Insurance"},
             {"LE", "Leisure"},      {"MI", "Other"},     {"PH", "Phone"},      {"RE", "Rent"},
             {"SA", "Salary"},       {"TR", "Travel"},    {"UT", "Utilities"}})
      categories.push_back({Fit(code, kCodeSize), Fit(name, kNameSize)});
    return categories;
  }();
  return kCategories;
}

std::string InitLedgerFolder(const std::string& year) {
  MakeYearFileNames(year);
  if (FileExists(pw.categoryFileName))
    throw DataError(pw.categoryFileName + " is here already: this is a ledger folder of " + year +
                    "; nothing was changed");
  std::vector<std::string> copies;
  for (const std::string& name : kStarterFiles) {
    if (FileExists(name)) continue;  // the folder's own stays
    // A name that comes back unchanged means that no shipped copy was found, as the folder itself
    // was just seen to have none.
    if (ShippedFile(name) == name)
      throw DataError("the shipped file " + name + " is not installed" +
                      (pw.shippedFolder.empty() ? "" : " in " + pw.shippedFolder) + "; nothing was changed");
    copies.push_back(name);
  }
  std::string made = pw.categoryFileName + ": " + std::to_string(StarterCategories().size()) + " categories\n";
  {
    // the year's two files are one step of history, as a new year's pair is in the program
    const StepName step({.kind = StepKind::kNewYear});
    const FolderLock lock(pw.categoryFileName);
    // Asked before the change, after which the entry file would no longer tell whether it is new.
    const bool newEntries = !FileExists(pw.entryFileName);
    // one change of two files: a cut between them leaves no category file without its entries
    ChangeTwoFiles({.categoryFile = pw.categoryFileName,
                    .categories = CategoriesInOrder(StarterCategories()),
                    .entryFile = pw.entryFileName,
                    .entryStep = TwoFileChange::EntryStep::kCreate});
    if (newEntries) made += pw.entryFileName + ": no entries yet\n";
  }
  for (const std::string& name : copies) {
    const std::string source = ShippedFile(name);
    CopyShippedFile(name);
    made += name + ": copied from " + source + "\n";
  }
  return made;
}
