// The entry file of a year: 58-byte LedgerEntry records, newest first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "store/money.h"
#include "store/record.h"

struct LedgerEntry {
  std::string date = std::string(kDateSize, ' ');  // MM-DD-YY
  std::string code = std::string(kCodeSize, ' ');  // the category code
  Money amount = 0;                                // negative: money out
  std::string note = std::string(kNoteSize, ' ');
};

// Text cut or blank-padded to a field's width.
std::string Fit(std::string_view text, size_t width);
// Text with blanks removed at both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);

// The entry as its record's 58 bytes, each text cut or blank-padded to its field.
void EncodeEntry(const LedgerEntry& entry, uint8_t* out);
// The entry a record's 58 bytes hold.
LedgerEntry DecodeEntry(const uint8_t* in);

// The number of days of month 1 to 12 in `year`: February has 29 in a leap year.
int DaysInMonth(int month, int year);

// The entry file and the category file of a four-character year text
// ("YYYYPWL.DAT", "YYYYCATS.DAT", or the files of those names in another
// letter case when the folder has them).
std::string EntryFileNameOf(const std::string& yearText);
std::string CategoryFileNameOf(const std::string& yearText);

// The record count of a file of entries (the entry file or a scratch file of entries).
int64_t CountEntries(const std::string& fileName);
// Record n (1-based); past the end of the file all its bytes are zero.
LedgerEntry ReadEntry(const std::string& fileName, int64_t n);
// Records first to last.
std::vector<LedgerEntry> ReadEntries(const std::string& fileName, int64_t first, int64_t last);
// Every amount of the file summed wide, so that even a damaged file's sum is
// exact, and the number of its entries; read a block at a time, not mapped,
// so that a large year does not count whole in the caller's memory.
struct AmountSum {
  __int128 sum = 0;
  int64_t count = 0;
};
AmountSum SumAmountsWide(const std::string& fileName);
// Adds every amount of the file to `total` (which the caller sets first);
// a total outside the range of Money is an overflow (FileError).
void SumAmounts(const std::string& fileName, Money& total);
