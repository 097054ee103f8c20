// Placing a new entry in date order and re-sorting the entry file, with their boxes.
#pragma once
#include "store/entries.h"

// Adds the entry to the open year's entry file at its place in date order,
// showing the wait message (left on the screen for the caller to redraw).
void InsertInOrder(const LedgerEntry& entry);

// Re-sorts the open year's entry file by exchange passes with their progress;
// ESC at the start of a pass stops it, keeping the passes made.
void ResortEntries();
