#include "store/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace {

int folderLockFd = -1;
int folderLockHolders = 0;

// A lock file, made when missing, never through a link planted at its name;
// -1 with errno set when it cannot be opened.
int OpenLockFile(const char* name) {
  int fd = open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) fd = open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // made by another user
  return fd;
}

}  // namespace

FolderLock::FolderLock() {
  if (folderLockHolders++ > 0) return;
  try {
    const int fd = OpenLockFile(kLockFileName);
    if (fd < 0) ThrowErrno(kLockFileName);
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      throw FileError(error, kLockFileName);
    }
    folderLockFd = fd;
  } catch (...) {
    --folderLockHolders;
    throw;
  }
}

FolderLock::~FolderLock() {
  if (--folderLockHolders > 0) return;
  close(folderLockFd);  // lets go of the lock
  folderLockFd = -1;
}
