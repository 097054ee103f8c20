/*
 * Unlinks the named file at destruction, ignoring failure; Remove goes through RemoveFile instead.
 */
#include "store/scratch_file.h"

#include <unistd.h>

#include "store/fileio.h"

ScratchFile::ScratchFile(std::string name) : name_(std::move(name)) {}

ScratchFile::~ScratchFile() { unlink(name_.c_str()); }

void ScratchFile::Remove() const { RemoveFile(name_); }
