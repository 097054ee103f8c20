/*
 * Runs the companion tool inside the test process, with temporary files in place of its output and
 * error streams, and keeps their text.
 */
#include "support/tool_fixture.h"

#include <cstdio>

#include "companion/tool.h"
#include "globals/globals.h"
#include "store/settings.h"

namespace {

std::string Contents(std::FILE* f) {
  std::string text;
  // The tool's writes moved the offset that stream and descriptor share, so reading has to go back
  // first.
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

}  // namespace

void ToolTest::SetUp() {
  ReportTest::SetUp();
  PersonalSettings settings = DefaultSettings();
  settings.userName = Fit("Pat Example", 28);
  settings.lastStartDate = "12-01-2026";
  SaveSettings(settings);
  ResetProgramWide();
}

int ToolTest::Tool(const std::vector<std::string>& args) {
  std::FILE* o = std::tmpfile();
  std::FILE* e = std::tmpfile();
  int status = RunTool(args, fileno(o), fileno(e));
  out = Contents(o);
  err = Contents(e);
  return status;
}
