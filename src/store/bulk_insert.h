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

// Where new entries go among a file's records, found in one walk over the
// records in order, a run at a time, which its user makes (and may look at
// the records in as it goes): then they are written into the file, the
// records read again as they are written, so that a file of any length
// takes little memory.
class InsertionPlan {
 public:
  // New entries, encoded: records of kEntrySize bytes, one after another.
  explicit InsertionPlan(const std::vector<uint8_t>& fresh);
  // The file's next records.
  void Walk(const uint8_t* run, int64_t count);
  // Whether every new entry's place is known already, so that the rest of
  // the file need not be walked for it.
  bool Placed() const { return placed_ == order_.size(); }
  // Leaves out the new entries marked; the others keep their order and
  // their number among those left.
  void LeaveOut(const std::vector<bool>& out);
  // Once every record of the file has been walked: the record numbers (1-based)
  // the new entries get.
  std::vector<int64_t> Places() const;
  // Then: replaces the file with its records and the new entries (`fresh`,
  // those left) in their places, crash-safely, all or none.
  void Write(const std::string& fileName, const std::vector<uint8_t>& fresh) const;

 private:
  std::vector<uint64_t> keys_;   // per new entry: its order key
  std::vector<uint32_t> order_;  // the new entries in the order they are written
  std::vector<int64_t> gap_;     // per new entry: the number of old records before it
  size_t placed_ = 0;            // of order_, those whose gap is known
  int64_t walked_ = 0;           // old records walked
  uint64_t low_ = UINT64_MAX;    // the least key of the old records walked
};
