#include "companion/report_command.h"

#include <algorithm>
#include <cerrno>

#include "companion/arguments.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/categories.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/report_files.h"
#include "store/report_request.h"
#include "store/report_text.h"

void RunReport(const ReportCommand& command, int outFd) {
  if (!FileExists(pw.categoryFileName)) throw FileError(ENOENT, pw.categoryFileName);
  ReportRequest request;
  request.firstMonth = command.firstMonth;
  request.lastMonth = command.lastMonth;
  request.kind = command.full ? ReportKind::kFull : ReportKind::kSummary;
  request.destination = DestinationNamed(command.output);
  const std::vector<CategoryRecord> categories =
      ReadCategories(pw.categoryFileName, 1, CountCategories(pw.categoryFileName));
  // as the picker takes them: the first category of each code
  for (const std::string& code : command.codes) {
    auto found = std::find_if(categories.begin(), categories.end(),
                              [&](const CategoryRecord& c) { return c.code == Fit(UpperCase(code), kCodeSize); });
    if (code.size() > kCodeSize || found == categories.end())
      throw DataError("code \"" + code + "\" is not a category of " + pw.categoryFileName);
    request.categories.push_back(*found);
  }
  if (command.codes.empty()) request.categories = categories;
  const std::string note = TrimLeft(Fit(Cp437(command.note), 76));
  // the report is written from memory: the scratch files of entries are left out
  ReportEntries staged = StageReportEntries(request, pw.entryFileName, "", "", command.full);
  if (command.output.empty()) {
    ReportOutput out(outFd, "standard output");
    WriteReport(out, request, staged, note);
  } else {
    ReportOutput out(request.destination);
    WriteReport(out, request, staged, note);
  }
}
