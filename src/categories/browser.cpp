/*
 * Shows the category panel, lets the user choose a category and lists the entries that carry one
 * category's code. ChooseCategory hands back a record, and a caller such as BrowseCategories
 * passes its name and code to CategoryEntries, which copies the matching entries into a scratch
 * file and pages through that copy. Both run two loops: the outer one rebuilds count and screen
 * from the files, the inner one handles keys against that count. A key that may change the files
 * therefore has to restart the outer loop or return. CategoryEntries opens no editor itself; it
 * returns what is wanted, and the caller acts and calls it again.
 */
#include "categories/browser.h"

#include "categories/maintenance.h"
#include "globals/globals.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/list.h"
#include "screen/pager.h"
#include "screen/pointer.h"
#include "signin/signin.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/scratch_file.h"
#include "utility_screens/calculator.h"
#include "utility_screens/help.h"

void DrawCategoryPanel() {
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kSingle}, {Color(kHighlight1), Color(kPopUpBg)});
  WriteAt(3, 64, "\x04 categories \x04");
  int row = 4;
  // Variables rather than constants because ShowCategoryPage corrects the range to the categories
  // there are; the panel never pages, so the corrected values are dropped.
  int64_t first = 1, last = 18;
  ShowCategoryPage(pw.categoryFileName, row, 64, first, last);
}

namespace {

// Covers the same rectangle as the panel, so drawing it again also wipes the rows of the page
// before.
void DrawSelectBox() {
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kPopUpFg), Color(kPopUpBg)});
  WriteAt(3, 63, " SELECT Category ");
}

// Lists the page in the colours of the box; `first` and `last` come back
// corrected to the categories there are.
void ListCategories(int64_t& first, int64_t& last) {
  int row = 4;
  ShowCategoryPage(pw.categoryFileName, row, 65, first, last);
}

}  // namespace

CategoryChoice ChooseCategory() {
  while (true) {  // every start again shows the first page, counted afresh
    DrawFrame(kBarCategoryBrowser, Color(kMainBarFg), Color(kMainBarBg));
    // the main list's pointer goes
    DrawBox({3, 3, 22, 4}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});
    // Holds for one pass of the outer loop only: the pager and the check of a chosen row both rely
    // on it, so adding a category must restart.
    const int64_t count = CountCategories(pw.categoryFileName);
    DrawSelectBox();
    Pager pager(kCategoryBrowserPaging, count);
    ListCategories(pager.first, pager.last);
    bool restart = false;
    while (!restart) {
      const PointerChoice choice = PointerSelect(4, 63, 21, Color(kHighlight2), Color(kPopUpBg));
      switch (choice.command) {
        case kResultPgDn:
          // The box comes first because a shorter page would leave rows of the previous one
          // standing below it.
          DrawSelectBox();
          if (pager.PageDown()) Beep();
          ListCategories(pager.first, pager.last);
          break;
        case kResultPgUp:
          DrawSelectBox();
          if (pager.PageUp()) Beep();
          ListCategories(pager.first, pager.last);
          break;
        case kResultIns:
          AddCategory();
          restart = true;
          break;
        case kResultF3:
          // No category counts as chosen after an edit; only the recode goes back, so that a
          // caller holding an entry with the old code can follow it.
          return {std::nullopt, EditCategory()};
        case kResultDel:
          RemoveCategory();
          return {};
        case kResultEsc:
          return {};
        case kResultHide:
          HideScreen();
          return {};
        case kResultF1:
          HelpScreen();
          ClearScreen();
          restart = true;
          break;
        default:
          // The pointer can stand on rows the list does not fill: with 5 categories, rows 4 to 8
          // hold them, and row 9 stands for record 6, which is over the count.
          if (choice.IsRow() && pager.RecordAt(choice.row) <= count) {
            return {ReadCategory(pw.categoryFileName, pager.RecordAt(choice.row)), std::nullopt};
          }
          restart = true;  // a row without a category, or a key the browser does not use
          break;
      }
    }
  }
}

namespace {

void ClearList() { DrawBox({2, 1, 23, 80}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)}); }

void ListEntries(const std::string& scratch, Pager& pager) {
  SetColors(Color(kMainFg), Color(kMainBg));
  int row = 3;
  ShowEntryPage(scratch, row, 5, pager.first, pager.last);
}

