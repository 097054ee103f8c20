#include <string>
#include <vector>

#include "companion/tool.h"
#include "platform/batch_console.h"
#include "platform/cleanup.h"
#include "platform/installation.h"
#include "store/globals.h"

int main(int argc, char** argv) {
  BatchConsole console;
  RemoveFileInProgressOnSignals();
  pw.shippedFolder = ShippedFilesFolder();
  return RunTool(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
}
