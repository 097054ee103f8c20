/*
 * Checks and prepares a ledger year before its records are used. OpenYear sets the file names in
 * the shared pw first, and YearCategories reads the category file named there, so OpenYear has to
 * come before it. The settings take a separate path, from the settings file or the defaults into
 * pw. Both date functions rest on MonthAndDay and differ only in what they do with a day past the
 * month's end.
 */
#include "companion/year.h"

#include <cerrno>

#include "companion/arguments.h"
#include "globals/globals.h"
#include "platform/errors.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"

void OpenYear(const std::string& year) {
  MakeYearFileNames(year);
  if (FileExists(pw.entryFileName)) return;
  // With a category file but no entry file the year was begun, so the error names the missing file
  // and does not suggest init.
  if (FileExists(pw.categoryFileName)) throw FileError(ENOENT, pw.entryFileName);
  throw DataError(FileError(ENOENT, pw.entryFileName).what() + std::string(" (no files of ") + year +
                  " here yet: purseworth-tool init --year " + year + " makes them)");
}

PersonalSettings ReadSettings() {
  const std::string file = SettingsFileName();
  if (!FileExists(file) || FileSize(file) == 0) return DefaultSettings();
  return LoadSettings();
}

void ApplyToolSettings() { ApplySettings(ReadSettings()); }

void RefuseDataFile(const std::string& output) { RefuseDataFileAsOutput(output); }

std::vector<CategoryRecord> YearCategories() {
  if (!FileExists(pw.categoryFileName)) return {};
  return AllCategories(pw.categoryFileName);
}

namespace {

// The month and day of a date MM-DD-YY of the year, the day from 1 to 31; false for any other text.
bool MonthAndDay(std::string_view date, int year, int& month, int& day) {
  // unsigned, so that what lies below '0' is no digit either; one test of them all, as check reads a date per entry
  auto notDigit = [&](int i) { return static_cast<unsigned char>(date[i] - '0') > 9; };
  // Places 0 to 7 are all read, so the text must hold at least eight characters.
  if (notDigit(0) | notDigit(1) | notDigit(3) | notDigit(4) | notDigit(6) | notDigit(7) | (date[2] != '-') |
      (date[5] != '-'))
    return false;
  auto two = [&](int i) { return (date[i] - '0') * 10 + (date[i + 1] - '0'); };
  month = two(0);
  day = two(3);
  // Only two year digits are compared: 26 fits 2026 and 1926 alike.
  return two(6) == year % 100 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

bool IsDateOfYear(std::string_view date, int year) {
  int month = 0, day = 0;
  return MonthAndDay(date, year, month, day) && day <= DaysInMonth(month, year);
}

std::string LastDayInstead(std::string_view date, int year) {
  int month = 0, day = 0;
  if (!MonthAndDay(date, year, month, day) || day <= DaysInMonth(month, year)) return "";
  std::string last(date);
  const int days = DaysInMonth(month, year);
  // For 02-31-26 in 2026, days is 28, giving 02-28-26.
  last[3] = static_cast<char>('0' + days / 10);
  last[4] = static_cast<char>('0' + days % 10);
  return last;
}

std::string RecordName(const std::string& fileName, int64_t record) {
  return fileName + " record " + std::to_string(record);
}
