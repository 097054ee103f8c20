#include "plain_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "store/entries.h"
#include "store/fileio.h"

namespace {

int64_t Count(int fd) {
  struct stat st {};
  fstat(fd, &st);
  return RecordCount(static_cast<uint64_t>(st.st_size), kEntrySize);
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

// Copies the records `keep` accepts to `scratch`, then gives it the file's name.
template <typename Keep>
void PlainCopy(const std::string& entryFile, const std::string& scratch, Keep keep) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int out = open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int64_t n = Count(in), written = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    ReadAt(in, i, record);
    if (keep(i, record)) WriteAt(out, ++written, record);
  }
  close(out);
  close(in);
  unlink(entryFile.c_str());
  rename(scratch.c_str(), entryFile.c_str());
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Money PlainCategoryList(const std::string& entryFile, const std::string& code, const std::string& scratchFile) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int64_t n = Count(in), found = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {  // counted first, as the screen does
    ReadAt(in, i, record);
    if (std::memcmp(record + 8, code.data(), 2) == 0) ++found;
  }
  int out = open(scratchFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int64_t m = 0;
  for (int64_t i = 1; i <= n; ++i) {
    ReadAt(in, i, record);
    if (std::memcmp(record + 8, code.data(), 2) == 0) WriteAt(out, ++m, record);
  }
  Money total = 0;
  for (int64_t i = 1; i <= m; ++i) {
    ReadAt(out, i, record);
    total += AmountOfRecord(record);
  }
  for (int64_t i = 1; i <= std::min<int64_t>(m, 20); ++i) ReadAt(out, i, record);
  close(out);
  close(in);
  return total + found;
}

int64_t PlainNoteSearch(const std::string& entryFile, const std::string& searchText) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int64_t n = Count(in), found = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    ReadAt(in, i, record);
    std::string word;
    for (int k = 0; k < 40; ++k) {
      char c = Upper(static_cast<char>(record[18 + k]));
      word += c;
      if (c == ' ') word.clear();
      if (word == searchText || (word.size() > 1 && word.compare(1, std::string::npos, searchText) == 0)) {
        ++found;
        break;
      }
    }
  }
  close(in);
  return found;
}

void PlainDeleteEntry(const std::string& entryFile, int64_t n) {
  PlainCopy(entryFile, "temp.$$$", [&](int64_t i, const uint8_t*) { return i != n; });
}

void PlainRemoveEntries(const std::string& entryFile, const std::string& code) {
  PlainCopy(entryFile, "tempfile.$$$",
            [&](int64_t, const uint8_t* record) { return std::memcmp(record + 8, code.data(), 2) != 0; });
}
