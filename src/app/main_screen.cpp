#include "app/main_screen.h"

#include "categories/browser.h"
#include "globals/globals.h"
#include "ledger/date_order_boxes.h"
#include "ledger/edit_entry.h"
#include "ledger/new_entry.h"
#include "ledger/search.h"
#include "ledger/years.h"
#include "macros/macros.h"
#include "platform/console.h"
#include "report_screen/options.h"
#include "screen/frame.h"
#include "screen/list.h"
#include "screen/pager.h"
#include "screen/pointer.h"
#include "signin/signin.h"
#include "store/entries.h"
#include "utility_screens/backup.h"
#include "utility_screens/calculator.h"
#include "utility_screens/help.h"
#include "utility_screens/setup.h"

namespace {

// Asks "Really Quit (Y/n)"; only N stays.
bool ConfirmQuit() {
  DrawBox({12, 30, 14, 50}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(13, 32, "Really Quit (Y/n)");
  return UpperChar(ReadKey()) != 'N';
}

void ShowPage(Pager& pager) {
  SetColors(Color(kMainFg), Color(kMainBg));
  int row = 3;
  ShowEntryPage(pw.entryFileName, row, 5, pager.first, pager.last);
}

// Starts the screen of a key of the main screen; the main screen is drawn
// afresh after it. Keys without a screen (Home, Del, F2, F8) only redraw.
// The entries of the category chosen in the browser, opened again after
// each entry it hands to the editor or new entry it asks for. A chosen
// category with a blank name counts as no choice.
void BrowseCategories() {
  const std::optional<CategoryRecord> chosen = ChooseCategory().chosen;
  if (!chosen || Trim(chosen->name).empty()) return;
  while (true) {
    CategoryEntriesExit exit = CategoryEntries(chosen->name, chosen->code);
    if (exit.kind == CategoryEntriesExit::kEditEntry) {
      EditEntry(exit.record);
    } else if (exit.kind == CategoryEntriesExit::kNewEntry) {
      NewEntry();
    } else {
      return;
    }
  }
}

void StartScreenOf(PointerChoice choice, const Pager& pager) {
  switch (choice.command) {
    case kResultIns: NewEntry(); break;
    case kResultRight: BrowseCategories(); break;
    case kResultHide: HideScreen(); break;
    case kResultF1: HelpScreen(); break;
    case kResultF3: MacroMenu(); break;
    case kResultF4: ReportOptions(); break;
    case kResultF5: ResortEntries(); break;
    case kResultF6: SearchNotes(pw.entryFileName); break;
    case kResultF7: Backup(); break;
    case kResultF9: SwitchYear(); break;
    case kResultF10: SetupScreen(); break;
    case kResultSpace: Calculator(3, 63); break;
    default:
      if (choice.IsRow() && pager.RecordAt(choice.row) <= pager.count) {  // ENTER on an entry
        int64_t n = pager.RecordAt(choice.row);
        EditEntry(n);
      }
  }
}

}  // namespace

void MainScreen() {
  while (true) {
    // A: the whole screen afresh, on its first page, from the files
    DrawCategoryPanel();
    DrawFrame(kBarMain, Color(kMainBarFg), Color(kMainBarBg));
    bool alternateBar = false;
    DrawLedgerPanel();
    const int64_t count = CountEntries(pw.entryFileName);
    Pager pager(kLedgerPaging, count);
    const std::optional<Money> total = TotalOf(pw.entryFileName);
    PointerChoice choice;
    while (true) {
      // B: the status line and the page
      ShowStatusLine(count, total);
      ShowPage(pager);
      choice = PointerSelect(3, 3, 22, Color(kHighlight2), Color(kMainBg));
      // paging reads the next key at once, without the status line again
      while (choice.command == kResultPgDn || choice.command == kResultPgUp || choice.command == kResultEnd) {
        bool beep = false;
        if (choice.command == kResultPgDn) beep = pager.PageDown();
        if (choice.command == kResultPgUp) beep = pager.PageUp();
        if (choice.command == kResultEnd) pager.PageEnd();
        if (beep) Beep();
        DrawLedgerPanel();
        ShowPage(pager);
        choice = PointerSelect(3, 3, 22, Color(kHighlight2), Color(kMainBg));
      }
      if (choice.command != kResultTab) break;
      alternateBar = !alternateBar;
      DrawFrame(alternateBar ? kBarAlternate : kBarMain, Color(kMainBarFg), Color(kMainBarBg));
      DrawBox({3, 3, 22, 4}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});  // the pointer goes
      SetColors(Color(kMainFg), Color(kMainBg));
    }
    if (choice.command == kResultEsc) {
      if (ConfirmQuit()) return;
      continue;
    }
    StartScreenOf(choice, pager);
  }
}
