// Many new entries at once, each where InsertEntry would have put it, in one
// rewrite of the entry file instead of one per entry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/entries.h"

// The record numbers (1-based) the entries end up with when InsertEntry adds
// them one after the other in the order given. Writes nothing.
std::vector<int64_t> InsertionPlaces(const std::string& fileName, const std::vector<LedgerEntry>& entries);

// Adds the entries so, all or none, with one crash-safe replacement of the
// file; returns their record numbers.
std::vector<int64_t> InsertEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries);

// The same for entries encoded already: records of kEntrySize bytes, one after another.
std::vector<int64_t> RecordInsertionPlaces(const std::string& fileName, const std::vector<uint8_t>& records);
std::vector<int64_t> InsertRecords(const std::string& fileName, const std::vector<uint8_t>& records);
