/*
 * Asks for a drive letter, maps it to a folder and copies the .dat files there, then the .mcr
 * files, printing progress in the manner of a DOS copy command. The groups are independent: a
 * FileError while copying ends only its own group, and "Done!" follows whatever the two counts
 * were.
 */
#include "utility_screens/backup.h"

#include "platform/console.h"
#include "platform/errors.h"
#include "screen/pointer.h"
#include "store/entries.h"

namespace {

// One group of files, reported line by line as a copy command reports it.
void CopyGroup(const std::string& extension, char drive, const std::string& folder) {
  // Checked once per group, so a missing folder prints this line twice, once for each extension.
  if (!IsFolder(folder)) {
    std::string line = "Invalid drive - ";
    line += drive;
    line += ": (" + folder + ")";
    WriteLine(line);
    return;
  }
  int copied = 0;
  std::vector<std::string> names = FilesEnding(extension);
  if (names.empty()) WriteLine("File not found - *" + UpperCase(extension));
  for (const std::string& name : names) {
    try {
      CopyIntoFolder(name, folder);
    } catch (const FileError& e) {
      WriteLine(e.Description() + " - " + name);
      // The count below then covers the files before the failed one: a failure at the third of
      // five names reports 2.
      break;  // as a copy command stops at its first failure
    }
    WriteLine(name);
    ++copied;
    TheConsole().Tick();
  }
  WriteLine("        " + std::to_string(copied) + " file(s) copied");
}

}  // namespace

void Backup(const std::string& mountRoot) {
  ClearScreen();
  for (const char* line : {"", "this will copy all .DAT and .MCR files to the target drive for backup", "",
                           "any existing backup .DAT and .MCR files on the target drive will be ",
                           "over-written without warning", "",
                           "insert a floppy disk in the target drive, and press the drive letter...", ""})
    WriteLine(line);
  Write("target drive? (A, B, etc.) (ESC to abort) ");
  char drive = 0;
  ShowCursor(true);
  // Zero means no drive yet. Keys other than letters and ESC are ignored, and a lower-case b
  // counts as B.
  while (drive == 0) {
    Key key = ReadKey();
    if (IsEsc(key)) {
      ShowCursor(false);
      return;
    }
    char c = UpperChar(key);
    if (c >= 'A' && c <= 'Z') drive = c;
  }
  ShowCursor(false);
  WriteLine("");
  WriteLine("");
  WriteLine("working...");
  TheConsole().Flush();
  const std::string folder = DriveFolder(drive, mountRoot);
  CopyGroup(".dat", drive, folder);
  CopyGroup(".mcr", drive, folder);
  WriteLine("Done!");
  Pause(2);
}
