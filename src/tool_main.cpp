#include <string>
#include <vector>

#include "companion/tool.h"
#include "globals/globals.h"
#include "platform/batch_console.h"
#include "platform/cleanup.h"
#include "platform/installation.h"

int main(int argc, char** argv) {
  BatchConsole console;
  RemoveFileInProgressOnSignals();
  pw.shippedFolder = ShippedFilesFolder();
  // run from its build folder, it takes the shipped files of the source tree it was built from
  if (pw.shippedFolder.empty()) pw.shippedFolder = PW_SOURCE_SHIPPED_FOLDER;
  return RunTool(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
}
