#include "store/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/process.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"

namespace {

int folderLockFd = -1;
int folderLockHolders = 0;

// A lock file, made when missing, never through a link planted at its name;
// -1 with errno set when it cannot be opened.
int OpenLockFile(const char* name) {
  int fd = OpenOrCreate(name, O_RDWR | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) {
    fd = open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // made by another user
    if (fd < 0 && errno == ENOENT) errno = EACCES;       // none yet, in a folder this user may not write
  }
  return fd;
}

}  // namespace

FolderLock::FolderLock(const std::string& dataName) {
  if (folderLockHolders++ > 0) return;
  try {
    const int fd = OpenLockFile(kLockFileName);
    if (fd < 0) ThrowErrno(dataName);  // the user knows the data file, not the lock file
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      throw FileError(error, dataName);
    }
    folderLockFd = fd;
    BeginLockedWork();
    CompleteUnfinishedChangeLocked();
  } catch (...) {
    if (folderLockFd >= 0) {
      EndLockedWork();
      close(folderLockFd);
    }
    folderLockFd = -1;
    --folderLockHolders;
    throw;
  }
}

FolderLock::~FolderLock() {
  if (--folderLockHolders > 0) return;
  EndLockedWork();  // the step the changes under it made goes into the history while it is held
  close(folderLockFd);  // lets go of the lock
  folderLockFd = -1;
}

SessionLock::SessionLock() {
  const int fd = OpenLockFile(kSessionFileName);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Written in place, never replaced: a new file would not carry the lock.
    // The number only informs; a file this program may not write goes without it.
    const std::string pid = std::to_string(ProcessId()) + "\n";
    if (ftruncate(fd, 0) == 0) {
      const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
      (void)written;
    }
    fd_ = fd;
    return;
  }
  if (errno != EWOULDBLOCK) {
    close(fd);
    return;
  }
  heldByAnother_ = true;
  char text[24] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  close(fd);
  if (n > 0) holder_ = std::strtol(text, nullptr, 10);
}

SessionLock::~SessionLock() {
  if (fd_ >= 0) close(fd_);
}
