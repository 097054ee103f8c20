#include "store/fileio.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/ascii.h"
#include "platform/cleanup.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/history.h"

namespace {

constexpr size_t kBlock = 64 * 1024;
// A replaced file is written in larger blocks: the file system takes them at
// a lower cost per byte (a rewrite of 1,000,000 entries in blocks of 1 MiB
// costs about a quarter less than in blocks of 64 KiB). The buffer is not
// cleared first, so a small file touches only the part of it it fills.
constexpr size_t kWriteBlock = 1024 * 1024;

int stepsCounted = 0;
int failAt = 0;
int failError = ENOSPC;
int uncounted = 0;  // StepsNotCounted alive
std::function<void(const FileCall&)> traceCalls;

void Trace(FileCall::Kind kind, const std::string& name, const std::string& newName = {}) {
  if (!traceCalls) return;
  FileCall call;
  call.kind = kind;
  call.name = name;
  call.newName = newName;
  traceCalls(call);
}

// A call on an open file, reported with the file's inode.
void Trace(FileCall::Kind kind, int fd, const std::string& name, uint64_t offset = 0, std::string_view bytes = {}) {
  if (!traceCalls) return;
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  FileCall call;
  call.kind = kind;
  call.name = name;
  call.device = static_cast<uint64_t>(st.st_dev);
  call.inode = static_cast<uint64_t>(st.st_ino);
  call.fd = fd;
  call.offset = offset;
  call.bytes = bytes;
  traceCalls(call);
}

// Counts a step of writing; whether it is the one a test asked to fail.
bool FailThisStep() {
  if (uncounted > 0) return false;
  ++stepsCounted;
  return failAt != 0 && stepsCounted == failAt;
}

// One call of a replacement, which throws what the call reports; a step asked
// to fail fails before the call, as a call that failed has no effect.
template <typename Call>
void Step(const std::string& reportName, Call call) {
  if (FailThisStep()) throw FileError(failError, reportName);
  if (call() != 0) ThrowErrno(reportName);
}

// What a file that is not a regular file gives: a folder cannot be written
// as a file, anything else (a FIFO, a device) is a device.
int NotRegularFileError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENODEV; }

// Opens a regular file for reading: its descriptor, or -1 with errno set. It
// never waits, so a FIFO without a writer is refused at once, as is a device.
int OpenRegularFile(const std::string& fileName) {
  // O_NONBLOCK lets a FIFO open without a writer; it changes nothing for a regular file
  int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  const int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : NotRegularFileError(st.st_mode);
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

int OpenForReading(const std::string& fileName) {
  int fd = OpenRegularFile(fileName);
  if (fd < 0 && errno == ENOENT) {
    EnsureFile(fileName);
    fd = OpenRegularFile(fileName);
  }
  if (fd < 0) ThrowErrno(fileName);
  return fd;
}

uint64_t SizeOf(int fd, const std::string& fileName) {
  struct stat st {};
  if (fstat(fd, &st) != 0) ThrowErrno(fileName);
  return static_cast<uint64_t>(st.st_size);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Removes a name: whether it did, errno set when not.
bool Unlink(const std::string& fileName) {
  if (unlink(fileName.c_str()) != 0) return false;
  Trace(FileCall::kUnlink, fileName);
  return true;
}

// A data file is changed only where an open for writing would be allowed:
// the rename alone would pass over its permission bits, and would put a
// regular file in the place of a device, a FIFO or a folder.
void RefuseUnwritable(const std::string& dataName, const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) throw FileError(NotRegularFileError(st.st_mode), dataName);
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ThrowErrno(dataName);
}

}  // namespace

int SyncFolder(const std::string& folder) {
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  int result = fsync(dir) == 0 || errno == EINVAL ? 0 : -1;
  int error = errno;
  close(dir);
  if (result == 0) Trace(FileCall::kSyncFolder, folder);
  errno = error;
  return result;
}

