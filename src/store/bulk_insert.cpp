#include "store/bulk_insert.h"

#include <algorithm>
#include <numeric>

#include "store/date_order.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"

namespace {

// Where each new entry goes. InsertEntry puts an entry before the first
// record whose key is not greater than its own. Among the old records that is
// the first whose key is at most its own, the first where their running
// minimum is; and no entry added before it stops it sooner, for one that
// stands in an earlier gap between the old records has a greater key (else
// the old record after that gap, whose key is at most the earlier entry's,
// would have stopped this one there). Within one gap the new entries
// therefore stand by key, largest first, and among equal keys the one added
// later first; and a greater key never stands in a later gap, so that order
// is the order of them all, and one walk over the old records, as far as the
// smallest new key's place, finds their gaps.
struct Plan {
  std::vector<uint32_t> order;  // the new entries in the order they are written
  std::vector<int64_t> gap;     // per new entry: the number of old records before it
};

Plan MakePlan(const MappedRecords& records, const std::vector<uint8_t>& fresh, size_t count) {
  std::vector<uint64_t> keys(count);
  for (size_t j = 0; j < count; ++j) keys[j] = OrderKeyOfRecord(fresh.data() + j * kEntrySize);
  Plan plan;
  plan.order.resize(count);
  std::iota(plan.order.begin(), plan.order.end(), 0u);
  std::sort(plan.order.begin(), plan.order.end(), [&](uint32_t a, uint32_t b) {
    if (keys[a] != keys[b]) return keys[a] > keys[b];
    return a > b;
  });
  plan.gap.resize(count);
  const int64_t n = records.count();
  int64_t i = 0;
  uint64_t low = n > 0 ? OrderKeyOfRecord(records.record(0)) : 0;  // the least key of the old records up to i
  for (uint32_t j : plan.order) {
    while (i < n && low > keys[j]) {
      if (++i < n) low = std::min(low, OrderKeyOfRecord(records.record(i)));
    }
    plan.gap[j] = i;
  }
  return plan;
}

std::vector<int64_t> Places(const Plan& plan) {
  std::vector<int64_t> places(plan.order.size());
  for (size_t k = 0; k < plan.order.size(); ++k)
    places[plan.order[k]] = plan.gap[plan.order[k]] + static_cast<int64_t>(k) + 1;
  return places;
}

std::vector<uint8_t> Encode(const std::vector<LedgerEntry>& entries) {
  std::vector<uint8_t> bytes(entries.size() * kEntrySize);
  for (size_t j = 0; j < entries.size(); ++j) EncodeEntry(entries[j], bytes.data() + j * kEntrySize);
  return bytes;
}

}  // namespace

std::vector<int64_t> InsertionPlaces(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  return RecordInsertionPlaces(fileName, Encode(entries));
}

std::vector<int64_t> InsertEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  return InsertRecords(fileName, Encode(entries));
}

std::vector<int64_t> RecordInsertionPlaces(const std::string& fileName, const std::vector<uint8_t>& fresh) {
  const MappedRecords records(fileName, kEntrySize);
  return Places(MakePlan(records, fresh, fresh.size() / kEntrySize));
}

std::vector<int64_t> InsertRecords(const std::string& fileName, const std::vector<uint8_t>& fresh) {
  const size_t count = fresh.size() / kEntrySize;
  if (count == 0) return {};
  const FolderLock lock(fileName);
  const MappedRecords records(fileName, kEntrySize);
  const Plan plan = MakePlan(records, fresh, count);
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    // the old records up to each new one's gap, then the rest
    int64_t from = 0;
    for (uint32_t j : plan.order) {
      records.WriteRange(w, from, plan.gap[j]);
      from = plan.gap[j];
      w.Write(fresh.data() + j * kEntrySize, kEntrySize);
    }
    records.WriteRange(w, from, records.count());
  });
  __int128 added = 0;
  for (size_t j = 0; j < count; ++j) added += EntryView(fresh.data() + j * kEntrySize).amount();
  if (added <= INT64_MAX && added >= INT64_MIN) NoteTotalChange(static_cast<Money>(added));
  return Places(plan);
}
