#include "report_screen/report.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "globals/globals.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "reports/staging.h"
#include "reports/text.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/scratch_file.h"
#include "utility_screens/file_browser.h"

namespace {

void InfoBox(int top, int bottom) {
  DrawBox({top, 8, bottom, 52}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
}

std::string AskForNote() {
  InfoBox(11, 13);
  WriteAt(12, 10, "Add one-line note to top of report? (y/N)");
  if (UpperChar(ReadKey()) != 'Y') return "";
  DrawBox({1, 1, 3, 80}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(1, 3, " Enter Your Note... ");
  std::string note;
  int lastKey = 0;
  EditField(0, note, 2, 3, 76, lastKey);
  return note;
}

// Why a report was abandoned, for two seconds: it must not pass for a finished one.
void ShowAbandoned(const std::string& message) {
  DrawBox({11, 8, 13, std::clamp(20 + static_cast<int>(message.size()), 52, 80)},
          {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  Beep();
  WriteAt(12, 20, message);
  Pause(2);
}

// The report from the note's question to the screen report's browser.
void MakeReport(const ReportRequest& request) {
  const std::string note = AskForNote();
  InfoBox(11, 13);
  WriteAt(12, 10, "Building report... please wait...");
  TheConsole().Flush();
  ReportEntries staged;
  try {
    // a summary needs only the counts and sums
    staged = StageReportEntries(request, pw.entryFileName, request.kind == ReportKind::kFull);
  } catch (const FileError& e) {
    // sums too large for Money make no report, as they make no total on the main screen
    if (e.code() != kErrOverflow) throw;
    ShowAbandoned(e.Description());
    return;
  }
  InfoBox(15, 17);
  WriteAt(16, 10, "Printing report... hold on...");
  TheConsole().Flush();

  // the screen report file goes however the report ends
  std::optional<ScratchFile> screenFile;
  if (request.destination.kind == ReportDestination::kScreen) screenFile.emplace(request.destination.fileName);
  try {
    ReportOutput out(request.destination);
    WriteReport(out, request, staged, note);
  } catch (const FileError& e) {
    ShowAbandoned(e.Description() + ": " + ScreenName(DestinationName(request.destination)));
    if (screenFile) screenFile->Remove();
    return;
  }
  if (screenFile) {
    BrowseFile(screenFile->name(), 22);
    screenFile->Remove();
  }
}

}  // namespace

std::string ScreenReportFile() { return InScratchPath("temp.$$$"); }

void BuildReport(const ReportRequest& request) {
  MakeReport(request);
  GiveFreedMemoryBack();  // a full report's index of its entries: 4 bytes an entry
}
