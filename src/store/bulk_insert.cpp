#include "store/bulk_insert.h"

#include <algorithm>
#include <numeric>

#include "store/fileio.h"
#include "store/ordering.h"

namespace {

// Where each new entry goes. InsertEntry puts an entry before the first
// record whose key is not greater than its own. Among the old records that is
// the first whose key is at most its own, found by halving over their running
// minimum; and no entry added before it stops it sooner, for one that stands
// in an earlier gap between the old records has a greater key (else the old
// record after that gap, whose key is at most the earlier entry's, would have
// stopped this one there). Within one gap the new entries therefore stand by
// key, largest first, and among equal keys the one added later first.
struct Plan {
  std::vector<uint32_t> order;  // the new entries in the order they are written
  std::vector<int64_t> gap;     // per new entry: the number of old records before it
};

Plan MakePlan(const MappedFile& file, int64_t n, const std::vector<uint8_t>& fresh, size_t count) {
  std::vector<uint64_t> low(static_cast<size_t>(n));  // running minimum of the old keys
  const int64_t whole = static_cast<int64_t>(file.size() / kEntrySize);
  uint8_t record[kEntrySize];
  for (int64_t i = 0; i < n; ++i) {
    const uint8_t* r = file.data() + i * static_cast<int64_t>(kEntrySize);
    if (i >= whole) {
      file.CopyRecord(i, kEntrySize, record);
      r = record;
    }
    uint64_t key = OrderKeyOfRecord(r);
    low[static_cast<size_t>(i)] = i == 0 ? key : std::min(key, low[static_cast<size_t>(i - 1)]);
  }
  Plan plan;
  plan.gap.resize(count);
  std::vector<uint64_t> keys(count);
  for (size_t j = 0; j < count; ++j) {
    keys[j] = OrderKeyOfRecord(fresh.data() + j * kEntrySize);
    auto at = std::partition_point(low.begin(), low.end(), [&](uint64_t m) { return m > keys[j]; });
    plan.gap[j] = at - low.begin();
  }
  plan.order.resize(count);
  std::iota(plan.order.begin(), plan.order.end(), 0u);
  std::sort(plan.order.begin(), plan.order.end(), [&](uint32_t a, uint32_t b) {
    if (plan.gap[a] != plan.gap[b]) return plan.gap[a] < plan.gap[b];
    if (keys[a] != keys[b]) return keys[a] > keys[b];
    return a > b;
  });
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
  MappedFile file(fileName);
  return Places(MakePlan(file, RecordCount(file.size(), kEntrySize), Encode(entries), entries.size()));
}

std::vector<int64_t> InsertEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  if (entries.empty()) return {};
  const std::vector<uint8_t> fresh = Encode(entries);
  MappedFile file(fileName);
  const int64_t n = RecordCount(file.size(), kEntrySize);
  const Plan plan = MakePlan(file, n, fresh, entries.size());
  const int64_t whole = static_cast<int64_t>(file.size() / kEntrySize);
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    // the old records from `from` up to the next gap, a damaged last record padded with zero bytes
    int64_t from = 0;
    auto oldRecords = [&](int64_t to) {
      int64_t direct = std::min(to, whole);
      if (direct > from) w.Write(file.data() + from * static_cast<int64_t>(kEntrySize), static_cast<size_t>(direct - from) * kEntrySize);
      uint8_t record[kEntrySize];
      for (int64_t i = std::max(from, direct); i < to; ++i) {
        file.CopyRecord(i, kEntrySize, record);
        w.Write(record, kEntrySize);
      }
      from = to;
    };
    for (uint32_t j : plan.order) {
      oldRecords(plan.gap[j]);
      w.Write(fresh.data() + j * kEntrySize, kEntrySize);
    }
    oldRecords(n);
  });
  return Places(plan);
}
