// Files of fixed-length records: counting, reading in blocks, and replacing a
// data file crash-safely (new content in a scratch file, flushed, renamed over
// the old one), so that a data file is never half-written. Only regular
// files are read: a FIFO, a device or a folder is refused at once with its
// error (FileError), never waited on.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The record count of a file: its length divided by the record size, rounded
// to the nearest whole number, halves to even.
int64_t RecordCount(uint64_t fileSize, size_t recordSize);

// The mode of every file the program makes that does not replace one: only
// its owner may read it or write it.
inline constexpr mode_t kNewFileMode = 0600;

// Opens a file the way the program always has: a missing file is created
// empty (kNewFileMode).
void EnsureFile(const std::string& fileName);

// Opens a file with `flags` (O_WRONLY, O_RDWR ...; O_CLOEXEC is added), a
// missing one created with kNewFileMode whatever the umask; -1 with errno set.
int OpenOrCreate(const std::string& fileName, int flags);

// Opens an existing regular file for reading (a missing one is FileError, not
// created); returns its descriptor.
int OpenExistingFile(const std::string& fileName);

// The length of a file in bytes (creating it empty when it is missing).
uint64_t FileSize(const std::string& fileName);

// Whether a file exists (without creating it).
bool FileExists(const std::string& fileName);

// The file the program means by `name`, found as DOS found it: `name` itself
// when it exists, else the first in name order of its folder whose name
// equals it but for the case of ASCII letters (2026pwl.dat for 2026PWL.DAT),
// else `name`, which a new file is then given.
std::string DosName(const std::string& name);

// A file name typed on a screen (code page 437) as the file system has it
// (UTF-8), and a file system's name as a screen shows it.
std::string DiskName(std::string_view typedName);
std::string ScreenName(std::string_view diskName);

// Records `first` to `last` (1-based) of a file, each `recordSize` bytes; a
// record wholly or partly past the end comes back as zero bytes.
std::vector<uint8_t> ReadRecords(const std::string& fileName, size_t recordSize, int64_t first, int64_t last);

// Reads the records of a file in order, a block at a time.
class RecordReader {
 public:
  RecordReader(const std::string& fileName, size_t recordSize);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  int64_t count() const { return count_; }
  // The next record (zero bytes past the end of a damaged file), or nullptr after the last.
  const uint8_t* Next();
  // The next run of records, `count` of them back to back, or nullptr after the last.
  const uint8_t* NextBlock(int64_t& count);

 private:
  void Fill();
  // Whether a record is left, with the buffer holding it.
  bool Ready();
  std::string fileName_;
  int fd_ = -1;
  size_t recordSize_;
  int64_t count_ = 0;
  int64_t delivered_ = 0;
  std::vector<uint8_t> buffer_;
  size_t bufferUsed_ = 0, bufferPos_ = 0;
  bool atEnd_ = false;
};

// The records of a file read by stretches, as threads side by side may:
// as many as RecordCount gives, those partly or wholly past the end read as
// zero bytes.
class RecordFile {
 public:
  // creates the file empty when missing
  RecordFile(const std::string& fileName, size_t recordSize);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  int64_t count() const { return count_; }
  // Records `from` to `to` - 1 (0-based, to <= count()) into `out`.
  void Read(int64_t from, int64_t to, uint8_t* out) const;

 private:
  std::string fileName_;
  int fd_ = -1;
  size_t recordSize_;
  uint64_t size_ = 0;
  int64_t count_ = 0;
};

// How a mapping's pages come in: all at once as it is made (for one reader
// going through the whole file), or as each is first read, the system
// mapping the pages around it too (a full report's, read a group at a time:
// measured a little faster than all at once).
enum class Paging { kAtOnce, kOnUse };

// A whole file mapped read-only into memory.
class MappedFile {
 public:
  // creates the file empty when missing
  explicit MappedFile(const std::string& fileName, Paging paging = Paging::kAtOnce);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  // Record k (0-based) of `recordSize` bytes, zero-padded past the end, into `out`.
  void CopyRecord(int64_t k, size_t recordSize, uint8_t* out) const;

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

// Buffered writing to a scratch file; every write is a counted step (see FailStepAt).
class FileWriter {
 public:
  FileWriter(int fd, std::string reportName);
  ~FileWriter();
  void Write(const void* data, size_t size);
  void Flush();

