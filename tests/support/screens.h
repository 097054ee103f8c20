// What the tests of the entry and category screens share.
#pragma once
#include <string>
#include <vector>

#include "support/harness.h"

// A year 2026 with no reminders to clear at sign-in; the program-wide names
// and colours are set as after a sign-in, so a screen can also be run alone.
class YearScreenTest : public ScreenTest {
 protected:
  void SetUp() override;
  // The settings file with another scratch path.
  void UseScratchPath(const std::string& path);
};

// The notes of a file of entries, blanks trimmed, in file order.
std::vector<std::string> NotesOf(const std::string& fileName);
// The codes and names of a category file, as "CODE Name" with the name trimmed.
std::vector<std::string> CategoriesOf(const std::string& fileName);
