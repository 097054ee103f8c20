// Macro files: text files of entries to post together. Comment lines (an
// apostrophe first) and empty lines are skipped; the other lines, in groups
// of three, give the category code, the amount and the note of one entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "store/entries.h"

// Only this much of a content line is ever read.
constexpr size_t kMacroLineWidth = 80;
// The play's scratch file: always in the current directory.
constexpr const char* kMacroScratchName = "tempmac.$$$";

// Whether a line counts in the groups of three: not empty, not a comment.
bool IsContentLine(const std::string& line);

// Writes the macro file's content lines, each cut or blank-padded to 80
// characters, as the records of the scratch file (made afresh); returns how
// many there are.
int64_t CopyContentLines(const std::string& macroName, const std::string& scratchName);

// The entry that one group of three 80-character lines gives under `date`.
// Throws FileError(kErrOverflow) for an amount outside the range of Money.
LedgerEntry EntryFromGroup(const std::string& date, const uint8_t* codeLine, const uint8_t* amountLine,
                           const uint8_t* noteLine);
