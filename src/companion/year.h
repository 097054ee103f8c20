// What every subcommand needs of a year: its files in the current folder,
// found by the program's own naming, and the settings the sign-in would read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/categories.h"
#include "store/record.h"
#include "store/settings.h"

// Names the year's files as the program does (entryFileName and
// categoryFileName). The entry file must exist: the tool never creates one,
// so a mistyped year is an error, not a new empty year (FileError; a
// DataError naming `init` when the year has no files at all).
void OpenYear(const std::string& year);

// The settings record as the sign-in reads it, but without writing anything:
// no start-up date is stamped, and a missing or empty file gives the defaults.
PersonalSettings ReadSettings();
// ReadSettings, then ApplySettings: userName, currencyChar, scratchPath.
void ApplyToolSettings();

// FileError (Permission denied) when `output` is a data file of the folder,
// of any year, or the settings file (RefuseDataFileAsOutput): written over, it would be lost.
void RefuseDataFile(const std::string& output);

// The open year's categories; none when its category file is missing (which
// the tool leaves missing).
std::vector<CategoryRecord> YearCategories();

// Whether an entry's date is MM-DD-YY, a real date of `year` whose last two
// digits are the YY.
bool IsDateOfYear(std::string_view date, int year);
// For a date MM-DD-YY of `year` whose day lies past its month's end (02-31-26,
// which older date prompts let through): the month's last day, MM-DD-YY;
// empty for any other date.
std::string LastDayInstead(std::string_view date, int year);

// "2026PWL.DAT record 17", as the tool's messages name a record.
std::string RecordName(const std::string& fileName, int64_t record);
