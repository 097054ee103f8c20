#include "store/changes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "store/fileio.h"
#include "store/textfile.h"

namespace {

constexpr size_t kCodeAt = 8;  // the code's place in an entry record

// Rebuilds a file of records through `scratchName`: each block of records
// read (`first` the 1-based number of its first record) goes to `pass`,
// which writes what the new file keeps of it.
using BlockPass = std::function<void(FileWriter&, const uint8_t* block, int64_t first, int64_t count)>;

void RebuildRecords(const std::string& fileName, const std::string& scratchName, size_t recordSize,
                    const BlockPass& pass) {
  ReplaceFile(fileName, scratchName, [&](FileWriter& w) {
    RecordReader reader(fileName, recordSize);
    int64_t first = 1, count = 0;
    while (const uint8_t* block = reader.NextBlock(count)) {
      pass(w, block, first, count);
      first += count;
    }
  });
}

// Every record of a block, record `n` (a record number) replaced by
// `replacement`, or left out when that is null.
void WriteBlockChanging(FileWriter& w, const uint8_t* block, int64_t first, int64_t count, size_t recordSize,
                        int64_t n, const uint8_t* replacement) {
  int64_t at = n - first;
  if (at < 0 || at >= count) {
    w.Write(block, static_cast<size_t>(count) * recordSize);
    return;
  }
  w.Write(block, static_cast<size_t>(at) * recordSize);
  if (replacement) w.Write(replacement, recordSize);
  w.Write(block + (at + 1) * recordSize, static_cast<size_t>(count - at - 1) * recordSize);
}

// Calls `each` with every record of a file of entries.
template <typename Each>
void ForEachEntry(const std::string& fileName, Each each) {
  RecordReader reader(fileName, kEntrySize);
  int64_t count = 0;
  while (const uint8_t* block = reader.NextBlock(count))
    for (int64_t i = 0; i < count; ++i) each(block + i * kEntrySize);
}

bool HasCode(const uint8_t* record, const std::string& code) { return std::memcmp(record + kCodeAt, code.data(), 2) == 0; }

// Every record of a block, those with `code` left out or, when `newCode` is
// given, written with it instead; runs of other records go out in one piece.
void WriteBlockChangingCode(FileWriter& w, const uint8_t* block, int64_t count, const std::string& code,
                           const std::string* newCode) {
  int64_t run = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* r = block + i * kEntrySize;
    if (!HasCode(r, code)) continue;
    w.Write(block + run * kEntrySize, static_cast<size_t>(i - run) * kEntrySize);
    if (newCode) {
      std::memcpy(record, r, kEntrySize);
      std::memcpy(record + kCodeAt, newCode->data(), 2);
      w.Write(record, kEntrySize);
    }
    run = i + 1;
  }
  w.Write(block + run * kEntrySize, static_cast<size_t>(count - run) * kEntrySize);
}

// Writes the categories in ascending order of their upper-cased codes, equal
// codes in the order they have: what the exchange passes of SortCategories give.
void WriteCategoriesInOrder(const std::string& fileName, std::vector<CategoryRecord> records) {
  auto key = [](const CategoryRecord& r) {
    return std::pair<uint8_t, uint8_t>(AsciiUpper(static_cast<uint8_t>(r.code[0])), AsciiUpper(static_cast<uint8_t>(r.code[1])));
  };
  std::stable_sort(records.begin(), records.end(),
                   [&](const CategoryRecord& a, const CategoryRecord& b) { return key(a) < key(b); });
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    uint8_t bytes[kCategorySize];
    for (const CategoryRecord& r : records) {
      EncodeCategory(r, bytes);
      w.Write(bytes, kCategorySize);
    }
  });
}

std::vector<CategoryRecord> AllCategories(const std::string& fileName) {
  return ReadCategories(fileName, 1, CountCategories(fileName));
}

}  // namespace

void RewriteEntry(const std::string& fileName, int64_t n, const LedgerEntry& entry) {
  if (n < 1 || n > CountEntries(fileName)) return;
  uint8_t fresh[kEntrySize];
  EncodeEntry(entry, fresh);
  RebuildRecords(fileName, ScratchNameFor(fileName), kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   WriteBlockChanging(w, block, first, count, kEntrySize, n, fresh);
                 });
}

