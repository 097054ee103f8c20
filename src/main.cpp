#include <cstdio>
#include <string>

#include "app/program.h"
#include "platform/errors.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  if (!StdoutIsTerminal()) {
    std::fprintf(stderr, "purseworth: standard output is not a terminal\n");
    return 1;
  }
  TerminalConsole console;
  try {
    return Main(commandLine);
  } catch (const FileError& e) {
    console.Restore();
    std::fprintf(stderr, "purseworth: %s\n", e.what());
    return 1;
  }
}
