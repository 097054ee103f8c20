#include "store/scratch_file.h"

#include <unistd.h>

#include "platform/cleanup.h"
#include "store/fileio.h"

// named before it is made, and removed before it is forgotten, so that no
// moment is left when a signal would not find it
ScratchFile::ScratchFile(std::string name) : name_(std::move(name)), kept_(KeepScratchFile(name_)) {}

ScratchFile::~ScratchFile() {
  unlink(name_.c_str());
  ForgetScratchFile(kept_);
}

void ScratchFile::Remove() const { RemoveFile(name_); }
