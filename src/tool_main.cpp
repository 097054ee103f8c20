#include <cstdio>
#include <string>
#include <vector>

#include "companion/tool.h"
#include "globals/globals.h"
#include "platform/batch_console.h"
#include "platform/cleanup.h"
#include "platform/errors.h"
#include "platform/installation.h"

int main(int argc, char** argv) {
  BatchConsole console;
  RemoveFileInProgressOnSignals();
  try {
    pw.shippedFolder = ShippedFilesFolder();
    // run from its build folder, it takes the shipped files of the source tree it was built from
    if (pw.shippedFolder.empty()) pw.shippedFolder = PW_SOURCE_SHIPPED_FOLDER;
    return RunTool(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
  } catch (...) {
    // RunTool says its own errors; this is for what happens before it runs
    std::fprintf(stderr, "purseworth-tool: %s\n", CurrentErrorText());
    return 1;
  }
}
