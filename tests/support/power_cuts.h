// What a power cut can leave of the current folder: the calls a change made
// through the store's door to the files (TraceFileCalls), replayed from the
// folder's first bytes with what had not reached the disk yet lost in each
// way a file system may lose it, as the ALICE study (OSDI 2014) models it:
// - a file's writes since its last fsync: all kept, none, the first half of
//   their bytes, or all but the last block;
// - creations, renames, links and removals since their folder's last fsync:
//   the first so many of them kept, in order (the file system's journal), the
//   rest not (a name still points at the old file, or at none).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/fileio.h"
#include "support/harness.h"

struct RecordedCall {
  FileCall::Kind kind;
  std::string name, newName;
  std::pair<uint64_t, uint64_t> file;  // device and inode
  uint64_t offset = 0;
  std::string bytes;
};

// Records the door's calls while it lives.
class CallRecorder {
 public:
  CallRecorder();
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;
  const std::vector<RecordedCall>& calls() const { return calls_; }

 private:
  std::vector<RecordedCall> calls_;
};

// Every folder (each once) that a power cut right after the first `done`
// calls can leave of a folder that held `start`. Only names within the
// current folder count ("2026PWL.DAT", "history/2026PWL.DAT"): calls on
// files outside it are left out.
std::vector<FolderContents> PowerCutStates(const FolderContents& start, const std::vector<RecordedCall>& calls, size_t done);
