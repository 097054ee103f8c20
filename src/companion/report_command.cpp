#include "companion/report_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "companion/arguments.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/categories.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/report_files.h"
#include "store/report_text.h"

namespace {

std::string TwoDigits(int month) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", month);
  return text;
}

// The selection file of one run, named apart from the program's own so that
// a report the program makes in the same folder meanwhile is left alone.
std::string SelectionFile() { return InScratchPath("ca" + std::to_string(getpid()) + ".$$$"); }

}  // namespace

void RunReport(const ReportCommand& command, int outFd) {
  if (!FileExists(pw.categoryFileName)) throw FileError(ENOENT, pw.categoryFileName);
  ReportRequest request;
  request.firstMonth = TwoDigits(command.firstMonth);
  request.lastMonth = TwoDigits(command.lastMonth);
  request.kind = std::string(1, command.full ? 'F' : 'S');
  request.destination = command.output;
  request.categorySource = pw.categoryFileName;
  const std::string selection = SelectionFile();
  // as the picker takes them: the first category of each code, from the year's file
  std::vector<CategoryRecord> picked;
  if (!command.codes.empty()) {
    const std::vector<CategoryRecord> categories =
        ReadCategories(pw.categoryFileName, 1, CountCategories(pw.categoryFileName));
    for (const std::string& code : command.codes) {
      auto found = std::find_if(categories.begin(), categories.end(),
                                [&](const CategoryRecord& c) { return c.code == Fit(UpperCase(code), kCodeSize); });
      if (code.size() > 2 || found == categories.end())
        throw DataError("code \"" + code + "\" is not a category of " + pw.categoryFileName);
      picked.push_back(*found);
    }
  }
  const std::string note = TrimLeft(Fit(Cp437(command.note), 76));
  try {
    if (!picked.empty()) {
      StartSelectionFile(selection);
      for (const CategoryRecord& c : picked) AppendToSelectionFile(selection, c);
      request.categorySource = selection;
    }
    // the report is written from memory: the scratch files of entries are left out
    ReportEntries staged = StageReportEntries(request.categorySource, pw.entryFileName, request.firstMonth,
                                              request.lastMonth, "", "", command.full);
    if (command.output.empty()) {
      ReportOutput out(outFd, "standard output");
      WriteReport(out, request, staged, note, false);
    } else {
      ReportOutput out(command.output, false);
      WriteReport(out, request, staged, note, false);
    }
  } catch (...) {
    try {
      if (!picked.empty()) RemoveFile(selection);
    } catch (...) {
      // the first error is the one to report
    }
    throw;
  }
  if (!picked.empty()) RemoveFile(selection);
}
