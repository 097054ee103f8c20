#include "tools/editor.h"

#include "platform/console.h"
#include "platform/process.h"
#include "store/globals.h"

std::string EditorCommandLine(const std::string& fileName) {
  // Without an editor on the command line the program shows "C:\DOS\EDIT";
  // on Linux that stands for the host's editor.
  std::string command = pw.editorGiven ? pw.editorCommand : HostEditor();
  if (!fileName.empty()) {
    command += ' ';
    command += ShellQuote(fileName);
  }
  return command;
}

void RunEditor(const std::string& fileName) { TheConsole().RunCommand(EditorCommandLine(fileName)); }
