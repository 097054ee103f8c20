#include "store/bulk_insert.h"

#include <algorithm>
#include <numeric>

#include "store/date_order.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"

namespace {

std::vector<uint8_t> Encode(const std::vector<LedgerEntry>& entries) {
  std::vector<uint8_t> bytes(entries.size() * kEntrySize);
  for (size_t j = 0; j < entries.size(); ++j) EncodeEntry(entries[j], bytes.data() + j * kEntrySize);
  return bytes;
}

// The old records of a file walked for a plan, a block at a time.
void WalkFile(const std::string& fileName, InsertionPlan& plan) {
  RecordReader records(fileName, kEntrySize);
  int64_t count = 0;
  while (!plan.Placed())
    if (const uint8_t* run = records.NextBlock(count))
      plan.Walk(run, count);
    else
      break;
}

}  // namespace

std::vector<int64_t> InsertionPlaces(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  return RecordInsertionPlaces(fileName, Encode(entries));
}

std::vector<int64_t> InsertEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  return InsertRecords(fileName, Encode(entries));
}

std::vector<int64_t> RecordInsertionPlaces(const std::string& fileName, const std::vector<uint8_t>& fresh) {
  InsertionPlan plan(fresh);
  WalkFile(fileName, plan);
  return plan.Places();
}

std::vector<int64_t> InsertRecords(const std::string& fileName, const std::vector<uint8_t>& fresh) {
  if (fresh.empty()) return {};
  const FolderLock lock(fileName);
  InsertionPlan plan(fresh);
  WalkFile(fileName, plan);
  plan.Write(fileName, fresh);
  return plan.Places();
}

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
InsertionPlan::InsertionPlan(const std::vector<uint8_t>& fresh) : keys_(fresh.size() / kEntrySize) {
  for (size_t j = 0; j < keys_.size(); ++j) keys_[j] = OrderKeyOfRecord(fresh.data() + j * kEntrySize);
  order_.resize(keys_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    if (keys_[a] != keys_[b]) return keys_[a] > keys_[b];
    return a > b;
  });
  gap_.resize(keys_.size());
}

void InsertionPlan::Walk(const uint8_t* run, int64_t count) {
  // Each new entry stands before the first old record where the running
  // minimum is at most its key; the largest keys find theirs first.
  for (int64_t k = 0; k < count && placed_ < order_.size(); ++k) {
    low_ = std::min(low_, OrderKeyOfRecord(run + k * kEntrySize));
    while (placed_ < order_.size() && low_ <= keys_[order_[placed_]]) gap_[order_[placed_++]] = walked_ + k;
  }
  walked_ += count;
}

void InsertionPlan::LeaveOut(const std::vector<bool>& out) {
  std::vector<uint32_t> number(keys_.size());  // per new entry: its number among those left
  uint32_t left = 0;
  for (size_t j = 0; j < keys_.size(); ++j) number[j] = out[j] ? UINT32_MAX : left++;
  std::vector<uint64_t> keys(left);
  std::vector<int64_t> gap(left);
  std::vector<uint32_t> order;
  size_t placed = 0;
  for (size_t k = 0; k < order_.size(); ++k) {
    const uint32_t j = order_[k];
    if (number[j] == UINT32_MAX) continue;
    keys[number[j]] = keys_[j];
    gap[number[j]] = gap_[j];
    order.push_back(number[j]);
    placed += k < placed_;
  }
  keys_ = std::move(keys);
  gap_ = std::move(gap);
  order_ = std::move(order);
  placed_ = placed;
}

std::vector<int64_t> InsertionPlan::Places() const {
  std::vector<int64_t> places(order_.size());
  for (size_t k = 0; k < order_.size(); ++k) {
    const int64_t gap = k < placed_ ? gap_[order_[k]] : walked_;
    places[order_[k]] = gap + static_cast<int64_t>(k) + 1;
  }
  return places;
}

void InsertionPlan::Write(const std::string& fileName, const std::vector<uint8_t>& fresh) const {
  auto gapOf = [&](size_t k) { return k < placed_ ? gap_[order_[k]] : walked_; };
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    RecordReader records(fileName, kEntrySize);
    size_t next = 0;            // of order_
    int64_t at = 0, count = 0;  // old records written
    auto freshUpTo = [&](int64_t gap) {
      for (; next < order_.size() && gapOf(next) == gap; ++next)
        w.Write(fresh.data() + static_cast<size_t>(order_[next]) * kEntrySize, kEntrySize);
    };
    while (const uint8_t* run = records.NextBlock(count)) {
      for (int64_t done = 0; done < count;) {
        freshUpTo(at + done);
        const int64_t until = next < order_.size() ? std::min(count, gapOf(next) - at) : count;
        w.Write(run + done * kEntrySize, static_cast<size_t>(until - done) * kEntrySize);
        done = until;
      }
      at += count;
    }
    freshUpTo(at);
  });
  __int128 added = 0;
  for (uint32_t j : order_) added += EntryView(fresh.data() + static_cast<size_t>(j) * kEntrySize).amount();
  NoteTotalChange(added);
}