int LinkFile(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  Trace(FileCall::kLink, from, to);
  return 0;
}

int RenameFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return -1;
  Trace(FileCall::kRename, from, to);
  return 0;
}

int SyncFile(int fd, const std::string& name) {
  if (fsync(fd) != 0) return -1;
  Trace(FileCall::kSync, fd, name);
  return 0;
}

bool RemoveName(const std::string& name) { return Unlink(name); }

int64_t RecordCount(uint64_t fileSize, size_t recordSize) {
  uint64_t q = fileSize / recordSize, r = fileSize % recordSize;
  if (r * 2 > recordSize || (r * 2 == recordSize && (q & 1))) ++q;
  return static_cast<int64_t>(q);
}

void EnsureFile(const std::string& fileName) {
  int fd = OpenRegularFile(fileName);
  if (fd >= 0) {
    close(fd);
    return;
  }
  if (errno != ENOENT) ThrowErrno(fileName);
  fd = OpenOrCreate(fileName, O_WRONLY);
  if (fd < 0) ThrowErrno(fileName);
  Trace(FileCall::kClose, fd, fileName);
  close(fd);
}

int OpenOrCreate(const std::string& fileName, int flags) {
  int fd = open(fileName.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd >= 0) {
    // the umask may have taken bits away; it never adds any
    if (fchmod(fd, kNewFileMode) != 0) {
      const int error = errno;
      close(fd);
      unlink(fileName.c_str());
      errno = error;
      return -1;
    }
    Trace(FileCall::kCreate, fd, fileName);
    return fd;
  }
  if (errno != EEXIST) return -1;
  // There already, or a link to where a file is still to be made: that one
  // gets no more than kNewFileMode either.
  return open(fileName.c_str(), flags | O_CREAT | O_CLOEXEC, kNewFileMode);
}

uint64_t FileSize(const std::string& fileName) {
  int fd = OpenForReading(fileName);
  uint64_t size = SizeOf(fd, fileName);
  close(fd);
  return size;
}

bool FileExists(const std::string& fileName) {
  struct stat st {};
  return stat(fileName.c_str(), &st) == 0;
}

std::string DosName(const std::string& name) {
  if (FileExists(name)) return name;
  const std::filesystem::path path(name);
  const std::string wanted = path.filename().string();
  std::string found;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(path.has_parent_path() ? path.parent_path() : ".", error)) {
    const std::string candidate = item.path().filename().string();
    if (EqualIgnoringCase(candidate, wanted) && (found.empty() || candidate < found) && !item.is_directory(error))
      found = candidate;
  }
  if (found.empty()) return name;
  return path.has_parent_path() ? (path.parent_path() / found).string() : found;
}

std::string DiskName(std::string_view typedName) { return Cp437ToUtf8(typedName); }

std::string ScreenName(std::string_view diskName) { return Utf8ToCp437(diskName); }

std::vector<uint8_t> ReadRecords(const std::string& fileName, size_t recordSize, int64_t first, int64_t last) {
  std::vector<uint8_t> out;
  if (last < first || first < 1) return out;
  out.assign(static_cast<size_t>(last - first + 1) * recordSize, 0);
  int fd = OpenForReading(fileName);
  off_t offset = static_cast<off_t>((first - 1) * static_cast<int64_t>(recordSize));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(fd, out.data() + done, out.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      throw FileError(err, fileName);
    }
    if (n == 0) break;  // past the end: zero bytes
    done += static_cast<size_t>(n);
  }
  close(fd);
  return out;
}

RecordReader::RecordReader(const std::string& fileName, size_t recordSize)
    : fileName_(fileName), recordSize_(recordSize) {
  fd_ = OpenForReading(fileName);
  count_ = RecordCount(SizeOf(fd_, fileName), recordSize);
  buffer_.resize((kBlock / recordSize + 1) * recordSize);  // whole records only
}

