#include "store/entries.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

#include "store/fileio.h"
#include "store/globals.h"

std::string Fit(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string Trim(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string TrimLeft(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? "" : std::string(text.substr(b));
}

void EncodeEntry(const LedgerEntry& entry, uint8_t* out) {
  std::memcpy(out, Fit(entry.date, 8).data(), 8);
  std::memcpy(out + 8, Fit(entry.code, 2).data(), 2);
  auto v = static_cast<uint64_t>(entry.amount);
  for (int i = 0; i < 8; ++i) out[10 + i] = static_cast<uint8_t>(v >> (8 * i));
  std::memcpy(out + 18, Fit(entry.note, 40).data(), 40);
}

LedgerEntry DecodeEntry(const uint8_t* in) {
  LedgerEntry e;
  e.date.assign(reinterpret_cast<const char*>(in), 8);
  e.code.assign(reinterpret_cast<const char*>(in + 8), 2);
  e.amount = AmountOfRecord(in);
  e.note.assign(reinterpret_cast<const char*>(in + 18), 40);
  return e;
}

void MakeYearFileNames(const std::string& yearText) {
  pw.entryFileName = yearText + "PWL.DAT";
  pw.categoryFileName = yearText + "CATS.DAT";
}

int64_t CountEntries(const std::string& fileName) { return RecordCount(FileSize(fileName), kEntrySize); }

LedgerEntry ReadEntry(const std::string& fileName, int64_t n) {
  std::vector<uint8_t> bytes = ReadRecords(fileName, kEntrySize, n, n);
  if (bytes.empty()) bytes.assign(kEntrySize, 0);
  return DecodeEntry(bytes.data());
}

std::vector<LedgerEntry> ReadEntries(const std::string& fileName, int64_t first, int64_t last) {
  std::vector<LedgerEntry> entries;
  std::vector<uint8_t> bytes = ReadRecords(fileName, kEntrySize, first, last);
  for (size_t off = 0; off < bytes.size(); off += kEntrySize) entries.push_back(DecodeEntry(bytes.data() + off));
  return entries;
}

void SumAmounts(const std::string& fileName, Money& total) {
  RecordReader reader(fileName, kEntrySize);
  // Summed wide, so only a total outside the range of Money is an overflow.
  __int128 sum = total;
  int64_t count = 0;
  while (const uint8_t* block = reader.NextBlock(count))
    for (int64_t i = 0; i < count; ++i) sum += AmountOfRecord(block + i * kEntrySize);
  if (sum > INT64_MAX || sum < INT64_MIN) throw FileError(kErrOverflow, fileName);
  total = static_cast<Money>(sum);
}
