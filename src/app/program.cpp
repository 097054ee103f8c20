#include "app/program.h"

#include "app/main_screen.h"
#include "globals/globals.h"
#include "platform/console.h"
#include "screen/pointer.h"
#include "signin/signin.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/intent.h"
#include "store/lock.h"

namespace {

// The question of a second program on a folder that one has open: only y
// opens the ledger; every other key ends the program.
bool OpenAnyway(long holder) {
  const std::string process = holder > 0 ? "process " + std::to_string(holder) : "process unknown";
  WriteAt(11, 11, "This ledger is open in another Purseworth (" + process + ").");
  WriteAt(13, 30, "Open it anyway? (y/N)");
  return UpperChar(ReadKey()) == 'Y';
}

void EndWithTheScreenCleared() {
  SetColors(7, 0);
  ClearScreen();
  TheConsole().Flush();
}

// The first start in a new year (neither of its files is there yet) keeps the
// categories: the latest earlier year's are copied, as year switching copies
// the open year's for a new one. Its entries start empty.
void StartANewYear(int year) {
  if (FileExists(pw.entryFileName) || FileExists(pw.categoryFileName)) return;
  const std::string earlier = LatestEarlierCategoryFile(year);
  const StepName step({.kind = StepKind::kNewYear});
  if (!earlier.empty()) MakeYearFiles(earlier, pw.categoryFileName, pw.entryFileName);
}

}  // namespace

int Main(const std::string& commandLine) {
  SetColors(7, 0);
  ClearScreen();
  // Asked before anything is written: a "no" leaves the folder untouched.
  const SessionLock session;
  if (session.heldByAnother()) {
    if (!OpenAnyway(session.holder())) {
      EndWithTheScreenCleared();
      return 0;
    }
    ClearScreen();
  }
  CompleteUnfinishedChange();
  const std::string yearText = TheConsole().SystemDate().substr(6, 4);
  MakeYearFileNames(yearText);
  StartANewYear(std::stoi(yearText));
  pw.editorGiven = !commandLine.empty();
  pw.editorCommand = commandLine.empty() ? "C:\\DOS\\EDIT" : commandLine;
  try {
    SignIn();
    MainScreen();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  EndWithTheScreenCleared();
  return 0;
}
