/*
 * Decides whether writing to a path would hit one of the ledger's own files in the current folder.
 * An existing path is compared by file identity with every data file there; a missing one is
 * followed through its links to the place where it would be created, and that name and folder are
 * checked.
 */
#include "store/data_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "store/settings.h"

namespace {

// A device and inode pair names one file however it is reached, so hard links compare equal;
// symbolic links do too, as the callers use stat, which follows them.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether an existing file is one of the folder's data files (their names in any case).
bool IsADataFile(const struct stat& file) {
  DIR* folder = opendir(".");
  if (!folder) ThrowErrno(".");
  bool found = false;
  while (dirent* e = readdir(folder)) {
    struct stat data {};
    // The name is tested first, so only data files cost a stat; one that cannot be examined, such
    // as a dangling link, is passed over.
    if (IsDataFileName(e->d_name) && stat(e->d_name, &data) == 0 && SameFile(file, data)) {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

// The path a missing file would be created at: where a link (dangling) points, link after link.
std::filesystem::path CreatedAt(std::filesystem::path path) {
  // The bound ends a circle of links. A relative target counts from the link's own folder:
  // out/r.txt pointing to ../2024PWL.DAT gives out/../2024PWL.DAT, while an absolute target
  // replaces the path.
  for (int links = 0; links < 40; ++links) {
    char to[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), to, sizeof to);
    if (n < 0 || n == static_cast<ssize_t>(sizeof to)) break;
    path = path.parent_path() / std::filesystem::path(std::string(to, static_cast<size_t>(n)));
  }
  return path;
}

}  // namespace

bool IsDataFileName(std::string_view name) {
  if (EqualIgnoringCase(name, kSettingsFileName)) return true;
  // The length test comes first because the digit test reads four characters.
  if (name.size() < 4 || !std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::string_view rest = name.substr(4);
  return EqualIgnoringCase(rest, "PWL.DAT") || EqualIgnoringCase(rest, "CATS.DAT");
}

void RefuseDataFileAsOutput(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) {
    if (IsADataFile(file)) throw FileError(EACCES, path);
    return;
  }
  // A year file that does not exist yet is refused as well, since text written there would later
  // be opened as that year's data.
  const std::filesystem::path made = CreatedAt(path);
  const std::filesystem::path folder = made.has_parent_path() ? made.parent_path() : ".";
  struct stat here {}, there {};
  if (IsDataFileName(made.filename().string()) && stat(".", &here) == 0 && stat(folder.c_str(), &there) == 0 &&
      SameFile(here, there))
    throw FileError(EACCES, path);
}
