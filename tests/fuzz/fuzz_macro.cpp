// The macro reader on any file: its content lines, their groups of three,
// and the entries they give.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "store/fileio.h"
#include "store/macro_file.h"
#include "store/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder =
      (std::filesystem::temp_directory_path() / "pwfuzz-macro.").string() + std::to_string(getpid());
  static const bool made = [] {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    std::atexit([] {  // the fuzzer ends through exit(): its folder goes with it
      unlink((folder + "/m.mcr").c_str());
      unlink((folder + "/tempmac.$$$").c_str());
      rmdir(folder.c_str());
    });
    return true;
  }();
  if (!made) std::abort();
  const std::string macro = folder + "/m.mcr", scratch = folder + "/tempmac.$$$";
  {
    std::ofstream out(macro, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int64_t lines = CopyContentLines(macro, scratch);
  if (static_cast<uint64_t>(lines) * kMacroLineWidth != FileSize(scratch)) std::abort();
  // the groups read back as the player reads them
  RecordReader reader(scratch, kMacroLineWidth);
  for (int64_t p = 1; p + 2 <= lines; p += 3) {
    const uint8_t* code = reader.Next();
    uint8_t keep[2][kMacroLineWidth];
    std::memcpy(keep[0], code, kMacroLineWidth);
    std::memcpy(keep[1], reader.Next(), kMacroLineWidth);
    const uint8_t* note = reader.Next();
    try {
      LedgerEntry e = EntryFromGroup("12-22-26", keep[0], keep[1], note);
      if (e.code.size() != 2 || e.note.size() != 40 || e.date != "12-22-26") std::abort();
    } catch (const FileError& e) {
      if (e.code() != kErrOverflow) std::abort();
    }
  }
  return 0;
}
