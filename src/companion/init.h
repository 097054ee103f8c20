// A new ledger folder: the year's category file with a starter set of
// everyday categories, an empty entry file, and the files the program ships
// (the manual, the about text and the two macro files).
#pragma once
#include <string>
#include <vector>

#include "store/categories.h"

// The shipped files a new ledger folder is given.
extern const std::vector<std::string> kStarterFiles;

// The starter categories, in code order; their codes cover every code that
// standard.mcr posts.
const std::vector<CategoryRecord>& StarterCategories();

// Makes the current folder a ledger folder for `year`: its category file of
// the starter categories, its entry file empty, and the shipped files it
// does not have yet (ShippedFile: pw.shippedFolder's). A folder that has the
// year's category file already is refused (DataError) and left as it was;
// so is one when a shipped file cannot be found. Returns what it made, a
// line a file. Errors of files are FileError.
std::string InitLedgerFolder(const std::string& year);