RecordReader::~RecordReader() {
  if (fd_ >= 0) close(fd_);
}

void RecordReader::Fill() {
  // The buffer holds whole records: reads fill it to the end, so only the
  // file's end can leave part of a record, which is then padded with zeros.
  bufferUsed_ = 0;
  bufferPos_ = 0;
  while (bufferUsed_ < buffer_.size() && !atEnd_) {
    ssize_t n = read(fd_, buffer_.data() + bufferUsed_, buffer_.size() - bufferUsed_);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(fileName_);
    }
    if (n == 0) atEnd_ = true;
    bufferUsed_ += static_cast<size_t>(n);
  }
  size_t partial = bufferUsed_ % recordSize_;
  if (partial) {
    std::memset(buffer_.data() + bufferUsed_, 0, recordSize_ - partial);
    bufferUsed_ += recordSize_ - partial;
  }
}

bool RecordReader::Ready() {
  if (delivered_ >= count_) return false;
  if (bufferPos_ >= bufferUsed_) {
    Fill();
    if (bufferUsed_ == 0) {
      // a record counted past the end of the file reads as zero bytes
      std::memset(buffer_.data(), 0, recordSize_);
      bufferUsed_ = recordSize_;
    }
  }
  return true;
}

const uint8_t* RecordReader::NextBlock(int64_t& count) {
  if (!Ready()) return nullptr;
  count = std::min<int64_t>(static_cast<int64_t>((bufferUsed_ - bufferPos_) / recordSize_), count_ - delivered_);
  const uint8_t* block = buffer_.data() + bufferPos_;
  bufferPos_ += static_cast<size_t>(count) * recordSize_;
  delivered_ += count;
  return block;
}

const uint8_t* RecordReader::Next() {
  if (!Ready()) return nullptr;
  const uint8_t* record = buffer_.data() + bufferPos_;
  bufferPos_ += recordSize_;
  ++delivered_;
  return record;
}

RecordFile::RecordFile(const std::string& fileName, size_t recordSize)
    : fileName_(fileName), fd_(OpenForReading(fileName)), recordSize_(recordSize) {
  try {
    size_ = SizeOf(fd_, fileName);
  } catch (...) {
    close(fd_);
    throw;
  }
  count_ = RecordCount(size_, recordSize);
}

RecordFile::~RecordFile() { close(fd_); }

void RecordFile::Read(int64_t from, int64_t to, uint8_t* out) const {
  const uint64_t begins = static_cast<uint64_t>(from) * recordSize_, ends = static_cast<uint64_t>(to) * recordSize_;
  uint64_t at = begins;
  while (at < std::min(ends, size_)) {
    const ssize_t n = pread(fd_, out + (at - begins), std::min(ends, size_) - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(fileName_);
    if (n == 0) break;  // cut short since it was opened
    at += static_cast<uint64_t>(n);
  }
  std::memset(out + (at - begins), 0, ends - at);
}

MappedFile::MappedFile(const std::string& fileName, Paging paging) {
  int fd = OpenForReading(fileName);
  size_ = SizeOf(fd, fileName);
  if (size_ > 0) {
    const int populate = paging == Paging::kAtOnce ? MAP_POPULATE : 0;
    void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | populate, fd, 0);
    if (p == MAP_FAILED) {
      int err = errno;
      close(fd);
      throw FileError(err, fileName);
    }
    madvise(p, size_, MADV_SEQUENTIAL);
    data_ = static_cast<const uint8_t*>(p);
  }
  close(fd);
}

MappedFile::~MappedFile() {
  if (data_) munmap(const_cast<uint8_t*>(data_), size_);
}

void MappedFile::CopyRecord(int64_t k, size_t recordSize, uint8_t* out) const {
  uint64_t offset = static_cast<uint64_t>(k) * recordSize;
  size_t available = offset >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(recordSize, size_ - offset));
  if (available) std::memcpy(out, data_ + offset, available);
  std::memset(out + available, 0, recordSize - available);
}

