/*
 * Holds the one pw object and fills it from a year text or a settings record. The wrappers below
 * hand its values to store functions that take them as arguments, so the year must be named before
 * they are called.
 */
#include "globals/globals.h"

#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"

ProgramWide pw;

void ResetProgramWide() { pw = ProgramWide{}; }

void MakeYearFileNames(const std::string& yearText) {
  pw.openYear = yearText;
  pw.entryFileName = EntryFileNameOf(yearText);
  pw.categoryFileName = CategoryFileNameOf(yearText);
}

// The one-argument call picks the store's overload, not this function again.
void SortCategories() { SortCategories(pw.categoryFileName); }

void CategoryName(const std::string& code, std::string& name) { CategoryName(pw.categoryFileName, code, name); }

void ApplySettings(const PersonalSettings& s) {
  pw.userName = s.userName;
  pw.scratchPath = ScratchPathOf(s);
  pw.currencyChar = s.currencyChar;
  pw.colorScheme = s.colors;
}

void SetDefaultColors() { pw.colorScheme = DefaultColors(); }

ReportRequest OpenYearReportRequest() {
  ReportRequest request;
  request.year = pw.openYear;
  request.userName = pw.userName;
  request.currency = pw.currencyChar;
  return request;
}

std::string InScratchPath(const std::string& name) { return DiskName(pw.scratchPath) + name; }
