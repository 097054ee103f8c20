#include "ledger/years.h"

#include <string>

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/history.h"

namespace {

constexpr int kFirstYear = 1000, kLastYear = 9999;  // four digits, so the file names keep their form

void DrawYearBox() { DrawBox({12, 18, 15, 54}, {.line = BoxLine::kDouble}, {Color(kInfoFg), Color(kInfoBg)}); }

int SystemYear() { return std::stoi(TheConsole().SystemDate().substr(6, 4)); }

// The selector: Up and Down step the year, ENTER takes it.
int ChooseYear(int year) {
  while (true) {
    std::string line = " Look at year ->  ";  // the year with the blank of its sign place
    line += std::to_string(year);
    WriteAt(13, 25, line);
    WriteAt(15, 25, " (use arrows to select) ");
    // The selector looks for a key without waiting; while none comes nothing
    // on the screen changes, so waiting for one shows the same.
    Key key = ReadKey();
    if (IsEnter(key)) return year;
    if (!key.Extended()) continue;
    if (key.scan == kScanUp || key.scan == kScanDown) {
      int next = year + (key.scan == kScanUp ? 1 : -1);
      if (next < kFirstYear || next > kLastYear) {
        Beep();
      } else {
        year = next;
      }
    }
  }
}

}  // namespace

void SwitchYear() {
  const std::string previousCategories = pw.categoryFileName;
  DrawYearBox();
  int year = SystemYear();
  while (true) {
    year = ChooseYear(year);
    const std::string yearText = std::to_string(year);
    MakeYearFileNames(yearText);
    if (FileSize(pw.categoryFileName) != 0) return;  // the year is there (opening made it when missing)
    DrawYearBox();
    WriteAt(13, 22, "you have no records for " + yearText);
    WriteAt(14, 22, "create new data files? (y/n)");
    char answer = UpperChar(ReadKey());
    if (answer == 'Y') {
      const StepName step({.kind = StepKind::kNewYear});
      MakeYearFiles(previousCategories, pw.categoryFileName, pw.entryFileName);
      return;
    }
    if (answer == 'N') year = SystemYear();
    DrawYearBox();
    pw.categoryFileName = previousCategories;
  }
}