MappedRecords::MappedRecords(const std::string& fileName, size_t recordSize, Paging paging)
    : file_(fileName, paging), recordSize_(recordSize) {
  count_ = RecordCount(file_.size(), recordSize);
  whole_ = std::min<int64_t>(count_, static_cast<int64_t>(file_.size() / recordSize));
  if (count_ > whole_) {
    last_.resize(recordSize);
    file_.CopyRecord(whole_, recordSize, last_.data());
  }
}

void MappedRecords::WriteRange(FileWriter& w, int64_t from, int64_t to) const {
  const int64_t direct = std::min(to, whole_);
  if (direct > from) w.Write(record(from), static_cast<size_t>(direct - from) * recordSize_);
  if (to > whole_ && from <= whole_) w.Write(last_.data(), recordSize_);
}

FileWriter::FileWriter(int fd, std::string reportName)
    : fd_(fd), reportName_(std::move(reportName)), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kWriteBlock)) {}

FileWriter::~FileWriter() = default;

void FileWriter::Write(const void* data, size_t size) {
  auto p = static_cast<const uint8_t*>(data);
  if (used_ + size > kWriteBlock) {
    Flush();
    if (size >= kWriteBlock) {
      WriteAll(fd_, p, size, reportName_);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, p, size);
  used_ += size;
}

void FileWriter::Flush() {
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  WriteAll(fd_, buffer_.get(), n, reportName_);
}

void WriteAll(int fd, std::span<const std::string_view> pieces, const std::string& reportName) {
  if (FailThisStep()) {
    // as a full disk does: part of the bytes, then the error
    size_t half = 0;
    for (std::string_view piece : pieces) half += piece.size();
    half /= 2;
    for (size_t i = 0; i < pieces.size() && half > 0; ++i) {
      const size_t n = std::min(half, pieces[i].size());
      ssize_t ignored = write(fd, pieces[i].data(), n);
      (void)ignored;
      half -= n;
    }
    throw FileError(failError, reportName);
  }
  const off_t offset = traceCalls ? lseek(fd, 0, SEEK_CUR) : 0;
  std::vector<iovec> left;
  for (std::string_view piece : pieces)
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  for (size_t first = 0; first < left.size();) {
    const ssize_t n = writev(fd, left.data() + first, static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX)));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(reportName);
    }
    // past what was written: whole pieces, then part of one
    for (auto done = static_cast<size_t>(n); done > 0;) {
      const size_t k = std::min(done, left[first].iov_len);
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + k;
      left[first].iov_len -= k;
      done -= k;
      if (left[first].iov_len == 0) ++first;
    }
  }
  if (traceCalls) {
    std::string bytes;
    for (std::string_view piece : pieces) bytes += piece;
    Trace(FileCall::kWrite, fd, reportName, static_cast<uint64_t>(std::max<off_t>(offset, 0)), bytes);
  }
}

void WriteAll(int fd, const void* data, size_t size, const std::string& reportName) {
  const std::string_view bytes(static_cast<const char*>(data), size);
  WriteAll(fd, std::span(&bytes, 1), reportName);
}

int OpenExistingFile(const std::string& fileName) {
  int fd = OpenRegularFile(fileName);
  if (fd < 0) ThrowErrno(fileName);
  return fd;
}

int CreateScratchFile(const std::string& fileName, mode_t mode) {
  if (!Unlink(fileName) && errno != ENOENT && errno != ENOTDIR) ThrowErrno(fileName);
  // A name taken again between the removal and the open (a link planted
  // there, a file of another program) is refused: O_EXCL opens only a file
  // it makes itself.
  int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    // creating can only miss a file when a folder on its path is missing
    throw FileError(errno == ENOENT ? ENOTDIR : errno, fileName);
  }
  // before any byte: the umask may have taken bits away
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(fileName.c_str());
    throw FileError(error, fileName);
  }
  Trace(FileCall::kCreate, fd, fileName);
  return fd;
}

