// Year files for benchmarks: a fixed seed, 40 categories.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/categories.h"
#include "store/entries.h"

std::vector<CategoryRecord> BenchCategories();
// `count` entries of one year, newest first (in order), from a fixed seed.
std::vector<LedgerEntry> BenchEntries(int64_t count, const std::string& year);
// Writes the records as the program stores them.
void WriteEntryFile(const std::string& fileName, const std::vector<LedgerEntry>& entries);
void WriteCategoryFile(const std::string& fileName, const std::vector<CategoryRecord>& records);
