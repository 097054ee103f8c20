// purseworth-tool history and undo: the steps of history listed, the rule of
// what is kept changed, and steps undone.
#pragma once
#include <string>

#include "companion/arguments.h"
#include "store/history.h"

// What a step was, as a line of the listing names it: "recode AB→XY",
// "import of bank.csv with 12 rows" (UTF-8).
std::string StepText(const HistoryStep& step);

// The keep rule written as --keep takes it ("100,30,10"), and read back
// (false for anything but three whole numbers).
std::string KeepRuleArgument(const KeepRule& rule);
bool ParseKeepRule(const std::string& text, KeepRule& rule);

int RunHistory(const Options& options, int outFd, int errFd);
int RunUndo(const Options& options, int outFd, int errFd);
