/*
 * Finds the files to back up and copies them block by block into another folder. FilesEnding and
 * CopyIntoFolder both work on plain names relative to the current directory, so that directory
 * must not change between listing and copying. The copy is written through ReplaceFile, while the
 * source is read with plain system calls.
 */
#include "store/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "store/fileio.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

bool EndsWithNoCase(const std::string& name, const std::string& ending) {
  if (name.size() <= ending.size()) return false;  // ".dat" alone names no file of the kind
  // The size test above also keeps this subtraction from wrapping below zero.
  return EqualIgnoringCase(std::string_view(name).substr(name.size() - ending.size()), ending);
}

// Closes the descriptor however the copy ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

std::string DriveFolder(char letter, const std::string& mountRoot) {
  return mountRoot + "/" + std::string(1, AsciiLower(letter));
}

bool IsFolder(const std::string& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> FilesEnding(const std::string& extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (!dir) ThrowErrno(".");
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (!EndsWithNoCase(name, extension)) continue;
    struct stat st {};
    // A directory named like a data file is left out, and so is a name that stat cannot resolve.
    if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

void CopyIntoFolder(const std::string& fileName, const std::string& folder) {
  // Opened before the replacement starts, so a missing source fails before the target is touched.
  Descriptor source{open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  if (source.fd < 0) ThrowErrno(fileName);
  const std::string target = folder + "/" + fileName;
  std::vector<char> block(kBlock);
  ReplaceFile(target, ScratchNameFor(target), [&](FileWriter& w) {
    while (true) {
      ssize_t n = read(source.fd, block.data(), block.size());
      if (n < 0) {
        // A read interrupted by a signal has failed without data and is simply tried again; other
        // errors leave the callback by exception.
        if (errno == EINTR) continue;
        ThrowErrno(fileName);
      }
      if (n == 0) break;
      // Writes only what this read delivered, since a read may return less than a full block.
      w.Write(block.data(), static_cast<size_t>(n));
    }
  });
}
