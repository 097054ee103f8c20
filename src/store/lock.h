// The ledger folder's locks, so that two programs on one folder (the program
// twice, the program and the companion, two imports) never interleave their
// changes. Each is an flock on a file of its own in the folder, which stays
// there: a lock file removed while another program waits on it would let a
// third lock a new file of the same name at the same time.
#pragma once
#include <string>

// The file every change of a data file locks.
inline constexpr const char* kLockFileName = "purseworth.lock";
// The file a running full-screen program locks for its whole run; it holds
// that program's process number.
inline constexpr const char* kSessionFileName = "purseworth.pid";

// Holds the folder's lock while it lives: every change of a data file holds
// one from the moment it reads what it changes until its rename is done, and
// waits while another program's change holds it. A holder made while another
// lives in this program shares that one's lock. The first holder, once it
// holds the lock, completes a change of two files left half-done
// (CompleteUnfinishedChange).
class FolderLock {
 public:
  // `dataName`, the file the change is for, is what an error of the lock names.
  explicit FolderLock(const std::string& dataName);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
};

// The full-screen program's claim on the folder: taken at start without
// waiting, and let go when the program ends (or dies: the system lets go of
// it then). It only informs: a folder where its file cannot be made goes
// without it.
class SessionLock {
 public:
  SessionLock();
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  // Whether another program holds it, so that this one could not take it.
  bool heldByAnother() const { return heldByAnother_; }
  // The process number of the program that holds it (0 when its file does not say).
  long holder() const { return holder_; }

 private:
  int fd_ = -1;
  bool heldByAnother_ = false;
  long holder_ = 0;
};
