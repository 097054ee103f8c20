/*
 * Changes entry and category files, either by streaming blocks of records through a scratch file
 * or by composing the new contents in memory, and scans them for counts, copies and lookups.
 * RebuildRecords drives the streaming, and a pass given by the caller decides what each block
 * contributes. The AsRead functions find a record's present number and hand it to the plain
 * functions, which take the folder lock again, so FolderLock has to allow nesting. Functions that
 * rebuild an entry file report the difference in its total to NoteTotalChange after the
 * replacement, while changes spanning both files go to ChangeTwoFiles.
 */
#include "store/changes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/lock.h"
#include "store/textfile.h"

namespace {

// Rebuilds a file of records through `scratchName`: each block of records
// read (`first` the 1-based number of its first record) goes to `pass`,
// which writes what the new file keeps of it.
using BlockPass = std::function<void(FileWriter&, const uint8_t* block, int64_t first, int64_t count)>;

void RebuildRecords(const std::string& fileName, const std::string& scratchName, size_t recordSize,
                    const BlockPass& pass) {
  ReplaceFile(fileName, scratchName, [&](FileWriter& w) {
    // The reader lives only inside the callback, so the old file is no longer being read once the
    // callback returns.
    RecordReader reader(fileName, recordSize);
    int64_t first = 1, count = 0;
    while (const uint8_t* block = reader.NextBlock(count)) {
      pass(w, block, first, count);
      // Keeps `first` 1-based across blocks: after a block of 100 records the next one starts at
      // 101.
      first += count;
    }
  });
}

// Every record of a block, record `n` (a record number) replaced by
// `replacement`, or left out when that is null.
void WriteBlockChanging(FileWriter& w, const uint8_t* block, int64_t first, int64_t count, size_t recordSize,
                        int64_t n, const uint8_t* replacement) {
  // `at` is the 0-based place of record n in this block. With `first` 101, `count` 100 and n 103
  // it is 2: two records go out, then the replacement if there is one, then the remaining 97.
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

// Every record of a block, those with the code of key `codeKey` left out or,
// when `newCode` is given, written with it instead; runs of other records go
// out in one piece. The sum of the amounts of those records, wide.
__int128 WriteBlockChangingCode(FileWriter& w, const uint8_t* block, int64_t count, uint16_t codeKey,
                                const std::string* newCode) {
  // `run` is the first record not yet written. With matches at 1 and 2 in a block of five, record
  // 0 goes out, then an empty piece, then records 3 and 4 after the loop.
  int64_t run = 0;
  uint8_t record[kEntrySize];
  __int128 matched = 0;
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* r = block + i * kEntrySize;
    const EntryView e(r);
    if (e.codeKey() != codeKey) continue;
    matched += e.amount();
    w.Write(block + run * kEntrySize, static_cast<size_t>(i - run) * kEntrySize);
    if (newCode) {
      // The block is read-only, so the record is changed in a local copy; everything but the code,
      // the amount included, is carried over.
      std::memcpy(record, r, kEntrySize);
      SetEntryCode(record, *newCode);
      w.Write(record, kEntrySize);
    }
    run = i + 1;
  }
  w.Write(block + run * kEntrySize, static_cast<size_t>(count - run) * kEntrySize);
  return matched;
}

// The amount of record n of a block, when the block holds it.
void AmountIn(const uint8_t* block, int64_t first, int64_t count, int64_t n, Money& amount) {
  // A block without record n leaves `amount` alone, so calling this for each block in turn keeps
  // the value found in the one that holds it.
  if (n >= first && n < first + count) amount = EntryView(block + (n - first) * kEntrySize).amount();
}

}  // namespace

