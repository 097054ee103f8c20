// The report options dialog (F4): which categories, which months, what kind
// of report and where it goes; then the report is built.
#pragma once
#include <string>

// Runs the dialog and, when it is completed, the report; the scratch files of
// the report are deleted after it.
void ReportOptions();

// The category picker over the category panel: on a choice sets `code` and
// `name` and returns true; ESC or Left leaves both as they were (false).
bool PickCategory(std::string& code, std::string& name);
