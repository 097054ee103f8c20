// The entry file of a year: 58-byte LedgerEntry records, newest first.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "store/money.h"

constexpr size_t kEntrySize = 58;

struct LedgerEntry {
  std::string date = std::string(8, ' ');   // MM-DD-YY
  std::string code = std::string(2, ' ');   // the category code
  Money amount = 0;                         // negative: money out
  std::string note = std::string(40, ' ');
};

// Text cut or blank-padded to a field's width.
std::string Fit(std::string_view text, size_t width);
// Text with blanks removed at both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);

void EncodeEntry(const LedgerEntry& entry, uint8_t* out);
LedgerEntry DecodeEntry(const uint8_t* in);
inline Money AmountOfRecord(const uint8_t* record) {
  uint64_t v;
  std::memcpy(&v, record + 10, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return static_cast<Money>(v);
}

// Sets entryFileName and categoryFileName from a four-character year text.
void MakeYearFileNames(const std::string& yearText);

// The record count of a file of entries (the entry file or a scratch file of entries).
int64_t CountEntries(const std::string& fileName);
// Record n (1-based); past the end of the file all its bytes are zero.
LedgerEntry ReadEntry(const std::string& fileName, int64_t n);
// Records first to last.
std::vector<LedgerEntry> ReadEntries(const std::string& fileName, int64_t first, int64_t last);
// Adds every amount of the file to `total` (which the caller sets first).
void SumAmounts(const std::string& fileName, Money& total);
