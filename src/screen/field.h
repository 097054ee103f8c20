// The one-line field editor and the date prompt.
#pragma once
#include <string>

// Edits `text` in a field of `width` characters at row, column, in the
// current colours. Mode 1 takes only digits, "." and "-"; otherwise every
// printable character, and a character typed as text whatever its code (§ as
// 21). ENTER or ESC end the edit and set `lastKey` (13 or 27); any other key
// that is not an editing key ends it without touching `lastKey`. Nothing
// typed is lost: `text` is the field with its leading blanks removed.
void EditField(int mode, std::string& text, int row, int column, int width, int& lastKey);

// Takes an entry date MM-DD-YY at row, column: today's month and day in the
// open year is offered, and ENTER or ESC accepts what is shown; typed month
// and day are completed with their separators and the year, and a date that
// is not a real date of the open year (13-01, 04-31, 02-29 but in a leap year)
// is refused with a beep, today's being offered again.
void PromptDate(int row, int column, std::string& date);
