#include "store/intent.h"


#include "platform/errors.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"

namespace {

// The record: its mark, the entry step, the two codes, the two file names
// (each after its length in two bytes), whether the category file gets new
// bytes, and those bytes after their length in four. Numbers least
// significant byte first.
constexpr char kMark[] = "PWINTENT1";
constexpr size_t kMarkSize = sizeof kMark - 1;

void PutNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string EncodeIntent(const TwoFileChange& change) {
  std::string out(kMark, kMarkSize);
  out += static_cast<char>(change.entryStep);
  out += Fit(change.code, kCodeSize) + Fit(change.newCode, kCodeSize);
  for (const std::string* name : {&change.categoryFile, &change.entryFile}) {
    PutNumber(out, name->size(), 2);
    out += *name;
  }
  out += static_cast<char>(change.categories.has_value());
  const std::string categories = change.categories.value_or("");
  PutNumber(out, categories.size(), 4);
  return out + categories;
}

// Reads the record front to back; any byte out of place makes it damaged.
class IntentReader {
 public:
  explicit IntentReader(const std::string& bytes) : bytes_(bytes) {}
  std::string Take(uint64_t size) {
    if (size > bytes_.size() - at_) Damaged();
    at_ += size;
    return bytes_.substr(at_ - size, size);
  }
  uint64_t Number(int bytes) {
    const std::string piece = Take(static_cast<uint64_t>(bytes));
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(piece[i]);
    return value;
  }
  // A data file's name in the folder: no path, so the record reaches no other file.
  std::string FileName() {
    std::string name = Take(Number(2));
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") Damaged();
    return name;
  }
  void End() const {
    if (at_ != bytes_.size()) Damaged();
  }
  [[noreturn]] static void Damaged() { throw FileError(kErrDamaged, kIntentFileName); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

TwoFileChange DecodeIntent(const std::string& bytes) {
  IntentReader in(bytes);
  if (in.Take(kMarkSize) != kMark) IntentReader::Damaged();
  TwoFileChange change;
  const uint64_t step = in.Number(1);
  if (step < 1 || step > 3) IntentReader::Damaged();
  change.entryStep = static_cast<TwoFileChange::EntryStep>(step);
  change.code = in.Take(kCodeSize);
  change.newCode = in.Take(kCodeSize);
  change.categoryFile = in.FileName();
  change.entryFile = in.FileName();
  const uint64_t given = in.Number(1);
  if (given > 1) IntentReader::Damaged();
  std::string categories = in.Take(in.Number(4));
  if (given) change.categories = std::move(categories);
  in.End();
  return change;
}

// Both steps, then the record goes: each step gives the same file whether it
// was done before or not.
void Complete(const TwoFileChange& change) {
  if (change.categories) {
    ReplaceFileWith(change.categoryFile, *change.categories);
  }
  switch (change.entryStep) {
    case TwoFileChange::EntryStep::kRecode: RecodeEntryFile(change.entryFile, change.code, change.newCode); break;
    case TwoFileChange::EntryStep::kRemoveCode: RemoveEntriesWithCode(change.entryFile, change.code); break;
    case TwoFileChange::EntryStep::kCreate: EnsureFile(change.entryFile); break;
  }
  RemoveFileAndFlush(kIntentFileName);
}

}  // namespace

void ChangeTwoFiles(const TwoFileChange& change) {
  const FolderLock lock(change.categoryFile);
  ReplaceFileWith(kIntentFileName, EncodeIntent(change));
  Complete(change);
}

void CompleteUnfinishedChange() {
  if (!FileExists(kIntentFileName)) return;  // and no lock file is made for nothing
  const FolderLock lock(kIntentFileName);    // which completes it
}

void CompleteUnfinishedChangeLocked() {
  if (!FileExists(kIntentFileName)) return;
  Complete(DecodeIntent(WholeFile(kIntentFileName)));
}
