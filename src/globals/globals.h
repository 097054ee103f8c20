// The program-wide variables, each with one writer: the open year and its
// file names (start-up, year switching), the editor command and the folder of
// the shipped files (start-up), and the settings copied in at every sign-in
// (setup changes the ones it edits). The store and the reports below this
// layer read none of them: the screens and the companion pass in what they use.
#pragma once
#include <string>

#include "reports/request.h"
#include "store/settings.h"

struct ProgramWide {
  std::string openYear;          // "YYYY", the year whose files these are
  std::string entryFileName;     // "YYYYPWL.DAT"
  std::string categoryFileName;  // "YYYYCATS.DAT"
  std::string editorCommand;     // the command line, else "C:\DOS\EDIT"
  bool editorGiven = false;      // whether the command line named an editor
  std::string userName;          // 28 characters as stored
  std::string scratchPath;       // put in front of the name of a scratch file
  char currencyChar = '$';
  ColorScheme colorScheme{};
  std::string searchText;        // the note search's text, kept for the run
  std::string shippedFolder;     // the installed program's shipped files (start-up), empty when none
};

extern ProgramWide pw;

// Puts every program-wide variable back as at start-up (for tests).
void ResetProgramWide();

// Opens the year of a four-character year text: sets openYear and with it
// entryFileName and categoryFileName (EntryFileNameOf, CategoryFileNameOf).
void MakeYearFileNames(const std::string& yearText);

// SortCategories and CategoryName on the open year's category file.
void SortCategories();
void CategoryName(const std::string& code, std::string& name);

// Copies the settings into userName, scratchPath, currencyChar and the colour scheme.
void ApplySettings(const PersonalSettings& s);
// Sets the colour scheme to the defaults.
void SetDefaultColors();

// The colour a slot holds now.
inline int Color(ColorSlot slot) { return pw.colorScheme[slot]; }

// A report request of the open year, headed with the settings' name and
// currency; the rest as ReportRequest starts it.
ReportRequest OpenYearReportRequest();

// The name of a scratch file that lives in the scratch path, as the file
// system has it (the path is typed in code page 437).
std::string InScratchPath(const std::string& name);
