// The command-line tool run in the report fixture's year, with the settings
// the sign-in would read, keeping what it wrote to its output and error.
#pragma once
#include <string>
#include <vector>

#include "support/report_fixture.h"

class ToolTest : public ReportTest {
 protected:
  void SetUp() override;
  // Runs the tool in the folder with these arguments; returns its exit status.
  int Tool(const std::vector<std::string>& args);

  std::string out, err;
};