void RemoveEntry(const std::string& fileName, int64_t n) {
  if (n < 1 || n > CountEntries(fileName)) return;
  RebuildRecords(fileName, kDeleteScratch, kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   WriteBlockChanging(w, block, first, count, kEntrySize, n, nullptr);
                 });
}

int64_t CountEntriesWithCode(const std::string& fileName, const std::string& code) {
  const std::string wanted = Fit(code, 2);
  int64_t found = 0;
  ForEachEntry(fileName, [&](const uint8_t* r) { found += HasCode(r, wanted); });
  return found;
}

void RemoveEntriesWithCode(const std::string& fileName, const std::string& code) {
  const std::string wanted = Fit(code, 2);
  RebuildRecords(fileName, kRemoveEntriesScratch, kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t, int64_t count) {
                   WriteBlockChangingCode(w, block, count, wanted, nullptr);
                 });
}

void RecodeEntryFile(const std::string& fileName, const std::string& oldCode, const std::string& newCode) {
  const std::string from = Fit(oldCode, 2), to = Fit(newCode, 2);
  if (from == to) return;  // the records would come out as they are
  RebuildRecords(fileName, ScratchNameFor(fileName), kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t, int64_t count) {
                   WriteBlockChangingCode(w, block, count, from, &to);
                 });
}

int64_t CopyEntriesWithCode(const std::string& fileName, const std::string& code, const std::string& scratchName,
                            std::optional<Money>& total) {
  const std::string wanted = Fit(code, 2);
  std::optional<ScratchRecordWriter> scratch;
  int64_t found = 0;
  __int128 sum = 0;  // wide, as SumAmounts adds
  ForEachEntry(fileName, [&](const uint8_t* r) {
    if (!HasCode(r, wanted)) return;
    if (!scratch) scratch.emplace(scratchName, kEntrySize);
    scratch->Write(r);
    sum += AmountOfRecord(r);
    ++found;
  });
  if (scratch) scratch->Close();
  total.reset();
  if (sum <= INT64_MAX && sum >= INT64_MIN) total = static_cast<Money>(sum);
  return found;
}

int64_t FindEntryLike(const std::string& fileName, const LedgerEntry& entry) {
  uint8_t wanted[kEntrySize];
  EncodeEntry(entry, wanted);
  RecordReader reader(fileName, kEntrySize);
  int64_t first = 1, count = 0;
  while (const uint8_t* block = reader.NextBlock(count)) {
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* r = block + i * kEntrySize;
      // date and code, then the note: all but the amount
      if (std::memcmp(r, wanted, 10) == 0 && std::memcmp(r + 18, wanted + 18, 40) == 0) return first + i;
    }
    first += count;
  }
  return 0;
}

void AppendCategory(const std::string& fileName, const CategoryRecord& record) {
  std::vector<CategoryRecord> records = AllCategories(fileName);
  records.push_back(record);
  WriteCategoriesInOrder(fileName, std::move(records));
}

void RewriteCategory(const std::string& fileName, int64_t k, const CategoryRecord& record) {
  std::vector<CategoryRecord> records = AllCategories(fileName);
  if (k < 1 || k > static_cast<int64_t>(records.size())) return;
  records[static_cast<size_t>(k - 1)] = record;
  WriteCategoriesInOrder(fileName, std::move(records));
}

CategoryRecord RemoveCategoryRecord(const std::string& fileName, int64_t k) {
  CategoryRecord removed = ReadCategory(fileName, k);
  if (k < 1 || k > CountCategories(fileName)) return removed;
  RebuildRecords(fileName, kRemoveCategoryScratch, kCategorySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   WriteBlockChanging(w, block, first, count, kCategorySize, k, nullptr);
                 });
  return removed;
}

void CopyFileBytes(const std::string& from, const std::string& to) {
  ReplaceFile(to, ScratchNameFor(to), [&](FileWriter& w) {
    RecordReader reader(from, 1);  // records of one byte: the file in blocks
    int64_t count = 0;
    while (const uint8_t* block = reader.NextBlock(count)) w.Write(block, static_cast<size_t>(count));
  });
}
