#include "app/program.h"

#include "app/main_screen.h"
#include "platform/console.h"
#include "signin/signin.h"
#include "store/entries.h"
#include "store/globals.h"

int Main(const std::string& commandLine) {
  MakeYearFileNames(TheConsole().SystemDate().substr(6, 4));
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
