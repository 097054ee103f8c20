/*
 * Reads and writes numbered fixed-size records with one positioned system call each, so the
 * descriptor's own offset is neither used nor moved.
 */
#include "support/plain_records.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "store/fileio.h"

int64_t PlainCount(int fd, size_t size) {
  struct stat st {};
  fstat(fd, &st);
  return RecordCount(static_cast<uint64_t>(st.st_size), size);
}

void PlainReadAt(int fd, int64_t n, uint8_t* out, size_t size) {
  ssize_t got = pread(fd, out, size, static_cast<off_t>((n - 1) * static_cast<int64_t>(size)));
  // After a failed or short read the rest becomes zero bytes, never leftovers of the previous
  // record.
  for (ssize_t i = got < 0 ? 0 : got; i < static_cast<ssize_t>(size); ++i) out[i] = 0;
}

void PlainWriteAt(int fd, int64_t n, const uint8_t* in, size_t size) {
  if (pwrite(fd, in, size, static_cast<off_t>((n - 1) * static_cast<int64_t>(size))) != static_cast<ssize_t>(size))
    throw std::runtime_error("write failed");
}
