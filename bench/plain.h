// The algorithms as they were first written: one record read or written per
// call, in the file itself. The benchmark measures the program against them
// and checks that both leave the same bytes.
#pragma once
#include <cstdint>
#include <string>

#include "store/entries.h"

// Count, total, first page and category panel, record by record.
Money PlainMainScreenRead(const std::string& entryFile, const std::string& categoryFile);
// Inserts by shifting the records behind the place one down, in place.
void PlainInsert(const std::string& entryFile, const LedgerEntry& entry);
// Exchange passes over neighbouring records, in place.
void PlainResort(const std::string& entryFile);
