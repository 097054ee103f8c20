// The changes the entry and category screens make to the year's files, and
// the scans they rest on. Every change replaces its data file in one step
// (ReplaceFile): after a failure the file is as before or as after, never half
// changed. Records are read and written a block at a time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/categories.h"
#include "store/entries.h"

// The scratch files through which data files are replaced, in the current directory.
inline constexpr const char* kDeleteScratch = "temp.$$$";          // one entry deleted
inline constexpr const char* kRemoveEntriesScratch = "tempfile.$$$";  // a category's entries removed
inline constexpr const char* kRemoveCategoryScratch = "tempkeys.$$$"; // a category removed

// Entry n (1-based) rewritten at its own number; the order of the file stays.
void RewriteEntry(const std::string& fileName, int64_t n, const LedgerEntry& entry);

// Entry n removed: every other record, in order, through "temp.$$$".
void RemoveEntry(const std::string& fileName, int64_t n);

// A change prepared from an earlier read (a screen read record n and the user
// decided while it waited) is made only on that record: under the folder
// lock, it is looked for at n and, when n holds other bytes now, as the first
// record with the same bytes; when no record holds them, nothing changes.

// Where the record read as number n, `asRead` (`recordSize` bytes), stands
// now: n, else the first record with its bytes, else 0. The caller holds the
// folder lock.
int64_t FindRecordAgain(const std::string& fileName, size_t recordSize, int64_t n, const uint8_t* asRead);

// Entry n, read as `asRead`, rewritten as `entry` where it stands now; the
// number it was written at, or 0 when no entry holds `asRead` any more.
int64_t RewriteEntryAsRead(const std::string& fileName, int64_t n, const LedgerEntry& asRead,
                           const LedgerEntry& entry);

// Entry n, read as `asRead`, removed where it stands now; false when no entry holds `asRead` any more.
bool RemoveEntryAsRead(const std::string& fileName, int64_t n, const LedgerEntry& asRead);

// How many entries carry exactly this code.
int64_t CountEntriesWithCode(const std::string& fileName, const std::string& code);

// Every entry with this code removed, the others kept in order, through "tempfile.$$$".
void RemoveEntriesWithCode(const std::string& fileName, const std::string& code);

// Every entry with `oldCode` given `newCode`, all of them or (after a
// failure) none; nothing else changes.
void RecodeEntryFile(const std::string& fileName, const std::string& oldCode, const std::string& newCode);

// The entries with this code, in file order, written to the scratch file
// `scratchName` (created only when there is one); `total` receives the sum of
// their amounts, or nothing when the sum leaves the range of Money (only
// damaged amounts can). Returns how many there are.
int64_t CopyEntriesWithCode(const std::string& fileName, const std::string& code, const std::string& scratchName,
                            std::optional<Money>& total);

// The number of the first entry with this date, code and note (the amount
// is not compared), or 0 when there is none.
int64_t FindEntryLike(const std::string& fileName, const LedgerEntry& entry);

// The bytes of a category file of these records in ascending order of their
// upper-cased codes, equal codes in the order they have: what the exchange
// passes of SortCategories give.
std::string CategoriesInOrder(std::vector<CategoryRecord> records);

// A category added as the last record, then the file put in code order
// (SortCategories), both in one replacement.
void AppendCategory(const std::string& fileName, const CategoryRecord& record);

// Category k, read as `asRead`, given `edited` where it stands now, the file
// put in code order, and every entry with the old code given the new one:
// one change of both files (ChangeTwoFiles), so that the entries never keep
// a code their category left. False, changing nothing, when no category
// holds `asRead` any more.
bool RecodeCategory(const std::string& categoryFile, int64_t k, const CategoryRecord& asRead,
                    const CategoryRecord& edited, const std::string& entryFile);

// Every entry with this code removed, through "tempfile.$$$", once its
// category is gone from the category file: done as a change of both files,
// so that a cut leaves the entries to go at the next start.
void RemoveEntriesOfRemovedCategory(const std::string& categoryFile, const std::string& entryFile,
                                    const std::string& code);

// A new year's pair as one change of both files: its category file a copy of
// `fromCategories`, its entry file made, empty, when missing.
void MakeYearFiles(const std::string& fromCategories, const std::string& categoryFile, const std::string& entryFile);

// Category k removed, the others kept in order, through "tempkeys.$$$";
// returns the removed record.
CategoryRecord RemoveCategoryRecord(const std::string& fileName, int64_t k);

// Category k, read as `asRead`, removed where it stands now; false when no
// category holds `asRead` any more.
bool RemoveCategoryAsRead(const std::string& fileName, int64_t k, const CategoryRecord& asRead);

// `to` replaced by a byte-for-byte copy of `from`.
void CopyFileBytes(const std::string& from, const std::string& to);
