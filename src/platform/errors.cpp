#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

// The base is built first, so the name joins the description before it is moved into the member.
FileError::FileError(int code, std::string fileName)
    : std::runtime_error(ErrorDescription(code) + (fileName.empty() ? "" : ": " + fileName)),
      code_(code),
      fileName_(std::move(fileName)) {}

std::string FileError::Description() const { return ErrorDescription(code_); }

std::string ErrorDescription(int code) {
  switch (code) {
    case kErrInputPastEnd: return "Input past end of file";
    case kErrOverflow: return "Overflow";
    case ENOMEM: return "Out of memory";
    case kErrDamaged: return "Damaged file";
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES: case EPERM: case EROFS: case EISDIR: return "Permission denied";
    case ENOSPC: case EDQUOT: return "Disk full";
    case EFBIG: return "File too large";  // past the file-size limit (ulimit -f) or the file system's largest file
    case ETIMEDOUT: case EIO: return "Device timeout";
    case ENXIO: case ENODEV: case EBUSY: case EAGAIN: return "Device unavailable";
    case ENAMETOOLONG: case EINVAL: case EILSEQ: case ELOOP: return "Bad file name";
  }
  return std::strerror(code);
}

// Call it straight after the failure, before another call can change errno.
void ThrowErrno(const std::string& fileName) { throw FileError(errno, fileName); }

const char* CurrentErrorText() {
  std::exception_ptr current = std::current_exception();
  if (!current) return "unexpected error";
  try {
    // Throwing the exception again lets the catch clauses sort it by type; bad_alloc comes first
    // because it is also a std::exception.
    std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    return "Out of memory";  // its own text names no error a user knows
  } catch (const std::exception& e) {
    return e.what();  // alive as long as the handler that asks is handling it
  } catch (...) {
  }
  return "unexpected error";
}
