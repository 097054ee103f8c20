// Every kind of change the program makes to a data file from its keys, as the
// tests of failures at its steps and of power cuts during it run them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/headless_console.h"
#include "support/harness.h"

struct KeyedChange {
  const char* name;
  const char* keys;
  int pollGap = 0;             // polls without a key before the keys after `|`
  bool handlesErrors = false;  // the screen shows the error and goes on
};

// From the main screen of ChangesFixture, each ending on the main screen.
const std::vector<KeyedChange>& KeyedChanges();

// Empties the current folder for a year of `entries` entries out of date
// order, three categories, a macro file and settings without reminders.
void ChangesFixture(int entries);

// Gives the console the keys of a change.
void AddChangeKeys(HeadlessConsole& console, const KeyedChange& change);

// A year's category and entry file; a missing one counts as empty, as the
// program makes it when it opens the year.
std::pair<std::string, std::string> YearFiles(const FolderContents& files, const std::string& year);
