// Errors that end an operation: a file, device or arithmetic failure, with the
// standard description the program shows for it.
#pragma once
#include <stdexcept>
#include <string>

// Error codes beyond errno.
constexpr int kErrInputPastEnd = -1;  // a text file ended before a line the program needed
constexpr int kErrOverflow = -2;      // a number outside the range of its type
constexpr int kErrDamaged = -3;       // a file whose bytes the program never writes

class FileError : public std::runtime_error {
 public:
  FileError(int code, std::string fileName);
  int code() const { return code_; }
  const std::string& fileName() const { return fileName_; }
  // "Disk full", "File not found" ... as the program shows it.
  std::string Description() const;

 private:
  int code_;
  std::string fileName_;
};

// The standard description of an errno value or of one of the codes above.
std::string ErrorDescription(int code);

// Throws FileError for the current errno and the given file.
[[noreturn]] void ThrowErrno(const std::string& fileName);

// The exception being handled, as the program shows it when it ends on one: a
// FileError's description and file, "Out of memory", another error's own text.
const char* CurrentErrorText();
