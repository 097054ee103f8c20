// The ledger folder's lock, so that two programs on one folder (the program
// twice, the program and the companion, two imports) never interleave their
// changes: an flock on a file in the folder, which stays there (a lock file
// removed while another program waits on it would let a third lock a new
// file of the same name at the same time).
#pragma once

// The file every change of a data file locks.
inline constexpr const char* kLockFileName = "purseworth.lock";

// Holds the folder's lock while it lives: every change of a data file holds
// one from the moment it reads what it changes until its rename is done, and
// waits while another program's change holds it. A holder made while another
// lives in this program shares that one's lock.
class FolderLock {
 public:
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
};
