#include "support/power_cuts.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

// The size of a block the file system writes as one.
constexpr size_t kDiskBlock = 4096;

// A name within the current folder as the model has it ("2026PWL.DAT" for
// "./2026PWL.DAT", "history/2026PWL.DAT"); nothing for a name outside.
std::optional<std::string> OwnName(std::string name) {
  while (name.starts_with("./")) name.erase(0, 2);
  if (name.empty() || name.starts_with('/') || name == ".." || name.starts_with("../") ||
      name.find("/../") != std::string::npos)
    return std::nullopt;
  return name;
}

// The folder of a name as OwnName gives it, in the same form: "." for the current one.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : name.substr(0, slash);
}

// A folder within the current one in the form FolderOf gives.
std::optional<std::string> OwnFolder(std::string folder) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  if (folder == ".") return folder;
  return OwnName(folder);
}

struct Inode {
  std::string durable;                                     // its bytes on disk since its last fsync
  std::vector<std::pair<uint64_t, std::string>> unsynced;  // writes since, in order
};

void Put(std::string& bytes, uint64_t offset, std::string_view piece) {
  if (bytes.size() < offset + piece.size()) bytes.resize(offset + piece.size(), '\0');
  bytes.replace(offset, piece.size(), piece);
}

// A change of a folder's names, with the inode it is about as the call found it.
struct NameChange {
  FileCall::Kind kind;
  std::string name, newName;  // newName: kRename, kLink
  int inode;
  std::string folder;  // whose fsync makes it last: where the name appears, or goes
};

using Names = std::map<std::string, int>;

void Change(Names& names, const NameChange& change) {
  switch (change.kind) {
    case FileCall::kCreate: names[change.name] = change.inode; break;
    case FileCall::kLink: names[change.newName] = change.inode; break;
    case FileCall::kRename:
      names[change.newName] = change.inode;
      if (change.newName != change.name && names.count(change.name) && names[change.name] == change.inode)
        names.erase(change.name);
      break;
    case FileCall::kUnlink:
      if (names.count(change.name) && names[change.name] == change.inode) names.erase(change.name);
      break;
    default: break;
  }
}

// The folder's names (to inodes) and the inodes' bytes as a replay reaches a point.
class Replay {
 public:
  explicit Replay(const FolderContents& start) {
    for (const auto& [name, bytes] : start) {
      durableNames_[name] = static_cast<int>(inodes_.size());
      inodes_.push_back({bytes, {}});
    }
    names_ = durableNames_;
  }

  void Apply(const RecordedCall& call) {
    const auto name = OwnName(call.name);
    switch (call.kind) {
      case FileCall::kCreate: {
        const int inode = static_cast<int>(inodes_.size());
        inodes_.push_back({});
        byFile_[call.file] = inode;
        if (name) Record({call.kind, *name, {}, inode, FolderOf(*name)});
        break;
      }
      case FileCall::kWrite:
        if (auto it = byFile_.find(call.file); it != byFile_.end())
          inodes_[it->second].unsynced.push_back({call.offset, call.bytes});
        break;
      case FileCall::kSync:
        if (auto it = byFile_.find(call.file); it != byFile_.end()) {
          Inode& inode = inodes_[it->second];
          inode.durable = Bytes(inode, SIZE_MAX);
          inode.unsynced.clear();
        }
        break;
      case FileCall::kClose: break;
      case FileCall::kRename:
      case FileCall::kLink: {
        const auto newName = OwnName(call.newName);
        if (name && newName && names_.count(*name))
          Record({call.kind, *name, *newName, names_[*name], FolderOf(*newName)});
        break;
      }
      case FileCall::kUnlink:
        if (name && names_.count(*name)) Record({call.kind, *name, {}, names_[*name], FolderOf(*name)});
        break;
      case FileCall::kSyncFolder:
        if (const auto synced = OwnFolder(call.name)) {
          std::vector<NameChange> left;
          for (const NameChange& change : unsyncedNames_) {
            if (change.folder == *synced)
              Change(durableNames_, change);
            else
              left.push_back(change);
          }
          unsyncedNames_ = std::move(left);
        }
        break;
    }
  }

  // The folders a power cut now can leave.
  void States(std::set<FolderContents>& states) const {
    for (size_t kept = 0; kept <= unsyncedNames_.size(); ++kept) {
      Names names = durableNames_;
      for (size_t i = 0; i < kept; ++i) Change(names, unsyncedNames_[i]);
      for (int way = 0; way < 4; ++way) {
        FolderContents files;
        for (const auto& [name, inode] : names) files[name] = Bytes(inodes_[inode], KeptOf(inodes_[inode], way));
        states.insert(std::move(files));
      }
    }
  }

 private:
  void Record(const NameChange& change) {
    Change(names_, change);
    unsyncedNames_.push_back(change);
  }

  // How many of the unsynced bytes a way of losing them keeps: all, none,
  // the first half, all but the last block.
  static size_t KeptOf(const Inode& inode, int way) {
    size_t total = 0;
    for (const auto& write : inode.unsynced) total += write.second.size();
    switch (way) {
      case 0: return total;
      case 1: return 0;
      case 2: return total / 2;
      default: return total > kDiskBlock ? total - kDiskBlock : 0;
    }
  }

  // The inode's bytes with the first `kept` bytes of its unsynced writes.
  static std::string Bytes(const Inode& inode, size_t kept) {
    std::string bytes = inode.durable;
    for (const auto& [offset, piece] : inode.unsynced) {
      if (kept == 0) break;
      const size_t n = std::min(kept, piece.size());
      Put(bytes, offset, std::string_view(piece).substr(0, n));
      kept -= n;
    }
    return bytes;
  }

  std::vector<Inode> inodes_;
  Names durableNames_;                                    // as on disk
  Names names_;                                           // as the program sees them
  std::map<std::pair<uint64_t, uint64_t>, int> byFile_;  // the file system's devices and inodes
  std::vector<NameChange> unsyncedNames_;                 // in the order they were made
};

}  // namespace

CallRecorder::CallRecorder() {
  TraceFileCalls([this](const FileCall& call) {
    calls_.push_back({call.kind, call.name, call.newName, {call.device, call.inode}, call.offset, std::string(call.bytes)});
  });
}

CallRecorder::~CallRecorder() { TraceFileCalls(nullptr); }

std::vector<FolderContents> PowerCutStates(const FolderContents& start, const std::vector<RecordedCall>& calls, size_t done) {
  Replay replay(start);
  for (size_t i = 0; i < done && i < calls.size(); ++i) replay.Apply(calls[i]);
  std::set<FolderContents> states;
  replay.States(states);
  return {states.begin(), states.end()};
}
