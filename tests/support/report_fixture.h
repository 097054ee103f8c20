// A small year for report tests: categories, entries over the months, and
// the golden reports made from it.
#pragma once
#include <string>

#include "report_screen/report.h"
#include "support/harness.h"

class ReportTest : public ScreenTest {
 protected:
  void SetUp() override;

  // A request over the open year's categories: `kind` 'S' or 'F', the
  // destination a name as the FILE answer gives it.
  static ReportRequest Request(char kind, int first, int last, const std::string& destination);
  // Builds the report, answering the note question with `noteKeys`; returns
  // the destination file's bytes.
  std::string Report(const ReportRequest& request, const std::string& noteKeys = "n");
  // Runs the report options dialog with the keys.
  void Dialog(const std::string& keys);
  // The files the folder holds, sorted, its lock files left out.
  static std::string FolderFiles();
};

// tests/reports/golden/NAME with its lines ended by CR LF, as reports are written.
std::string Golden(const std::string& name);
