// The note search (F6): entries whose note holds a word beginning with the
// search text, one at a time, to edit or pass by.
#pragma once
#include <string>
#include <string_view>

// Whether the note holds a word that begins with `searchText` (upper case),
// or whose second character begins it; letter case in the note is ignored. A
// search text with a blank matches nothing; an empty one matches every note
// with a blank.
bool NoteMatches(std::string_view note, std::string_view searchText);

// Asks for the search text (kept for the run in `searchText`) and scans the
// named entry file for it. Returns after the last entry or on ESC.
void SearchNotes(const std::string& fileName);
