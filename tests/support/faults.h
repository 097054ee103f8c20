// Fault injection for changes of data files.
#pragma once
#include <functional>

// Runs `operation` on the files `setup` makes in the current folder, first
// without a fault, then failing its first step of writing (FailStepAt), its
// second, and so on to its last: after each failure, and what the next start
// completes of a change of two files (CompleteUnfinishedChange), the files of
// the folder must be byte for byte all as before or all as after the
// operation, and the error must reach the caller.
void FailEachStep(const std::function<void()>& setup, const std::function<void()>& operation);
