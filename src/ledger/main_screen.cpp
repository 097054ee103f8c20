/*
 * Runs the ledger's main screen as three nested loops, each repeating less of the work. The outer
 * one rereads the entry count and total from the file and starts on the first page, the middle one
 * prints the status line and page, and the inner one waits for a key. A command that may have
 * changed the files or covered the screen sets `redraw`, which drops back to the outer loop so
 * that no stale count or page is used.
 */
#include "ledger/main_screen.h"

#include "categories/browser.h"
#include "ledger/edit_entry.h"
#include "ledger/list.h"
#include "ledger/new_entry.h"
#include "ledger/ordering.h"
#include "ledger/search.h"
#include "ledger/startup.h"
#include "ledger/years.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/globals.h"

namespace {

// Asks "Really Quit (Y/n)"; only N stays.
bool ConfirmQuit() {
  DrawBox(12, 30, 14, 50, 0, 2, Color(kWarnFg), Color(kWarnBg), 1);
  WriteAt(13, 32, "Really Quit (Y/n)");
  // Any other key quits, ENTER and a second ESC included.
  return UpperChar(ReadKey()) != 'N';
}

void ShowPage(int64_t first, int64_t& last) {
  SetColors(Color(kMainFg), Color(kMainBg));
  int row = 3;
  ShowEntryPage(pw.entryFileName, row, 5, first, last);
}

}  // namespace

void MainScreen() {
  while (true) {
    // A: the whole screen afresh, on its first page, from the files
    Money total = 0;
    std::string name, code;
    CategoryBrowser(BrowserMode::kPanel, name, code);
    DrawFrame(kBarMain, Color(kMainBarFg), Color(kMainBarBg));
    // Declared in the outer loop, so a full redraw always brings back the main bar along with page
    // one.
    bool alternateBar = false;
    DrawLedgerPanel();
    int64_t first = 1, last = 20;
    const int64_t count = CountEntries(pw.entryFileName);
    SumAmounts(pw.entryFileName, total);
    bool redraw = false;
    while (!redraw) {
      // B: the status line and the page
      ShowStatusLine(count, total);
      ShowPage(first, last);
      bool reread = true;
      while (reread && !redraw) {
        int result = 0;
        PointerSelect(3, 3, 22, Color(kHighlight2), Color(kMainBg), result);
        reread = false;
        switch (result) {
          case kResultPgDn:
          case kResultPgUp:
          case kResultEnd: {
            bool beep = false;
            if (result == kResultPgDn) beep = PageDown(first, last, count, 20);
            if (result == kResultPgUp) beep = PageUp(first, last, 20);
            if (result == kResultEnd) PageEnd(first, last, count, 20);
            if (beep) Beep();
            DrawLedgerPanel();
            ShowPage(first, last);
            reread = true;  // the status line is not printed again
            break;
          }
          case kResultEsc:
            if (ConfirmQuit()) return;
            // Staying still needs the full redraw, because the question box covers part of the
            // page.
            redraw = true;
            break;
          case kResultTab:
            alternateBar = !alternateBar;
            DrawFrame(alternateBar ? kBarAlternate : kBarMain, Color(kMainBarFg), Color(kMainBarBg));
            DrawBox(3, 3, 22, 4, 0, 0, Color(kMainFg), Color(kMainBg), 0);  // the pointer goes
            SetColors(Color(kMainFg), Color(kMainBg));
            break;  // back to B on the same page
          case kResultHide:
            HideScreen();
            redraw = true;
            break;
          case kResultF5:
            ResortEntries();
            redraw = true;
            break;
          case kResultIns:
            NewEntry();
            redraw = true;
            break;
          case kResultRight:
            CategoryBrowser(BrowserMode::kSelect, name, code);
            // A blank name means no category was picked, so only the redraw follows.
            if (!Trim(name).empty()) CategoryEntries(name, code);
            redraw = true;
            break;
          case kResultF6:
            SearchNotes(pw.entryFileName);
            redraw = true;
            break;
          case kResultF9:
            SwitchYear();
            redraw = true;
            break;
          default:
            // Results below 100 are screen rows, and row 3 holds entry `first`: with `first` 21,
            // row 5 gives entry 23. The comparison with `count` keeps blank rows below the last
            // entry from opening the editor.
            if (result < 100 && result + first - 3 <= count) {
              // A copy, since the editor moves it; the page does not follow, as the redraw returns
              // to entry 1.
              int64_t n = result + first - 3;
              EditEntry(n);
            }
            // F1, F3, F4, F7, F10 and space start screens built later;
            // every other key only redraws.
            redraw = true;
            break;
        }
      }
    }
  }
}
