#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "globals/globals.h"
#include "platform/errors.h"
#include "platform/installation.h"
#include "platform/terminal_console.h"
#include "version.h"

namespace {

// What --help prints; `shippedFolder` holds the installed manual, when there is one.
std::string Usage(const std::string& shippedFolder) {
  return "Usage: purseworth [EDITOR-COMMAND]\n"
         "\n"
         "Purseworth, a personal cash-flow ledger, full-screen in an 80 x 25 colour\n"
         "terminal. It works in the current folder: the year files and the settings\n"
         "are kept there (made at the first start), and the macro files read from there.\n"
         "\n"
         "EDITOR-COMMAND, the whole text after the program's name, is the command that\n"
         "opens macro files and viewed files; without one the editor is $VISUAL, else\n"
         "$EDITOR, else editor, else vi.\n"
         "\n"
         "  --help     show this and end\n"
         "  --version  show the version and end\n"
         "\n"
         "The manual: man purseworth; in the program F1, then M shows pwl.man, the\n"
         "current folder's own or the one installed with the program" +
         (shippedFolder.empty() ? std::string() : " in\n" + shippedFolder) + ".\n";
}

// Prints `text` for --help or --version; the exit status.
int PrintAndEnd(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  pw.shippedFolder = ShippedFilesFolder();
  // Only these two, alone, are options; any other command line is the editor command.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return PrintAndEnd(Usage(pw.shippedFolder));
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return PrintAndEnd("purseworth " PW_VERSION "\n");
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // keys from anything but a terminal would act before anyone saw the screen
  const char* notATerminal = !StdoutIsTerminal() ? "output" : !StdinIsTerminal() ? "input" : nullptr;
  if (notATerminal) {
    std::fprintf(stderr, "purseworth: standard %s is not a terminal\n", notATerminal);
    return 1;
  }
  if (!TerminalMovesCursor()) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "purseworth: this terminal (TERM=%s) cannot move its cursor; purseworth needs a terminal that can\n",
                 term ? term : "");
    return 1;
  }
  TerminalConsole console;
  try {
    return Main(commandLine);
  } catch (...) {
    // Every error ends here, after the unwinding has removed the scratch files of what it stopped.
    console.Restore();
    std::fprintf(stderr, "purseworth: %s\n", CurrentErrorText());
    return 1;
  }
}
