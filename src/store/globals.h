// The program-wide variables, each with one writer: the open year and its
// file names (start-up, year switching), the editor command and the folder of
// the shipped files (start-up), and the settings copied in at every sign-in
// (setup changes the ones it edits).
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The sixteen colour slots, in the order the settings file stores them.
enum ColorSlot {
  kMainBarFg, kMainBarBg, kAltBarFg, kAltBarBg,
  kMainFg, kMainBg, kPopUpFg, kPopUpBg,
  kInfoFg, kInfoBg, kWarnFg, kWarnBg,
  kPositiveFg, kNegativeFg, kHighlight1, kHighlight2,
};
using ColorScheme = std::array<int16_t, 16>;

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

// The colour a slot holds now.
inline int Color(ColorSlot slot) { return pw.colorScheme[slot]; }

// The name of a scratch file that lives in the scratch path, as the file
// system has it (the path is typed in code page 437).
std::string InScratchPath(const std::string& name);