void RewriteEntry(const std::string& fileName, int64_t n, const LedgerEntry& entry) {
  const FolderLock lock(fileName);
  // Checked under the lock, so the count still holds when the rebuild runs. A number outside the
  // file changes nothing and reports no difference.
  if (n < 1 || n > CountEntries(fileName)) return;
  uint8_t fresh[kEntrySize];
  EncodeEntry(entry, fresh);
  Money old = 0;
  RebuildRecords(fileName, ScratchNameFor(fileName), kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   AmountIn(block, first, count, n, old);
                   WriteBlockChanging(w, block, first, count, kEntrySize, n, fresh);
                 });
  // The new amount is taken from the encoded bytes, as the file now holds it. Widening before the
  // subtraction keeps extreme amounts from overflowing; 500 in place of 300 reports 200.
  NoteTotalChange(static_cast<__int128>(EntryView(fresh).amount()) - old);
}

void RemoveEntry(const std::string& fileName, int64_t n) {
  const FolderLock lock(fileName);
  if (n < 1 || n > CountEntries(fileName)) return;
  Money old = 0;
  RebuildRecords(fileName, kDeleteScratch, kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   AmountIn(block, first, count, n, old);
                   WriteBlockChanging(w, block, first, count, kEntrySize, n, nullptr);
                 });
  // Widened before the negation, because the smallest 64-bit amount has no positive counterpart in
  // 64 bits.
  NoteTotalChange(-static_cast<__int128>(old));
}

int64_t FindRecordAgain(const std::string& fileName, size_t recordSize, int64_t n, const uint8_t* asRead) {
  RecordReader reader(fileName, recordSize);
  if (n >= 1 && n <= reader.count()) {
    // Trying the old number first matters when identical records exist: if records 2 and 5 hold
    // the same bytes and 5 was read, 5 is returned, where a scan alone would return 2. It also
    // spares the scan when nothing has moved.
    const std::vector<uint8_t> now = ReadRecords(fileName, recordSize, n, n);
    if (std::memcmp(now.data(), asRead, recordSize) == 0) return n;
  }
  int64_t first = 1, count = 0;
  while (const uint8_t* block = reader.NextBlock(count)) {
    for (int64_t i = 0; i < count; ++i)
      if (std::memcmp(block + static_cast<size_t>(i) * recordSize, asRead, recordSize) == 0) return first + i;
    first += count;
  }
  return 0;
}

namespace {

// Where the entry read as record n stands now (0: gone); under the caller's lock.
int64_t EntryAgain(const std::string& fileName, int64_t n, const LedgerEntry& asRead) {
  uint8_t bytes[kEntrySize];
  // The search compares encoded bytes, so the entry is found only when encoding `asRead` gives
  // exactly what the file stores, in every field.
  EncodeEntry(asRead, bytes);
  return FindRecordAgain(fileName, kEntrySize, n, bytes);
}

// The same for the category read as record k.
int64_t CategoryAgain(const std::string& fileName, int64_t k, const CategoryRecord& asRead) {
  uint8_t bytes[kCategorySize];
  EncodeCategory(asRead, bytes);
  return FindRecordAgain(fileName, kCategorySize, k, bytes);
}

}  // namespace

int64_t RewriteEntryAsRead(const std::string& fileName, int64_t n, const LedgerEntry& asRead,
                           const LedgerEntry& entry) {
  // Held across both the search and the rewrite, so that the number found still belongs to the
  // same record when RewriteEntry uses it.
  const FolderLock lock(fileName);
  const int64_t at = EntryAgain(fileName, n, asRead);
  if (at != 0) RewriteEntry(fileName, at, entry);
  return at;
}

bool RemoveEntryAsRead(const std::string& fileName, int64_t n, const LedgerEntry& asRead) {
  // As in RewriteEntryAsRead, one lock spans search and change; released between them, the number
  // could come to mean another entry.
  const FolderLock lock(fileName);
  const int64_t at = EntryAgain(fileName, n, asRead);
  if (at != 0) RemoveEntry(fileName, at);
  return at != 0;
}

