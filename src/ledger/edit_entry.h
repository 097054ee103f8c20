// The entry editor and the deletion of one entry.
#pragma once
#include <cstdint>

// Edits entry n of the open year's entry file (1 <= n <= its count): F2 saves
// it at its own number, Del or F10 deletes it, ESC leaves it as it was. PgUp
// and PgDn step to the neighbouring records and change `n`. Leaves its boxes
// on the screen; the caller redraws.
void EditEntry(int64_t& n);

// Asks "DELETE? (N/y)" and on y removes entry n from the entry file.
void DeleteEntry(int64_t n);
