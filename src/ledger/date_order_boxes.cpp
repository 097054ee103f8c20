#include "ledger/date_order_boxes.h"

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/date_order.h"
#include "store/history.h"

void InsertInOrder(const LedgerEntry& entry) {
  DrawBox({15, 10, 17, 58}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(16, 13, "Hold on... placing new record in order...");
  // The message is up while the record is placed, which takes a while in a large file.
  if (CountEntries(pw.entryFileName) < 100) Pause(1);
  else TheConsole().Flush();
  InsertEntry(pw.entryFileName, entry);
}

namespace {
void ShowPassLine(int64_t pass, int64_t count) {
  WriteAt(17, 22, "pass number " + PlainNumber(pass) + " of " + PlainNumber(count));
}
}  // namespace

void ResortEntries() {
  const StepName step({.kind = StepKind::kResort});
  const int64_t n = CountEntries(pw.entryFileName);
  DrawBox({12, 18, 14, 62}, {.line = BoxLine::kDouble}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(13, 22, "Hold on while file is re-sorted...");
  WriteAt(14, 26, " <ESC> to stop at next pass ");
  DrawBox({16, 18, 18, 62}, {.line = BoxLine::kDouble}, {Color(kInfoFg), Color(kInfoBg)});
  // The passes themselves are computed at the end, all at once; here the
  // keyboard is looked at once per pass, and the pass line is brought up to
  // date as often as the screen is shown. A pass takes a few nanoseconds
  // here, as long as a look at the clock: whether a frame is due is asked
  // once in so many passes.
  constexpr int64_t kPassesPerFrameLook = 1024;
  for (int64_t pass = 1; pass <= n; ++pass) {
    if (KeyPressed() && IsEsc(ReadKey())) {
      if (pass > 1 && n > 1) ShowPassLine(pass - 1, n);
      TheConsole().Flush();  // the boxes stay up while the passes made are written
      ResortEntryFile(pw.entryFileName, pass - 1);
      return;
    }
    if (n > 1 && (pass == n || pass == 1 || (pass % kPassesPerFrameLook == 0 && TheConsole().FrameDue()))) {
      ShowPassLine(pass, n);
      TheConsole().Tick();
    }
  }
  TheConsole().Flush();  // the last pass line is up while the passes are written, which takes a while
  ResortEntryFile(pw.entryFileName, n);
  WriteAt(20, 37, " DONE! ");
  Beep();
  Pause(2);
}
