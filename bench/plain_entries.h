// The entry and category screens' file work as it was first written: one
// record read or written per call. The benchmark measures the program
// against these and checks that both leave the same bytes.
#pragma once
#include <cstdint>
#include <string>

#include "store/money.h"

// The list of one category: its entries copied to `scratchFile`, counted,
// totalled from the scratch file, and its first page read. Returns the total.
Money PlainCategoryList(const std::string& entryFile, const std::string& code, const std::string& scratchFile);
// The note search's scan, character by character; returns the matches found.
int64_t PlainNoteSearch(const std::string& entryFile, const std::string& searchText);
// Entry n deleted: every other record copied to "temp.$$$", which then takes the file's name.
void PlainDeleteEntry(const std::string& entryFile, int64_t n);
// The entries of a code removed through "tempfile.$$$".
void PlainRemoveEntries(const std::string& entryFile, const std::string& code);
