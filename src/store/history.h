// The history of a ledger folder: every change of a data file keeps the file
// it replaces, as a hard link made in purseworth.history/ just before the
// rename (so no byte is copied), and so can be undone (store/undo.h).
//
// The changes made under one holding of the folder lock are one step: a
// change of two files, a macro's entries, an undo. A step is built under its
// number (the kept files 12.2026PWL.DAT, ...) and published by the rename of
// its record (12.step) once its files are changed; a cut before that leaves
// pieces without a record, which the next step's start removes, so the
// history holds each step whole or not at all. What a step is (a new entry,
// a recode AB->XY) its callers say with a StepName while they make it.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/money.h"

inline constexpr const char* kHistoryFolder = "purseworth.history";

enum class StepKind : uint8_t {
  kChange,  // a change no caller named: "change of FILE"
  kNewEntry,
  kEdit,
  kDelete,
  kResort,
  kRecode,
  kCategoryAdded,
  kCategoryChanged,
  kCategoryRemoved,
  kCategoryRemovedWithEntries,
  kImport,
  kMacro,
  kSetup,
  kNewYear,
  kUndo,
  kNotKept,  // a change the history leaves out: the start date the sign-in notes
};

struct StepDescription {
  StepKind kind = StepKind::kChange;
  std::string code = "", newCode = "";  // the category's code (code page 437); a recode's new one
  std::string file = "";  // kImport: the statement; kMacro: the macro file; kChange: the data file
  int64_t step = 0;           // kUndo: the step undone
};

// Names the steps of history made while it lives (the innermost one names
// them): a screen or a command opens one around the change it makes.
class StepName {
 public:
  explicit StepName(StepDescription what);
  ~StepName();
  StepName(const StepName&) = delete;
  StepName& operator=(const StepName&) = delete;
  const StepDescription& what() const { return what_; }

 private:
  StepDescription what_;
};

// How a step kept a file as it was before the step.
enum class Kept : uint8_t {
  kLink,  // a hard link to it
  kCopy,  // a copy: the file system makes no hard links there
  kNew,   // it was not there: the step made it
  kLost,  // not kept: neither a link nor a copy could be made
};

struct KeptFile {
  std::string name = "";  // the data file, as the folder names it
  Kept how = Kept::kLink;
  int error = 0;     // kCopy: why no link was made; kLost: why no copy either
  uint64_t size = 0;  // kLink, kCopy: the kept file's length and time of change (ns), to know it again
  int64_t mtime = 0;
  // and, a file other than the entry file, the digest of its bytes (0: none), for a time of change lost on the
  // way (a copy of the folder made without it); the entry file is known again by its figures
  uint64_t digest = 0;
};

// A file as a step left it: a file with the same inode, length and time of
// change is the same file.
struct FileIdentity {
  uint64_t inode = 0, size = 0;
  int64_t mtime = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The entries of a year's entry file and their total (none when it leaves the range of amounts).
struct EntryFigures {
  int64_t entries = 0;
  std::optional<Money> total = 0;
};

// A step as its record holds it.
struct HistoryStep {
  int64_t number = 0;
  int64_t time = 0;  // ClockSeconds when it was made
  StepDescription what;
  int64_t count = 0;  // kImport: the rows added; kMacro: the entries posted
  std::string year;   // "2026"; empty for a step of the settings file
  int64_t joined = 0;  // the step it took into itself (a category's removal, its entries' joining it)
  bool figures = false;  // whether it has figures (a step of a year)
  EntryFigures before, after;
  std::vector<KeptFile> files;
  std::vector<std::pair<std::string, FileIdentity>> left;  // each file of the step as it left it
  bool damaged = false;  // its record could not be read (only the history's cleaning sees such a step)
};

// Where a step keeps a file: purseworth.history/12.2026PWL.DAT.
std::string KeptPath(int64_t step, const std::string& name);
// Whether a data file's name is a year's entry file (2026PWL.DAT, in any case).
bool IsEntryFile(const std::string& name);

// The figures of a file of entries (none of a missing file).
EntryFigures EntryFiguresOf(const std::string& path);
// The digest of a small file's bytes (FNV-1a); 0 for a file too large to read for it, or unreadable.
uint64_t DigestOf(const std::string& path);

// The steps kept, oldest first, each whole: what a cut left of one (a record
// cut short, a kept file missing) is taken away first.
std::vector<HistoryStep> ReadSteps();

// What the history keeps: the last `steps` steps and every step of the last
// `days` days, but of the older ones no more than `times` times the size of
// the folder's data files (the newest step is always kept). Nothing at all
// when both `steps` and `days` are 0.
struct KeepRule {
  int64_t steps = 100, days = 30, times = 10;
  bool KeepsNothing() const { return steps == 0 && days == 0; }
};
KeepRule ReadKeepRule();
// Stores the rule in the history folder and prunes to it, under the folder lock.
void SetKeepRule(const KeepRule& rule);

// The bytes the kept files of the history take (each file once), and those of the folder's data files.
uint64_t HistorySize();
uint64_t DataFilesSize();

// ReplaceFile's rename of `scratch` over `target`, where the data file
// `dataName` is (`before` its status, null when it is not there): under
// the folder lock the file first gets its link in the open step. 0, or -1
// with errno set, as rename; a failed rename keeps nothing.
int RenameKeeping(const std::string& dataName, const std::string& scratch, const std::string& target,
                  const struct stat* before);
// A data file removed (and its removal flushed), kept in the open step first.
void RemoveKeeping(const std::string& dataName);

// The entry file's total changed by `amount` in the change just made, so
// that the step need not read the file for it. Each replacement of the entry
// file notes its change once; a step with one not noted reads the file. Wide,
// as the change of a damaged file's amounts may leave the range of Money.
void NoteTotalChange(__int128 amount);

// For the folder lock: its first holder begins the work under it, and the
// step that work made is published as the last one lets go.
void BeginLockedWork();
void EndLockedWork() noexcept;

// For a change of two files: the number of the step the change is (0 when
// no history is kept), so that its intent record names it, and what it is.
int64_t StartStep();
StepDescription OpenStepDescription();
// Then, before its intent record is written, the files it will replace or
// remove, kept in its step at once and the history folder flushed: so that a
// change completed at the next start keeps them as they were before it,
// whichever of them it had replaced already.
void KeepBeforeChanging(const std::vector<std::string>& names);
// A change cut off is completed in its step again: `absent` the files it found missing before it began.
void ResumeStep(int64_t number, const StepDescription& what, const std::vector<std::string>& absent);
// Publishes the step made so far under the lock (nothing when it changed no file).
void EndStep() noexcept;

// Test support: links fail with `error` (EXDEV: as across file systems), and
// copies too; 0 lets them work again.
void FailLinksWith(int error);
void FailCopiesWith(int error);
