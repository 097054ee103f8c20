#include "store/intent.h"

#include <cerrno>
#include <vector>

#include "platform/errors.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"

namespace {

// The record: its mark, the entry step, the two codes, the two file names
// (each after its length in two bytes), what becomes of the category file
// (0 it stays, 1 it gets the bytes that follow, 2 it goes) and those bytes
// after their length in four. A record of the second kind goes on with the
// step of history whose kept entry file a restore takes, the step the change
// is and what it is (kind, codes, file, step undone), and which of the two
// files were missing when it began. Numbers least significant byte first.
constexpr char kMark[] = "PWINTENT2";
constexpr char kFirstMark[] = "PWINTENT1";  // without a step: written before the history
constexpr size_t kMarkSize = sizeof kMark - 1;
static_assert(sizeof kFirstMark == sizeof kMark);

void PutNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size(), 2);
  out += text;
}

// The step of history a change is, as its record names it.
struct IntentStep {
  int64_t number = 0;  // 0: none is kept
  StepDescription what;
  bool categoriesMissing = false, entriesMissing = false;
};

std::string EncodeIntent(const TwoFileChange& change, const IntentStep& step) {
  std::string out(kMark, kMarkSize);
  out += static_cast<char>(change.entryStep);
  out += Fit(change.code, kCodeSize) + Fit(change.newCode, kCodeSize);
  for (const std::string* name : {&change.categoryFile, &change.entryFile}) PutText(out, *name);
  out += static_cast<char>(change.categories ? 1 : change.removeCategories ? 2 : 0);
  const std::string categories = change.categories.value_or("");
  PutNumber(out, categories.size(), 4);
  out += categories;
  PutNumber(out, static_cast<uint64_t>(change.restoreFrom), 8);
  PutNumber(out, static_cast<uint64_t>(step.number), 8);
  out += static_cast<char>(step.what.kind);
  for (const std::string* text : {&step.what.code, &step.what.newCode, &step.what.file}) PutText(out, *text);
  PutNumber(out, static_cast<uint64_t>(step.what.step), 8);
  out += static_cast<char>((step.categoriesMissing ? 1 : 0) | (step.entriesMissing ? 2 : 0));
  return out;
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
  // A number that must be at most `most`.
  uint64_t Number(int bytes, uint64_t most) {
    const uint64_t value = Number(bytes);
    if (value > most) Damaged();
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

TwoFileChange DecodeIntent(const std::string& bytes, IntentStep& step) {
  IntentReader in(bytes);
  const std::string mark = in.Take(kMarkSize);
  const bool second = mark == kMark;
  if (!second && mark != kFirstMark) IntentReader::Damaged();
  TwoFileChange change;
  const uint64_t entryStep = in.Number(1, second ? 5 : 3);
  if (entryStep < 1) IntentReader::Damaged();
  change.entryStep = static_cast<TwoFileChange::EntryStep>(entryStep);
  change.code = in.Take(kCodeSize);
  change.newCode = in.Take(kCodeSize);
  change.categoryFile = in.FileName();
  change.entryFile = in.FileName();
  const uint64_t given = in.Number(1, second ? 2 : 1);
  std::string categories = in.Take(in.Number(4));
  if (given == 1) change.categories = std::move(categories);
  change.removeCategories = given == 2;
  step = {};
  if (second) {
    change.restoreFrom = static_cast<int64_t>(in.Number(8, INT64_MAX));
    step.number = static_cast<int64_t>(in.Number(8, INT64_MAX));
    step.what.kind = static_cast<StepKind>(in.Number(1, static_cast<uint64_t>(StepKind::kNotKept)));
    for (std::string* text : {&step.what.code, &step.what.newCode, &step.what.file}) *text = in.Take(in.Number(2));
    step.what.step = static_cast<int64_t>(in.Number(8, INT64_MAX));
    const uint64_t missing = in.Number(1, 3);
    step.categoriesMissing = missing & 1;
    step.entriesMissing = missing & 2;
  }
  in.End();
  return change;
}

// Both steps, then the record goes: each step gives the same file whether it
// was done before or not.
void Complete(const TwoFileChange& change) {
  if (change.categories) {
    ReplaceFileWith(change.categoryFile, *change.categories);
  } else if (change.removeCategories) {
    RemoveKeeping(change.categoryFile);
  }
  switch (change.entryStep) {
    case TwoFileChange::EntryStep::kRecode: RecodeEntryFile(change.entryFile, change.code, change.newCode); break;
    case TwoFileChange::EntryStep::kRemoveCode: RemoveEntriesWithCode(change.entryFile, change.code); break;
    case TwoFileChange::EntryStep::kCreate:
      // made as a replacement, so that the history knows the year's entry file was not there
      if (!FileExists(change.entryFile)) ReplaceFileWith(change.entryFile, "");
      break;
    case TwoFileChange::EntryStep::kRestore:
      if (change.restoreFrom == 0) {
        RemoveKeeping(change.entryFile);
      } else {
        const std::string kept = KeptPath(change.restoreFrom, change.entryFile);
        if (!FileExists(kept)) throw FileError(ENOENT, kept);  // read, a missing file would be made empty
        CopyFileBytes(kept, change.entryFile);
      }
      break;
    case TwoFileChange::EntryStep::kLeave: break;
  }
  RemoveFileAndFlush(kIntentFileName);
}

// Whether the change replaces (or removes) the entry file.
bool ChangesEntryFile(const TwoFileChange& change) {
  switch (change.entryStep) {
    case TwoFileChange::EntryStep::kRecode: return Fit(change.code, kCodeSize) != Fit(change.newCode, kCodeSize);
    case TwoFileChange::EntryStep::kCreate: return !FileExists(change.entryFile);
    case TwoFileChange::EntryStep::kLeave: return false;
    case TwoFileChange::EntryStep::kRemoveCode:
    case TwoFileChange::EntryStep::kRestore: break;
  }
  return true;
}

}  // namespace

void ChangeTwoFiles(const TwoFileChange& change) {
  const FolderLock lock(change.categoryFile);
  const IntentStep step{.number = StartStep(),
                        .what = OpenStepDescription(),
                        .categoriesMissing = !FileExists(change.categoryFile),
                        .entriesMissing = !FileExists(change.entryFile)};
  std::vector<std::string> replaced;
  if (change.categories || change.removeCategories) replaced.push_back(change.categoryFile);
  if (ChangesEntryFile(change)) replaced.push_back(change.entryFile);
  KeepBeforeChanging(replaced);
  ReplaceFileWith(kIntentFileName, EncodeIntent(change, step));
  Complete(change);
}

void CompleteUnfinishedChange() {
  if (!FileExists(kIntentFileName)) return;  // and no lock file is made for nothing
  const FolderLock lock(kIntentFileName);    // which completes it
}

void CompleteUnfinishedChangeLocked() {
  if (!FileExists(kIntentFileName)) return;
  IntentStep step;
  const TwoFileChange change = DecodeIntent(WholeFile(kIntentFileName), step);
  std::vector<std::string> missing;
  if (step.categoriesMissing) missing.push_back(change.categoryFile);
  if (step.entriesMissing) missing.push_back(change.entryFile);
  ResumeStep(step.number, step.what, missing);
  Complete(change);
  EndStep();  // the change completed is its own step, before the one this lock is taken for
}