void ShowCategoryStatus(int64_t count, const std::string& name, std::optional<Money> total) {
  SetColors(Color(kHighlight2), Color(kMainBg));
  WriteAt(24, 2, PlainNumber(count) + " " + pw.openYear + " records for category -> " + Fit(name, 16) +
                     " (Totaling " + pw.currencyChar);
  WriteTotalField(total);
  // Set again after the total field so that the closing bracket matches the text in front of it.
  SetForeground(Color(kHighlight2));
  Write(")");
}

}  // namespace

// Entries are picked by `code` alone. A default result means the list was left; the other two
// kinds ask the caller for an editor.
CategoryEntriesExit CategoryEntries(const std::string& name, const std::string& code) {
  const ScratchFile list(InScratchPath("tempcont.$$$"));  // gone however the list is left
  const std::string& scratch = list.name();
  while (true) {  // every start again rebuilds count, scratch file, total and first page
    DrawFrame(kBarCategoryEntries, Color(kAltBarFg), Color(kAltBarBg));
    SetColors(Color(kMainFg), Color(kMainBg));
    WriteAt(24, 1, std::string(80, ' '));
    std::optional<Money> total;
    const int64_t count = CopyEntriesWithCode(pw.entryFileName, code, scratch, total);
    if (count == 0) {
      RemoveFile(scratch);  // the one of the previous start, when an edit took the last entry away
      DrawBox({11, 6, 13, 68}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
      WriteAt(12, 8, "There are no " + pw.openYear + " records for category -> " + name);
      WriteAt(13, 30, " (any key...) ");
      ReadKey();
      return {};
    }
    ShowCategoryStatus(count, name, total);
    Pager pager(kLedgerPaging, count);
    ClearList();
    ListEntries(scratch, pager);
    // Differs from the usual colour only for the one selection after Home; it is set back as soon
    // as PointerSelect returns.
    int pointerFg = Color(kHighlight2);
    bool restart = false;
    while (!restart) {
      const PointerChoice choice = PointerSelect(3, 3, 22, pointerFg, Color(kMainBg));
      pointerFg = Color(kHighlight2);
      switch (choice.command) {
        case kResultPgDn:
          ClearList();
          if (pager.PageDown()) Beep();
          ListEntries(scratch, pager);
          break;
        case kResultPgUp:
          ClearList();
          if (pager.PageUp()) Beep();
          ListEntries(scratch, pager);
          break;
        case kResultEnd:
          // Counted anew from the scratch file before PageEnd works out the last page from it.
          pager.count = CountEntries(scratch);
          ClearList();
          pager.PageEnd();
          ListEntries(scratch, pager);
          break;
        case kResultHome:
          pager.FirstPage();
          ListEntries(scratch, pager);  // over the page shown, without clearing
          pointerFg = Color(kPositiveFg);
          break;
        case kResultSpace:
          Calculator(3, 63);
          // The calculator was drawn over the list, so the current page is painted again; the
          // pager keeps its place.
          ClearList();
          ListEntries(scratch, pager);
          break;
        case kResultEsc:
          RemoveFile(scratch);
          return {};
        case kResultHide:
          // Removed before the screen is hidden, so the copy does not lie on disk meanwhile; the
          // restart builds a new one.
          RemoveFile(scratch);
          HideScreen();
          restart = true;
          break;
        case kResultF2:
        case kResultIns:
          return {CategoryEntriesExit::kNewEntry};
        case kResultF1:
          HelpScreen();
          restart = true;
          break;
        default: {
          if (!choice.IsRow()) {
            restart = true;
            break;
          }
          // This number is the entry's place in the scratch copy, not in the year's file.
          int64_t k = pager.RecordAt(choice.row);
          LedgerEntry shown = ReadEntry(scratch, k);
          RemoveFile(scratch);
          if (k > pager.count) return {};
          // The third entry of the list may be the fortieth of the year, so the entry is looked up
          // by its contents; 0 means no match, and the list is left without an edit.
          int64_t n = FindEntryLike(pw.entryFileName, shown);
          if (n == 0) return {};
          return {CategoryEntriesExit::kEditEntry, n};
        }
      }
    }
  }
}
