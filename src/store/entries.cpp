/*
 * Turns entries into fixed-width records and back, and counts, reads and sums the records of an
 * entry file. Text passes through Fit on its way into a record, so each field is filled exactly.
 * File access goes through the record readers of store/fileio.h, so counting or summing a missing
 * file creates it empty.
 */
#include "store/entries.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"

#include "store/fileio.h"

std::string Fit(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string Trim(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  // Only blanks count here: text of zero bytes, as from a zero-filled record, is kept whole.
  if (b == std::string_view::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string TrimLeft(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? "" : std::string(text.substr(b));
}

void EncodeEntry(const LedgerEntry& entry, uint8_t* out) {
  // Fit returns exactly kDateSize characters, so the copy never reads past a short date; the
  // temporary lives until the statement ends.
  std::memcpy(out + kEntryDateAt, Fit(entry.date, kDateSize).data(), kDateSize);
  SetEntryCode(out, Fit(entry.code, kCodeSize));
  SetEntryAmount(out, entry.amount);
  std::memcpy(out + kEntryNoteAt, Fit(entry.note, kNoteSize).data(), kNoteSize);
}

LedgerEntry DecodeEntry(const uint8_t* in) {
  const EntryView view(in);
  LedgerEntry e;
  e.date = view.date();
  e.code = view.code();
  e.amount = view.amount();
  e.note = view.note();
  return e;
}

// `month` indexes the table unchecked, so the caller must keep it in 1 to 12. February 1900 gives
// 28, February 2000 gives 29.
int DaysInMonth(int month, int year) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string EntryFileNameOf(const std::string& yearText) { return DosName(yearText + "PWL.DAT"); }
std::string CategoryFileNameOf(const std::string& yearText) { return DosName(yearText + "CATS.DAT"); }

// A partial record may count: 87 bytes are one and a half records and round to 2, but 29 bytes
// round to 0.
int64_t CountEntries(const std::string& fileName) { return RecordCount(FileSize(fileName), kEntrySize); }

LedgerEntry ReadEntry(const std::string& fileName, int64_t n) {
  std::vector<uint8_t> bytes = ReadRecords(fileName, kEntrySize, n, n);
  // Only n below 1 comes back empty; past the end ReadRecords has already filled in zeros.
  if (bytes.empty()) bytes.assign(kEntrySize, 0);
  return DecodeEntry(bytes.data());
}

std::vector<LedgerEntry> ReadEntries(const std::string& fileName, int64_t first, int64_t last) {
  std::vector<LedgerEntry> entries;
  std::vector<uint8_t> bytes = ReadRecords(fileName, kEntrySize, first, last);
  for (size_t off = 0; off < bytes.size(); off += kEntrySize) entries.push_back(DecodeEntry(bytes.data() + off));
  return entries;
}

AmountSum SumAmountsWide(const std::string& fileName) {
  RecordReader reader(fileName, kEntrySize);
  AmountSum all;
  int64_t count = 0;
  while (const uint8_t* block = reader.NextBlock(count))
    for (int64_t i = 0; i < count; ++i) all.sum += EntryView(block + i * kEntrySize).amount();
  all.count = reader.count();
  return all;
}

void SumAmounts(const std::string& fileName, Money& total) {
  // Added in 128 bits so the range check comes before narrowing; on overflow `total` keeps its old
  // value.
  const __int128 sum = total + SumAmountsWide(fileName).sum;
  if (sum > INT64_MAX || sum < INT64_MIN) throw FileError(kErrOverflow, fileName);
  total = static_cast<Money>(sum);
}