 private:
  int fd_;
  std::string reportName_;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

// The records of a mapped file, read in place: as many as RecordCount gives,
// so that a last record the file ends inside reads with zero bytes behind
// what the file holds of it, as a record read past the end always has.
class MappedRecords {
 public:
  // creates the file empty when missing
  MappedRecords(const std::string& fileName, size_t recordSize, Paging paging = Paging::kAtOnce);
  int64_t count() const { return count_; }
  // Record k (0 to count() - 1).
  const uint8_t* record(int64_t k) const {
    return k < whole_ ? file_.data() + static_cast<uint64_t>(k) * recordSize_ : last_.data();
  }
  // Writes records `from` to `to` - 1 (from <= to <= count()), those the file holds whole in one piece.
  void WriteRange(FileWriter& w, int64_t from, int64_t to) const;

 private:
  MappedFile file_;
  size_t recordSize_;
  int64_t count_ = 0, whole_ = 0;
  std::vector<uint8_t> last_;  // the last record, zero-padded, when the file ends inside it
};

// Replaces `dataName` with what `produce` writes, crash-safely through the
// scratch file `scratchName` in the same directory. On any failure the
// scratch file is removed, the data file stays as it was, and the error
// (naming `dataName`) is thrown on. A data file the user may not write, or
// that is (or links to) anything but a regular file, is refused before anything is written.
void ReplaceFile(const std::string& dataName, const std::string& scratchName,
                 const std::function<void(FileWriter&)>& produce);

// The scratch file through which a data file is replaced: its name with ".$$$"
// in place of its extension ("2026PWL.DAT" -> "2026PWL.$$$").
std::string ScratchNameFor(const std::string& dataName);

// ReplaceFile through ScratchNameFor with these bytes.
void ReplaceFileWith(const std::string& dataName, std::string_view bytes);

// All of a file's bytes (created empty when it is missing), read in blocks.
std::string WholeFile(const std::string& fileName);

// Creates a scratch file for writing, replacing an older file of the name and
// never following a symbolic link planted there, nor opening a file another
// program puts in its place meanwhile; returns its descriptor. It has `mode`
// (that of the file it will replace) from the first moment, whatever the
// umask.
int CreateScratchFile(const std::string& fileName, mode_t mode = kNewFileMode);

// Flushes a folder's entries to disk: 0, or -1 with errno set. A file system
// that cannot flush a folder (EINVAL) has nothing to flush.
int SyncFolder(const std::string& folder);

// The calls by which a replacement flushes and renames its scratch file and the
// history keeps its own files (store/history.h), each reported as the door's
// others are (TraceFileCalls): 0, or -1 with errno set.
int LinkFile(const std::string& from, const std::string& to);
int RenameFile(const std::string& from, const std::string& to);
int SyncFile(int fd, const std::string& name);
// Removes a name: whether it did (errno set when not).
bool RemoveName(const std::string& name);

// Deletes a file; a missing one is no error.
void RemoveFile(const std::string& fileName);
// RemoveFile, then the folder flushed so that the removal lasts (a step of
// writing, as a replacement's flush of its folder).
void RemoveFileAndFlush(const std::string& fileName);

// Test support: make the n-th step of writing from now (1 = the next) fail
// with `error` as the real call would; 0 turns it off. The steps are every
// write, and each call of a replacement: the scratch file's open, its flush to
// disk, its permissions, its close, the rename and the folder's flush. A
// failed write has written part of its bytes, as on a full disk.
void FailStepAt(int n, int error);
// Steps counted since the last FailStepAt or ResetStepCount.
int StepsCounted();
void ResetStepCount();
// While it lives, writing counts no steps: the history's own files, whose
// failure fails no change (it only leaves the step out).
class StepsNotCounted {
 public:
  StepsNotCounted();
  ~StepsNotCounted();
  StepsNotCounted(const StepsNotCounted&) = delete;
  StepsNotCounted& operator=(const StepsNotCounted&) = delete;
};

// Test support: every call by which a file's names or bytes change, reported
// as it is made, so that a test can replay them as a power cut would have
// left them.
struct FileCall {
  enum Kind { kCreate, kWrite, kSync, kClose, kRename, kLink, kUnlink, kSyncFolder };
  Kind kind = kCreate;
  std::string name;                // the file (a write: the name its errors give); kSyncFolder: the folder
  std::string newName;             // kRename, kLink: the name it is given
  uint64_t device = 0, inode = 0;  // kCreate, kWrite, kSync, kClose: the file's
  int fd = -1;                     // kCreate, kWrite, kSync, kClose
  uint64_t offset = 0;             // kWrite
  std::string_view bytes;          // kWrite
};
// Reports each such call to `trace` from now on; nullptr stops the reports.
void TraceFileCalls(std::function<void(const FileCall&)> trace);

// The one place where bytes reach a file: writes all of them, the pieces
// one after the other, or throws FileError.
void WriteAll(int fd, std::span<const std::string_view> pieces, const std::string& reportName);
void WriteAll(int fd, const void* data, size_t size, const std::string& reportName);
