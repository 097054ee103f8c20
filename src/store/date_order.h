// The date order of the entry file: newest first, by order key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/entries.h"

// The order key: the decimal number written with the year, month and day
// digits of the date, then the character codes of the two code characters in
// decimal. A date character that is not a digit counts as 0, so every entry
// has a finite key.
double OrderKey(const LedgerEntry& entry);
// The same key, exactly, from a 58-byte record.
uint64_t OrderKeyOfRecord(const uint8_t* record);
// The same key in two steps, for a reader of records whose dates repeat:
// what the date's eight characters give, then the key of that and a code's
// two characters.
uint64_t OrderDayOf(const char* date);
inline uint64_t OrderKeyOn(uint64_t day, const char* code) {
  // a code character's decimal digits shift the key by 10, 100 or 1000
  auto shift = [](uint8_t c) -> uint64_t { return c >= 100 ? 1000 : c >= 10 ? 100 : 10; };
  const auto c0 = static_cast<uint8_t>(code[0]), c1 = static_cast<uint8_t>(code[1]);
  return (day * shift(c0) + c0) * shift(c1) + c1;
}

// Adds `entry` to the entry file at its place: before the first record whose
// key is not greater than its own (the end when there is none). Returns the
// record number it was written as.
int64_t InsertEntry(const std::string& fileName, const LedgerEntry& entry);

// The order of record numbers (0-based) that `passes` exchange passes over
// neighbours leave, exchanging a pair only when the first key is strictly
// less than the second. Computed without making the passes: each pass moves
// the smallest key ahead of it to the back, so k passes output what a
// buffer of k + 1 records lets through largest first, and leave the k
// smallest, in order, at the end.
std::vector<uint32_t> OrderAfterPasses(const std::vector<uint64_t>& keys, int64_t passes);

// Puts the entry file in the order that `passes` exchange passes give (the
// record count of passes: full order). Writes nothing when nothing moves.
void ResortEntryFile(const std::string& fileName, int64_t passes);
