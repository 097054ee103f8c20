// The ledger folder's data files as a destination for other text: every
// year's entry and category files and the settings file, known by their names
// in any letter case and by the file itself behind a link or a hard link, so
// that a report or an export written there never corrupts one.
#pragma once
#include <string>
#include <string_view>

// Whether a file name (without a folder) is a data file's: YYYYPWL.DAT,
// YYYYCATS.DAT or PERSONAL.DAT, in any letter case.
bool IsDataFileName(std::string_view name);

// FileError (Permission denied, naming `path`) when writing to `path` would
// write a data file of the ledger folder (the current folder): when it is one
// of them, by any link, or when the file it would create has a data file's name there.
void RefuseDataFileAsOutput(const std::string& path);
