/*
 * Turns report settings from the command line into a ReportRequest for the open year, then writes
 * the report to a descriptor or a named destination. RunReport calls MakeReport, which resolves
 * codes to categories, stages the entries and only then makes an output. The file names come from
 * the global pw, which must be set beforehand.
 */
#include "companion/report_command.h"

#include <cerrno>

#include "companion/arguments.h"
#include "companion/codes.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "reports/request.h"
#include "reports/staging.h"
#include "reports/text.h"
#include "store/categories.h"
#include "store/fileio.h"

namespace {

void MakeReport(const ReportCommand& command, int outFd) {
  if (!FileExists(pw.categoryFileName)) throw FileError(ENOENT, pw.categoryFileName);
  ReportRequest request = OpenYearReportRequest();
  request.firstMonth = command.firstMonth;
  request.lastMonth = command.lastMonth;
  request.kind = command.full ? ReportKind::kFull : ReportKind::kSummary;
  request.destination = DestinationNamed(command.output);
  const std::vector<CategoryRecord> categories =
      AllCategories(pw.categoryFileName);
  // The repeat check compares stored codes, so two spellings that resolve to one category are
  // caught too.
  for (const std::string& code : command.codes) {
    std::string why;
    const CategoryRecord* found = MatchCategory(categories, code, why);
    if (found == nullptr) throw DataError("code \"" + code + "\" " + why);
    // a category picked twice would count its entries twice, as the picker knows
    for (const CategoryRecord& picked : request.categories)
      if (picked.code == found->code)
        throw UsageError("--categories names " + code + " twice: its entries would count twice");
    request.categories.push_back(*found);
  }
  if (command.codes.empty()) request.categories = categories;
  const std::string note = TrimLeft(Fit(Cp437(command.note), 76));
  // Staged before either output is constructed, so an exception here leaves before the destination
  // is touched by ReportOutput.
  ReportEntries staged = StageReportEntries(request, pw.entryFileName, command.full);
  if (command.output.empty()) {
    ReportOutput out(outFd, "standard output");
    out.SetEncoding(command.encoding);
    WriteReport(out, request, staged, note);
  } else {
    ReportOutput out(request.destination);
    out.SetEncoding(command.encoding);
    WriteReport(out, request, staged, note);
  }
}

}  // namespace

void RunReport(const ReportCommand& command, int outFd) {
  MakeReport(command, outFd);
  // The staged entries were locals of MakeReport and are already destroyed here; an exception
  // skips this step.
  GiveFreedMemoryBack();  // a full report's index of its entries: 4 bytes an entry
}