int64_t CountEntriesWithCode(const std::string& fileName, const std::string& code) {
  // The code is brought to its stored width before the key is made, so a one-character code
  // matches entries that hold it padded with a blank.
  const uint16_t wanted = CodeKeyOf(Fit(code, kCodeSize));
  int64_t found = 0;
  ForEachEntry(fileName, [&](const uint8_t* r) { found += EntryView(r).codeKey() == wanted; });
  return found;
}

void RemoveEntriesWithCode(const std::string& fileName, const std::string& code) {
  const FolderLock lock(fileName);
  const uint16_t wanted = CodeKeyOf(Fit(code, kCodeSize));
  __int128 removed = 0;
  RebuildRecords(fileName, kRemoveEntriesScratch, kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t, int64_t count) {
                   // Each block returns only its own matches, so the sum has to build up over all
                   // blocks before it is reported.
                   removed += WriteBlockChangingCode(w, block, count, wanted, nullptr);
                 });
  NoteTotalChange(-removed);
}

void RecodeEntryFile(const std::string& fileName, const std::string& oldCode, const std::string& newCode) {
  const std::string from = Fit(oldCode, kCodeSize), to = Fit(newCode, kCodeSize);
  if (from == to) return;  // the records would come out as they are
  const FolderLock lock(fileName);
  RebuildRecords(fileName, ScratchNameFor(fileName), kEntrySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t, int64_t count) {
                   WriteBlockChangingCode(w, block, count, CodeKeyOf(from), &to);
                 });
  // Recoding leaves the amounts as they are, so the difference in the total is zero.
  NoteTotalChange(0);
}

int64_t CopyEntriesWithCode(const std::string& fileName, const std::string& code, const std::string& scratchName,
                            std::optional<Money>& total) {
  const uint16_t wanted = CodeKeyOf(Fit(code, kCodeSize));
  std::optional<ScratchRecordWriter> scratch;
  int64_t found = 0;
  __int128 sum = 0;  // wide, as SumAmounts adds
  ForEachEntry(fileName, [&](const uint8_t* r) {
    const EntryView entry(r);
    if (entry.codeKey() != wanted) return;
    if (!scratch) scratch.emplace(scratchName, kEntrySize);
    scratch->Write(r);
    sum += entry.amount();
    ++found;
  });
  if (scratch) scratch->Close();
  // Cleared first, so that a value the caller passed in does not survive when the sum does not
  // fit. With no matching entries the sum is 0 and `total` becomes 0, not empty.
  total.reset();
  if (sum <= INT64_MAX && sum >= INT64_MIN) total = static_cast<Money>(sum);
  return found;
}

int64_t FindEntryLike(const std::string& fileName, const LedgerEntry& entry) {
  uint8_t bytes[kEntrySize];
  // Encoding the sought entry puts its date, code and note in their stored form, so they can be
  // compared directly with the fields of each record.
  EncodeEntry(entry, bytes);
  const EntryView wanted(bytes);
  RecordReader reader(fileName, kEntrySize);
  int64_t first = 1, count = 0;
  while (const uint8_t* block = reader.NextBlock(count)) {
    for (int64_t i = 0; i < count; ++i) {
      const EntryView r(block + i * kEntrySize);
      if (r.date() == wanted.date() && r.code() == wanted.code() && r.note() == wanted.note()) return first + i;
    }
    first += count;
  }
  return 0;
}