void RemoveFile(const std::string& fileName) {
  if (!Unlink(fileName) && errno != ENOENT) ThrowErrno(fileName);
}

void RemoveFileAndFlush(const std::string& fileName) {
  RemoveFile(fileName);
  Step(fileName, [&] { return SyncFolder(DirectoryOf(fileName)); });
}

std::string ScratchNameFor(const std::string& dataName) {
  size_t slash = dataName.rfind('/');
  size_t dot = dataName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return dataName + ".$$$";
  return dataName.substr(0, dot) + ".$$$";
}

void ReplaceFile(const std::string& dataName, const std::string& scratchName,
                 const std::function<void(FileWriter&)>& produce) {
  // A data file that is a symbolic link is replaced where the link points.
  std::string target = dataName, scratch = scratchName;
  struct stat st {};
  bool exists = false;
  if (lstat(dataName.c_str(), &st) == 0) {
    exists = true;
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(dataName.c_str(), resolved)) {
        target = resolved;
        size_t slash = scratchName.rfind('/');
        scratch = DirectoryOf(target) + "/" + (slash == std::string::npos ? scratchName : scratchName.substr(slash + 1));
      }
      if (stat(target.c_str(), &st) != 0) exists = false;
    }
  }
  if (exists) RefuseUnwritable(dataName, target, st);
  if (FailThisStep()) throw FileError(failError, dataName);
  int fd = -1;
  // named before it is made: a signal that ends the program as open returns
  // still finds it to remove
  SetFileInProgress(scratch);
  try {
    // no one may read it whom the data file keeps out
    fd = CreateScratchFile(scratch, exists ? st.st_mode & 07777 : kNewFileMode);
  } catch (const FileError& e) {
    ClearFileInProgress();
    throw FileError(e.code(), dataName);  // the user knows the data file, not its scratch file
  }
  try {
    FileWriter writer(fd, dataName);
    produce(writer);
    writer.Flush();
    Step(dataName, [&] { return SyncFile(fd, scratch); });
    Trace(FileCall::kClose, fd, scratch);
    Step(dataName, [&] {
      int c = close(fd);
      fd = -1;  // released even when close reports an error
      return c;
    });
    // the file replaced keeps its place in the history
    Step(dataName, [&] { return RenameKeeping(dataName, scratch, target, exists ? &st : nullptr); });
  } catch (...) {
    if (fd >= 0) close(fd);
    Unlink(scratch);
    ClearFileInProgress();
    throw;
  }
  ClearFileInProgress();
  // The rename itself made durable: until the folder is flushed a crash may
  // still bring back the old file, so a failure here is reported too.
  Step(dataName, [&] { return SyncFolder(DirectoryOf(target)); });
}

void ReplaceFileWith(const std::string& dataName, std::string_view bytes) {
  ReplaceFile(dataName, ScratchNameFor(dataName), [&](FileWriter& w) { w.Write(bytes.data(), bytes.size()); });
}

std::string WholeFile(const std::string& fileName) {
  std::string bytes;
  RecordReader reader(fileName, 1);  // records of one byte: the file in blocks
  int64_t count = 0;
  while (const uint8_t* block = reader.NextBlock(count)) bytes.append(reinterpret_cast<const char*>(block), count);
  return bytes;
}

void FailStepAt(int n, int error) {
  stepsCounted = 0;
  failAt = n;
  failError = error;
}

int StepsCounted() { return stepsCounted; }

void TraceFileCalls(std::function<void(const FileCall&)> trace) { traceCalls = std::move(trace); }

void ResetStepCount() { stepsCounted = 0; }

StepsNotCounted::StepsNotCounted() { ++uncounted; }

StepsNotCounted::~StepsNotCounted() { --uncounted; }
