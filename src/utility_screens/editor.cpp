#include "utility_screens/editor.h"

#include "globals/globals.h"
#include "platform/console.h"
#include "platform/process.h"

std::string EditorCommandLine(const std::string& fileName) {
  // Without an editor on the command line the program shows "C:\DOS\EDIT";
  // on Linux that stands for the host's editor.
  std::string command = pw.editorGiven ? pw.editorCommand : HostEditor();
  if (!fileName.empty()) {
    // a name such as "-x.mcr" or the scratch path "+!cmd;" would be an option or a command to the editor
    const bool optionLike = fileName[0] == '-' || fileName[0] == '+';
    command += ' ';
    command += ShellQuote(optionLike ? "./" + fileName : fileName);
  }
  return command;
}

void RunEditor(const std::string& fileName) { TheConsole().RunCommand(EditorCommandLine(fileName)); }
