#include "store/date_order.h"

#include <algorithm>
#include <numeric>
#include <queue>

#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"

namespace {

uint64_t Digit(uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

uint64_t KeyOf(const char* date, const char* code) { return OrderKeyOn(OrderDayOf(date), code); }

std::vector<uint64_t> KeysOf(const MappedRecords& records) {
  std::vector<uint64_t> keys(static_cast<size_t>(records.count()));
  for (int64_t i = 0; i < records.count(); ++i) keys[static_cast<size_t>(i)] = OrderKeyOfRecord(records.record(i));
  return keys;
}

}  // namespace

// Each digit weighed apart, not one after the other: a re-sort or a check
// computes one key per record.
uint64_t OrderDayOf(const char* date) {
  auto digit = [&](int p) { return Digit(static_cast<uint8_t>(date[p])); };
  // YY MM DD of MM-DD-YY
  return digit(6) * 100000 + digit(7) * 10000 + digit(0) * 1000 + digit(1) * 100 + digit(3) * 10 + digit(4);
}

uint64_t OrderKeyOfRecord(const uint8_t* record) {
  const EntryView entry(record);
  return KeyOf(entry.date().data(), entry.code().data());
}

double OrderKey(const LedgerEntry& entry) {
  std::string date = Fit(entry.date, kDateSize), code = Fit(entry.code, kCodeSize);
  return static_cast<double>(KeyOf(date.data(), code.data()));
}

int64_t InsertEntry(const std::string& fileName, const LedgerEntry& entry) {
  uint8_t fresh[kEntrySize];
  EncodeEntry(entry, fresh);
  uint64_t key = OrderKeyOfRecord(fresh);
  const FolderLock lock(fileName);
  const MappedRecords records(fileName, kEntrySize);
  const int64_t n = records.count();
  int64_t at = n;  // 0-based place of the new record
  for (int64_t i = 0; i < n; ++i) {
    if (OrderKeyOfRecord(records.record(i)) <= key) {
      at = i;
      break;
    }
  }
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    records.WriteRange(w, 0, at);
    w.Write(fresh, kEntrySize);
    records.WriteRange(w, at, n);
  });
  NoteTotalChange(entry.amount);
  return at + 1;
}

std::vector<uint32_t> OrderAfterPasses(const std::vector<uint64_t>& keys, int64_t passes) {
  const auto n = static_cast<int64_t>(keys.size());
  std::vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  // Larger keys first; equal keys keep their order (a pass never exchanges them).
  auto before = [&](uint32_t a, uint32_t b) { return keys[a] > keys[b] || (keys[a] == keys[b] && a < b); };
  if (passes <= 0 || n < 2) return order;
  std::vector<uint32_t> sorted = order;
  std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
  // A record moves at most one place toward the front per pass; once every
  // record has made its moves, further passes change nothing.
  int64_t needed = 0;
  for (int64_t pos = 0; pos < n; ++pos) needed = std::max<int64_t>(needed, sorted[static_cast<size_t>(pos)] - pos);
  if (passes >= needed) return sorted;

  auto worse = [&](uint32_t a, uint32_t b) { return before(b, a); };  // max-heap on `before`
  std::priority_queue<uint32_t, std::vector<uint32_t>, decltype(worse)> buffer(worse);
  size_t out = 0;
  for (int64_t i = 0; i < n; ++i) {
    buffer.push(static_cast<uint32_t>(i));
    if (static_cast<int64_t>(buffer.size()) > passes) {
      order[out++] = buffer.top();
      buffer.pop();
    }
  }
  std::vector<uint32_t> rest;
  while (!buffer.empty()) {
    rest.push_back(buffer.top());
    buffer.pop();
  }
  for (uint32_t r : rest) order[out++] = r;
  return order;
}

void ResortEntryFile(const std::string& fileName, int64_t passes) {
  const FolderLock lock(fileName);
  const MappedRecords records(fileName, kEntrySize);
  if (records.count() < 2 || passes <= 0) return;
  std::vector<uint32_t> order = OrderAfterPasses(KeysOf(records), passes);
  bool moved = false;
  for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) return;
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    // runs of records that stay together are written in one piece
    size_t i = 0;
    while (i < order.size()) {
      size_t j = i + 1;
      while (j < order.size() && order[j] == order[j - 1] + 1) ++j;
      records.WriteRange(w, order[i], static_cast<int64_t>(order[j - 1]) + 1);
      i = j;
    }
  });
  NoteTotalChange(0);
}