std::string CategoriesInOrder(std::vector<CategoryRecord> records) {
  // CategoryOrderKey reads two characters of each code, so the codes must already have at least
  // that length here; EncodeCategory fits them to width only after the sort.
  std::stable_sort(records.begin(), records.end(), [](const CategoryRecord& a, const CategoryRecord& b) {
    return CategoryOrderKey(a.code) < CategoryOrderKey(b.code);
  });
  std::string bytes(records.size() * kCategorySize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeCategory(records[i], reinterpret_cast<uint8_t*>(&bytes[i * kCategorySize]));
  return bytes;
}

void AppendCategory(const std::string& fileName, const CategoryRecord& record) {
  // Covers the read as well as the replacement: a category added by another holder of the lock in
  // between would otherwise be lost when the whole file is rewritten.
  const FolderLock lock(fileName);
  std::vector<CategoryRecord> records = AllCategories(fileName);
  records.push_back(record);
  ReplaceFileWith(fileName, CategoriesInOrder(std::move(records)));
}

bool RecodeCategory(const std::string& categoryFile, int64_t k, const CategoryRecord& asRead,
                    const CategoryRecord& edited, const std::string& entryFile) {
  const FolderLock lock(categoryFile);
  const int64_t at = CategoryAgain(categoryFile, k, asRead);
  if (at == 0) return false;
  // The list is read afresh under the lock, so other categories keep any changes made since the
  // screen read them; only the record found again is exchanged. `at` is 1-based, hence the
  // subtraction below.
  std::vector<CategoryRecord> records = AllCategories(categoryFile);
  records[static_cast<size_t>(at - 1)] = edited;
  ChangeTwoFiles({.categoryFile = categoryFile,
                  .categories = CategoriesInOrder(std::move(records)),
                  .entryFile = entryFile,
                  .entryStep = TwoFileChange::EntryStep::kRecode,
                  .code = asRead.code,
                  .newCode = edited.code});
  return true;
}

void RemoveEntriesOfRemovedCategory(const std::string& categoryFile, const std::string& entryFile,
                                    const std::string& code) {
  // No new category contents are passed, since the record has already left that file and only the
  // entries remain to be dealt with.
  ChangeTwoFiles({.categoryFile = categoryFile,
                  .categories = std::nullopt,
                  .entryFile = entryFile,
                  .entryStep = TwoFileChange::EntryStep::kRemoveCode,
                  .code = code,
                  .newCode = ""});
}

void MakeYearFiles(const std::string& fromCategories, const std::string& categoryFile, const std::string& entryFile) {
  const FolderLock lock(categoryFile);
  // The source is read in full while the arguments are built, so a read that throws ends the call
  // before either file of the new year is touched.
  ChangeTwoFiles({.categoryFile = categoryFile,
                  .categories = WholeFile(fromCategories),
                  .entryFile = entryFile,
                  .entryStep = TwoFileChange::EntryStep::kCreate,
                  .code = "",
                  .newCode = ""});
}

CategoryRecord RemoveCategoryRecord(const std::string& fileName, int64_t k) {
  const FolderLock lock(fileName);
  // Read before the rebuild drops it. For a number outside the file the caller gets whatever
  // ReadCategory returns for it, and nothing is removed, so the return value alone does not prove
  // a removal.
  CategoryRecord removed = ReadCategory(fileName, k);
  if (k < 1 || k > CountCategories(fileName)) return removed;
  RebuildRecords(fileName, kRemoveCategoryScratch, kCategorySize,
                 [&](FileWriter& w, const uint8_t* block, int64_t first, int64_t count) {
                   WriteBlockChanging(w, block, first, count, kCategorySize, k, nullptr);
                 });
  return removed;
}

bool RemoveCategoryAsRead(const std::string& fileName, int64_t k, const CategoryRecord& asRead) {
  // Keeps the number found valid until RemoveCategoryRecord has used it.
  const FolderLock lock(fileName);
  const int64_t at = CategoryAgain(fileName, k, asRead);
  if (at != 0) RemoveCategoryRecord(fileName, at);
  return at != 0;
}

void CopyFileBytes(const std::string& from, const std::string& to) {
  // Taken for the destination, the file being replaced; `from` is only read.
  const FolderLock lock(to);
  ReplaceFile(to, ScratchNameFor(to), [&](FileWriter& w) {
    RecordReader reader(from, 1);  // records of one byte: the file in blocks
    int64_t count = 0;
    while (const uint8_t* block = reader.NextBlock(count)) w.Write(block, static_cast<size_t>(count));
  });
}
