#include <string>
#include <vector>

#include "platform/batch_console.h"
#include "companion/tool.h"

int main(int argc, char** argv) {
  BatchConsole console;
  return RunTool(std::vector<std::string>(argv + 1, argv + argc), 1, 2);
}
