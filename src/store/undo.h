// Undoing steps of history: the files of a year (or the settings file) put
// back as they were before a step, each through ReplaceFile (the two files
// of a year as one change of both, with its intent record), under the
// folder lock. The undo is a step itself, and so can be undone in turn.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/history.h"

// Why an undo cannot be made, changing nothing: a step not kept (or never
// made), one of another year, a kept file gone or damaged.
class UndoRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UndoDone {
  HistoryStep undone;         // the step undone
  int64_t later = 0;   // the later steps of the same files undone with it
  std::vector<std::string> files = {};  // the files put back, in name order
  int64_t number = 0;  // the undo's own step (0 when the history keeps none)
};

// Puts the files of step `step` back as they were before it, undoing every
// later step of the same files (the same year's, or the settings file's);
// `step` 0 is the newest step, of `year` when it is given. With `year`
// given, a step of another year is refused.
UndoDone UndoSteps(int64_t step, const std::string& year);
