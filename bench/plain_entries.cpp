/*
 * Lists, searches and removes entries with one call per record, numbered from 1. The code is
 * compared as two bytes at offset 8 of a record, and the note is read as 40 characters from offset
 * 18. Both removals go through PlainCopy and differ only in the test they pass it.
 */
#include "plain_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "support/plain_records.h"
#include "store/entries.h"
#include "store/fileio.h"

namespace {

// Copies the records `keep` accepts to `scratch`, then gives it the file's name.
template <typename Keep>
void PlainCopy(const std::string& entryFile, const std::string& scratch, Keep keep) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int out = open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int64_t n = PlainCount(in), written = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    PlainReadAt(in, i, record);
    // Kept records get their own count, so no gap is left: with record 2 of 3 dropped, record 3 is
    // written at place 2.
    if (keep(i, record)) PlainWriteAt(out, ++written, record);
  }
  close(out);
  close(in);
  unlink(entryFile.c_str());
  // A rename cannot cross file systems, so the scratch file has to be on the entry file's own.
  rename(scratch.c_str(), entryFile.c_str());
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

Money PlainCategoryList(const std::string& entryFile, const std::string& code, const std::string& scratchFile) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int64_t n = PlainCount(in), found = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {  // counted first, as the screen does
    PlainReadAt(in, i, record);
    if (std::memcmp(record + 8, code.data(), 2) == 0) ++found;
  }
  int out = open(scratchFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int64_t m = 0;
  for (int64_t i = 1; i <= n; ++i) {
    PlainReadAt(in, i, record);
    if (std::memcmp(record + 8, code.data(), 2) == 0) PlainWriteAt(out, ++m, record);
  }
  Money total = 0;
  for (int64_t i = 1; i <= m; ++i) {
    PlainReadAt(out, i, record);
    total += EntryView(record).amount();
  }
  for (int64_t i = 1; i <= std::min<int64_t>(m, 20); ++i) PlainReadAt(out, i, record);
  close(out);
  close(in);
  // The number of matches is added to the sum of the amounts, so the result is not the bare total.
  return total + found;
}

// The word since the last blank is tested after each character, whole and without its first
// letter. KAR and ARK both find "Markt", RKT does not. Only the note is put in capitals, so the
// search text must come in capitals already.
int64_t PlainNoteSearch(const std::string& entryFile, const std::string& searchText) {
  int in = open(entryFile.c_str(), O_RDONLY);
  int64_t n = PlainCount(in), found = 0;
  uint8_t record[kEntrySize];
  for (int64_t i = 1; i <= n; ++i) {
    PlainReadAt(in, i, record);
    std::string word;
    for (int k = 0; k < 40; ++k) {
      char c = Upper(static_cast<char>(record[18 + k]));
      word += c;
      if (c == ' ') word.clear();
      if (word == searchText || (word.size() > 1 && word.compare(1, std::string::npos, searchText) == 0)) {
        ++found;
        // An entry counts once, however many of its words match.
        break;
      }
    }
  }
  close(in);
  return found;
}

// A number outside 1 to the count matches no record, so the file is copied whole.
void PlainDeleteEntry(const std::string& entryFile, int64_t n) {
  PlainCopy(entryFile, "temp.$$$", [&](int64_t i, const uint8_t*) { return i != n; });
}

void PlainRemoveEntries(const std::string& entryFile, const std::string& code) {
  PlainCopy(entryFile, "tempfile.$$$",
            [&](int64_t, const uint8_t* record) { return std::memcmp(record + 8, code.data(), 2) != 0; });
}
