// A scratch file that is only read back and then deleted (a category's list,
// the files of a report, a viewed text, a macro's lines): it is removed on
// every way out of the operation that made it, a return or an error alike,
// and by a signal that ends the program.
// (A data file's replacement has its own scratch file: ReplaceFile.)
#pragma once
#include <string>

class ScratchFile {
 public:
  // Takes charge of the file of this name; makes nothing (its writer does).
  explicit ScratchFile(std::string name);
  // Removes the file when it is there; an error is let pass, for the one
  // that may be ending the operation is the one to report.
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& name() const { return name_; }
  // Removes the file now, where the operation deletes it (a missing one is no
  // error); errors are FileError. It may be made again before the end.
  void Remove() const;

 private:
  std::string name_;
  int kept_;  // for the signal handlers (src/platform/cleanup.h)
};
