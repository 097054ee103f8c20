#include "plain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "store/categories.h"
#include "store/fileio.h"
#include "store/ordering.h"

namespace {

int64_t Count(int fd, size_t size) {
  struct stat st {};
  fstat(fd, &st);
  return RecordCount(static_cast<uint64_t>(st.st_size), size);
}

void ReadAt(int fd, int64_t n, uint8_t* out) {
  ssize_t got = pread(fd, out, kEntrySize, static_cast<off_t>((n - 1) * static_cast<int64_t>(kEntrySize)));
  for (ssize_t i = got < 0 ? 0 : got; i < static_cast<ssize_t>(kEntrySize); ++i) out[i] = 0;
}

void WriteAt(int fd, int64_t n, const uint8_t* in) {
  if (pwrite(fd, in, kEntrySize, static_cast<off_t>((n - 1) * static_cast<int64_t>(kEntrySize))) !=
      static_cast<ssize_t>(kEntrySize))
    throw std::runtime_error("write failed");
}

}  // namespace

Money PlainMainScreenRead(const std::string& entryFile, const std::string& categoryFile) {
  int fd = open(entryFile.c_str(), O_RDONLY);
  int64_t n = Count(fd, kEntrySize);
  Money total = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    ReadAt(fd, i, record);
    total += AmountOfRecord(record);
  }
  for (int64_t i = 1; i <= std::min<int64_t>(n, 20); ++i) ReadAt(fd, i, record);
  close(fd);
  int cfd = open(categoryFile.c_str(), O_RDONLY);
  int64_t c = Count(cfd, kCategorySize);
  uint8_t category[kCategorySize];
  for (int64_t i = 1; i <= std::min<int64_t>(c, 18); ++i)
    if (pread(cfd, category, kCategorySize, static_cast<off_t>((i - 1) * 18)) < 0) break;
  close(cfd);
  return total + n;
}

void PlainInsert(const std::string& entryFile, const LedgerEntry& entry) {
  int fd = open(entryFile.c_str(), O_RDWR);
  uint8_t fresh[kEntrySize], record[kEntrySize], carried[kEntrySize];
  EncodeEntry(entry, fresh);
  uint64_t key = OrderKeyOfRecord(fresh);
  int64_t n = Count(fd, kEntrySize);
  for (int64_t i = 1; i <= n; ++i) {
    ReadAt(fd, i, record);
    if (OrderKeyOfRecord(record) <= key) {
      WriteAt(fd, i, fresh);
      std::copy(record, record + kEntrySize, carried);
      for (int64_t j = i + 1; j <= n; ++j) {
        ReadAt(fd, j, record);
        WriteAt(fd, j, carried);
        std::copy(record, record + kEntrySize, carried);
      }
      WriteAt(fd, n + 1, carried);
      close(fd);
      return;
    }
  }
  WriteAt(fd, n + 1, fresh);
  close(fd);
}

void PlainResort(const std::string& entryFile) {
  int fd = open(entryFile.c_str(), O_RDWR);
  int64_t n = Count(fd, kEntrySize);
  uint8_t a[kEntrySize], b[kEntrySize];
  for (int64_t pass = 1; pass <= n; ++pass)
    for (int64_t i = 1; i <= n - 1; ++i) {
      ReadAt(fd, i, a);
      ReadAt(fd, i + 1, b);
      if (OrderKeyOfRecord(a) < OrderKeyOfRecord(b)) {
        WriteAt(fd, i, b);
        WriteAt(fd, i + 1, a);
      }
    }
  close(fd);
}
