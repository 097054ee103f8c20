#include "store/undo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/lock.h"

namespace {

std::string Of(const std::string& year) { return year.empty() ? "the settings" : year; }

// Each file's state before the step: how the first of the steps undone to change it kept it, and which step.
struct Before {
  const HistoryStep* step = nullptr;
  KeptFile file;
};

// The kept file must be the one its step kept: there, of the same length, and its time of change the same or,
// lost on the way (a copy of the folder made without it), its bytes: the entry file's figures, another's digest.
void CheckKept(const Before& before) {
  const KeptFile& f = before.file;
  const HistoryStep& step = *before.step;
  const std::string what = f.name + " as before step " + std::to_string(step.number);
  if (f.how == Kept::kLost)
    throw UndoRefused(what + " was not kept (" + std::strerror(f.error) + "): nothing was changed");
  if (f.how == Kept::kNew) return;
  const std::string path = KeptPath(step.number, f.name);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) throw UndoRefused("the kept copy of " + what + " is gone: nothing was changed");
  const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  const auto same = [&] {
    if (f.digest != 0) return DigestOf(path) == f.digest;
    const EntryFigures figures = EntryFiguresOf(path);
    return step.figures && figures.entries == step.before.entries && figures.total == step.before.total;
  };
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != f.size || (mtime != f.mtime && !same()))
    throw UndoRefused("the kept copy of " + what + " is damaged (" + path + " was changed): nothing was changed");
}

// The step that took step `number` into itself (a category's removal its entries'), or none.
const HistoryStep* JoinedInto(const std::vector<HistoryStep>& steps, int64_t number) {
  for (const HistoryStep& s : steps)
    if (s.joined == number) return &s;
  return nullptr;
}

// The step asked for among those kept.
const HistoryStep& Wanted(const std::vector<HistoryStep>& steps, int64_t wanted, const std::string& year) {
  if (steps.empty()) throw UndoRefused("there is no step to undo: the history is empty");
  if (wanted == 0) {
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
      if (year.empty() || it->year == year) return *it;
    throw UndoRefused("there is no step of " + year + " to undo");
  }
  for (const HistoryStep& s : steps)
    if (s.number == wanted) return s;
  const std::string number = std::to_string(wanted);
  if (wanted < steps.front().number)
    throw UndoRefused("step " + number + " is older than what is kept (the oldest kept step is " +
                      std::to_string(steps.front().number) + ")");
  if (const HistoryStep* into = JoinedInto(steps, wanted))
    throw UndoRefused("step " + number + " is part of step " + std::to_string(into->number));
  throw UndoRefused("there is no step " + number + " (the newest is " + std::to_string(steps.back().number) + ")");
}

}  // namespace

UndoDone UndoSteps(int64_t wanted, const std::string& year) {
  const FolderLock lock(kHistoryFolder);
  const std::vector<HistoryStep> steps = ReadSteps();
  const HistoryStep& target = Wanted(steps, wanted, year);
  const std::string number = std::to_string(target.number);
  if (!year.empty() && target.year != year)
    throw UndoRefused("step " + number + " belongs to " + Of(target.year) + ", not to " + year);
  UndoDone done{.undone = target};
  std::map<std::string, Before> before;
  // A step missing in between (its record cut short by a power cut, and so
  // taken away) could have changed the same files: what they were before it is not known.
  for (int64_t n = target.number; n < steps.back().number; ++n) {
    const bool there = std::any_of(steps.begin(), steps.end(), [&](const HistoryStep& s) { return s.number == n; });
    if (!there && !JoinedInto(steps, n))
      throw UndoRefused("step " + std::to_string(n) + " is missing from the history (a power cut cut it short), " +
                        "so the files as before step " + number + " are not known: nothing was changed");
  }
  for (const HistoryStep& s : steps) {
    if (s.number < target.number) continue;
    if (s.year != target.year) continue;
    done.later += s.number != target.number;
    for (const KeptFile& f : s.files) before.emplace(f.name, Before{&s, f});
  }
  for (const auto& [name, file] : before) {
    CheckKept(file);
    done.files.push_back(name);
  }
  const StepName named({.kind = StepKind::kUndo, .step = target.number});
  done.number = StartStep();
  if (target.year.empty()) {
    for (const auto& [name, file] : before) {
      if (file.file.how == Kept::kNew)
        RemoveKeeping(name);
      else
        CopyFileBytes(KeptPath(file.step->number, name), name);
    }
    return done;
  }
  const Before* categories = nullptr;
  const Before* entries = nullptr;
  for (const auto& [name, file] : before) {
    const Before*& slot = IsEntryFile(name) ? entries : categories;
    if (slot != nullptr)  // two names for one of the year's files (2026PWL.DAT, 2026pwl.dat)
      throw UndoRefused("steps since step " + number + " changed both " + slot->file.name + " and " + name +
                        ": nothing was changed");
    slot = &file;
  }
  TwoFileChange change{.categoryFile = categories ? categories->file.name : CategoryFileNameOf(target.year),
                       .categories = std::nullopt,
                       .entryFile = entries ? entries->file.name : EntryFileNameOf(target.year),
                       .entryStep = entries ? TwoFileChange::EntryStep::kRestore : TwoFileChange::EntryStep::kLeave};
  if (categories && categories->file.how == Kept::kNew)
    change.removeCategories = true;
  else if (categories)
    change.categories = WholeFile(KeptPath(categories->step->number, categories->file.name));
  if (entries && entries->file.how != Kept::kNew) change.restoreFrom = entries->step->number;
  ChangeTwoFiles(change);
  return done;
}
