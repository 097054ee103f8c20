/*
 * Works on the file itself with one call per record, numbering records from 1. Insert and re-sort
 * compare the same order key, larger keys first, and keep no more than three records in memory.
 * Each function opens and closes the file itself, so they share no state.
 */
#include "plain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/plain_records.h"
#include "store/categories.h"
#include "store/date_order.h"
#include "store/fileio.h"

Money PlainMainScreenRead(const std::string& entryFile, const std::string& categoryFile) {
  int fd = open(entryFile.c_str(), O_RDONLY);
  int64_t n = PlainCount(fd, kEntrySize);
  Money total = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    PlainReadAt(fd, i, record);
    total += EntryView(record).amount();
  }
  for (int64_t i = 1; i <= std::min<int64_t>(n, 20); ++i) PlainReadAt(fd, i, record);
  close(fd);
  int cfd = open(categoryFile.c_str(), O_RDONLY);
  int64_t c = PlainCount(cfd, kCategorySize);
  uint8_t category[kCategorySize];
  for (int64_t i = 1; i <= std::min<int64_t>(c, 18); ++i)
    if (pread(cfd, category, kCategorySize, static_cast<off_t>((i - 1) * 18)) < 0) break;
  close(cfd);
  return total + n;
}

// The entry goes before the first record whose key is not larger, so ahead of its equals: 7 put
// into 9, 7, 5 gives 9, new 7, 7, 5. From there each record is read before the carried one
// overwrites it, and the last lands at n + 1.
void PlainInsert(const std::string& entryFile, const LedgerEntry& entry) {
  int fd = open(entryFile.c_str(), O_RDWR);
  uint8_t fresh[kEntrySize], record[kEntrySize], carried[kEntrySize];
  EncodeEntry(entry, fresh);
  uint64_t key = OrderKeyOfRecord(fresh);
  int64_t n = PlainCount(fd, kEntrySize);
  for (int64_t i = 1; i <= n; ++i) {
    PlainReadAt(fd, i, record);
    if (OrderKeyOfRecord(record) <= key) {
      PlainWriteAt(fd, i, fresh);
      std::copy(record, record + kEntrySize, carried);
      for (int64_t j = i + 1; j <= n; ++j) {
        PlainReadAt(fd, j, record);
        PlainWriteAt(fd, j, carried);
        std::copy(record, record + kEntrySize, carried);
      }
      PlainWriteAt(fd, n + 1, carried);
      close(fd);
      return;
    }
  }
  // Reached when every key is larger or the file is empty.
  PlainWriteAt(fd, n + 1, fresh);
  close(fd);
}

void PlainResort(const std::string& entryFile) {
  int fd = open(entryFile.c_str(), O_RDWR);
  int64_t n = PlainCount(fd, kEntrySize);
  uint8_t a[kEntrySize], b[kEntrySize];
  // Each pass carries the smallest key left to the end, so n passes are enough for any order. All
  // are made even if the file is already sorted.
  for (int64_t pass = 1; pass <= n; ++pass)
    for (int64_t i = 1; i <= n - 1; ++i) {
      PlainReadAt(fd, i, a);
      PlainReadAt(fd, i + 1, b);
      if (OrderKeyOfRecord(a) < OrderKeyOfRecord(b)) {
        PlainWriteAt(fd, i, b);
        PlainWriteAt(fd, i + 1, a);
      }
    }
  close(fd);
}
