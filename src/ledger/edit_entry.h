// The entry editor and the deletion of one entry.
#pragma once
#include <cstdint>

#include "store/entries.h"

// Edits entry n of the open year's entry file (1 <= n <= its count): F2 saves
// it at its own number, Del or F10 deletes it, ESC leaves it as it was. PgUp
// and PgDn step to the neighbouring records and change `n`. F2 and Del change
// the entry as read, where it stands then (`n` follows it), or say it is gone
// and change nothing. Leaves its boxes on the screen; the caller redraws.
void EditEntry(int64_t& n);

// Asks "DELETE? (N/y)" and on y removes entry n, read as `asRead`, from the
// entry file where it stands then, or says it is gone.
void DeleteEntry(int64_t n, const LedgerEntry& asRead);

// An entry in the form of the editor's box, from `column` in the
// information-box colours: the date on row 9, code and category name on row
// 10, the amount coloured by its sign on row 11, the note on row 12.
void ShowEntryFields(const LedgerEntry& entry, int column);
