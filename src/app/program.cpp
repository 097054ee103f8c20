#include "app/program.h"

#include "app/main_screen.h"
#include "platform/console.h"
#include "signin/signin.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"

namespace {

// The first start in a new year (neither of its files is there yet) keeps the
// categories: the latest earlier year's are copied, as year switching copies
// the open year's for a new one. Its entries start empty.
void StartANewYear(int year) {
  if (FileExists(pw.entryFileName) || FileExists(pw.categoryFileName)) return;
  const std::string earlier = LatestEarlierCategoryFile(year);
  if (!earlier.empty()) CopyFileBytes(earlier, pw.categoryFileName);
}

}  // namespace

int Main(const std::string& commandLine) {
  const std::string yearText = TheConsole().SystemDate().substr(6, 4);
  MakeYearFileNames(yearText);
  StartANewYear(std::stoi(yearText));
  pw.editorGiven = !commandLine.empty();
  pw.editorCommand = commandLine.empty() ? "C:\\DOS\\EDIT" : commandLine;
  SetColors(7, 0);
  ClearScreen();
  try {
    SignIn();
    MainScreen();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  SetColors(7, 0);
  ClearScreen();
  TheConsole().Flush();
  return 0;
}
