/*
 * Sets up the year 2026 for screen tests and turns entry and category files into short strings to
 * compare.
 */
#include "support/screens.h"

#include "globals/globals.h"
#include "store/settings.h"

void YearScreenTest::SetUp() {
  ScreenTest::SetUp();
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  // Saved for a program run that loads the file, and applied for a screen run without a sign-in.
  SaveSettings(s);
  ApplySettings(s);
  MakeYearFileNames("2026");
}

void YearScreenTest::UseScratchPath(const std::string& path) {
  PersonalSettings s = LoadSettings();
  s.scratchPath = path;
  SaveSettings(s);
  ApplySettings(s);
}

std::vector<std::string> NotesOf(const std::string& fileName) {
  std::vector<std::string> notes;
  for (const LedgerEntry& e : ReadAllEntries(fileName)) notes.push_back(Trim(e.note));
  return notes;
}

std::vector<std::string> CategoriesOf(const std::string& fileName) {
  std::vector<std::string> out;
  for (const CategoryRecord& r : AllCategories(fileName))
    out.push_back(r.code + " " + Trim(r.name));
  return out;
}
