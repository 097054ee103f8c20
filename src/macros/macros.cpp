/*
 * Shows the macro menu and posts a macro file's entries to the ledger. MacroMenu leads either to
 * the external editor or, by way of AskAndPlay, to PlayMacro. That asks for one date, copies the
 * file's content lines to a scratch file and makes an entry of three records at a time. Missing
 * files are reported on the screen, and file errors do not leave PlayMacro.
 */
#include "macros/macros.h"

#include <cstring>

#include "globals/globals.h"
#include "globals/shipped.h"
#include "ledger/date_order_boxes.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"
#include "store/macro_file.h"
#include "store/scratch_file.h"
#include "store/textfile.h"
#include "utility_screens/editor.h"

namespace {

constexpr const char* kFirstMacroName = "standard.mcr";
constexpr const char* kTemplateName = "template.mcr";

void DrawMenu() {
  DrawBox({7, 4, 11, 35}, {.line = BoxLine::kDouble, .shadow = true}, {14, 1});
  WriteAt(7, 9, " Purseworth Macro Menu ");
  WriteAt(8, 10, "Play a Macro");
  WriteAt(9, 10, "Edit a Macro");
  WriteAt(10, 10, "Make New Macro");
}

// The editor started on `fileName` (none when empty), with its notice.
void StartEditor(const std::string& fileName, bool remind) {
  ClearScreen();
  if (remind) WriteAt(10, 16, "remember, macro files must have extension .MCR");
  WriteAt(12, 20, "starting external editor " + Trim(pw.editorCommand) + " ...");
  Pause(2);
  ClearScreen();
  RunEditor(fileName);
  Pause(2);
}

// Tests by really opening the file; the reader goes out of scope at once. AskAndPlay can so refuse
// a wrong name before PlayMacro asks for a date.
bool CanOpen(const std::string& fileName) {
  try {
    TextReader probe(fileName);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

// Only kAgain keeps MacroMenu looping; kPlayed and kLeave both close the menu.
enum class Asked { kPlayed, kLeave, kAgain };

// Asks for the macro's name and plays it.
Asked AskAndPlay() {
  DrawBox({13, 4, 15, 35}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(14, 7, "Macro Name?         .mcr");
  // The first 8 characters, "standard", fill the 8-column field; the extension is already drawn
  // behind it and is joined on again below.
  std::string name = std::string(kFirstMacroName).substr(0, 8);
  int lastKey = 0;
  EditField(0, name, 14, 19, 8, lastKey);
  if (lastKey == kEsc) return Asked::kLeave;
  const std::string fileName = DosName(DiskName(Trim(name) + ".mcr"));
  if (!CanOpen(fileName)) {
    SetForeground(Color(kHighlight2));
    WriteAt(14, 19, " File not found ");
    Pause(2);
    return Asked::kAgain;
  }
  PlayMacro(fileName);
  return Asked::kPlayed;
}

}  // namespace

void MacroMenu() {
  DrawBox({3, 3, 22, 4}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});
  while (true) {
    DrawMenu();
    const PointerChoice choice = PointerSelect(8, 8, 10, 15, 1);
    if (choice.command == kResultEsc) return;
    // The choice comes back as a screen row, so these cases must match the rows DrawMenu writes
    // its lines on.
    switch (choice.row) {
      case 8:
        if (AskAndPlay() != Asked::kAgain) return;
        break;
      case 9:
        StartEditor("", true);
        return;
      case 10:
        CopyShippedFile(kTemplateName);  // the folder's own template, else a copy of the installed one
        StartEditor(DosName(kTemplateName), false);
        return;
    }
  }
}

void PlayMacro(const std::string& fileName) {
  DrawBox({17, 4, 19, 35}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(18, 7, "Date?");
  std::string date;
  PromptDate(18, 16, date);
  DrawBox({21, 4, 23, 35}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(22, 7, "       Continue? (Y/n)");
  // Any key but N or n goes ahead. Nothing has been posted or locked up to here, so leaving needs
  // no undoing.
  if (UpperChar(ReadKey()) == 'N') return;
  try {
    const ScratchFile scratch(kMacroScratchName);  // gone however the play ends
    const int64_t count = CopyContentLines(fileName, scratch.name());
    {
      // the entries are one step of history: the lock is held from the first to the last
      const StepName step({.kind = StepKind::kMacro, .file = fileName});
      const FolderLock lock(pw.entryFileName);
      RecordReader lines(scratch.name(), kMacroLineWidth);
      uint8_t group[3][kMacroLineWidth];
      // only complete groups are posted; one or two lines left over are not
      for (int64_t p = 1; p + 2 <= count; p += 3) {
        // EntryFromGroup needs the three records together, so each is copied out before Next is
        // called again. With a count of 7, p takes the values 1 and 4, and the seventh line is
        // never read.
        for (auto& line : group) std::memcpy(line, lines.Next(), kMacroLineWidth);
        LedgerEntry entry = EntryFromGroup(date, group[0], group[1], group[2]);
        DrawBox({8, 8, 10, 72}, {.line = BoxLine::kDouble}, {Color(kInfoFg), Color(kInfoBg)});
        WriteAt(9, 10, entry.date + " " + entry.code + " " + PlainMoney(entry.amount) + " " + entry.note);
        InsertInOrder(entry);
      }
    }
    // The inner block has ended by now, so the reader, the lock and the history step are gone
    // before the scratch file is removed.
    scratch.Remove();
  } catch (const FileError& e) {
    WriteLine(e.Description());
    WriteLine("can't find macro file " + ScreenName(fileName));
    Pause(2);
  }
}
