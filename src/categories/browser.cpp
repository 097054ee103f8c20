#include "categories/browser.h"

#include "categories/maintenance.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/list.h"
#include "screen/pointer.h"
#include "signin/signin.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/scratch_file.h"
#include "tools/calculator.h"
#include "tools/help.h"

void DrawCategoryPanel() {
  DrawBox(2, 61, 23, 80, 0, 1, Color(kHighlight1), Color(kPopUpBg), 0);
  WriteAt(3, 64, "\x04 categories \x04");
  int row = 4;
  int64_t first = 1, last = 18;
  ShowCategoryPage(pw.categoryFileName, row, 64, first, last);
}

namespace {

void DrawSelectBox() {
  DrawBox(2, 61, 23, 80, 0, 2, Color(kPopUpFg), Color(kPopUpBg), 1);
  WriteAt(3, 63, " SELECT Category ");
}

// Lists the page in the colours of the box; `first` and `last` come back
// corrected to the categories there are.
void ListCategories(int64_t& first, int64_t& last) {
  int row = 4;
  ShowCategoryPage(pw.categoryFileName, row, 65, first, last);
}

}  // namespace

std::optional<CategoryRecord> ChooseCategory() {
  while (true) {  // every start again shows the first page, counted afresh
    DrawFrame(kBarCategoryBrowser, Color(kMainBarFg), Color(kMainBarBg));
    DrawBox(3, 3, 22, 4, 0, 0, Color(kMainFg), Color(kMainBg), 0);  // the main list's pointer goes
    const int64_t count = CountCategories(pw.categoryFileName);
    DrawSelectBox();
    int64_t first = 1, last = 18;
    ListCategories(first, last);
    bool restart = false;
    while (!restart) {
      int result = 0;
      PointerSelect(4, 63, 21, Color(kHighlight2), Color(kPopUpBg), result);
      switch (result) {
        case kResultPgDn:  // pages of 18 advance by 17: the last line of one is the first of the next
          DrawSelectBox();
          first += 17;
          last += 17;
          if (last >= count) {
            last = count;
            first = count - 17;
          }
          ListCategories(first, last);
          break;
        case kResultPgUp:
          DrawSelectBox();
          first -= 17;
          last -= 17;
          if (first < 1) {
            first = 1;
            last = 18;
          }
          if (count < last) last = count;
          ListCategories(first, last);
          break;
        case kResultIns:
          AddCategory();
          restart = true;
          break;
        case kResultF3:
          EditCategory();
          return std::nullopt;
        case kResultDel:
          RemoveCategory();
          return std::nullopt;
        case kResultEsc:
          return std::nullopt;
        case kResultHide:
          HideScreen();
          return std::nullopt;
        case kResultF1:
          HelpScreen();
          ClearScreen();
          restart = true;
          break;
        default:
          if (result < 100 && first + result - 4 <= count) {
            return ReadCategory(pw.categoryFileName, first + result - 4);
          }
          restart = true;  // a row without a category, or a key the browser does not use
          break;
      }
    }
  }
}

namespace {

void ClearList() { DrawBox(2, 1, 23, 80, 0, 0, Color(kMainFg), Color(kMainBg), 0); }

void ListEntries(const std::string& scratch, int64_t first, int64_t& last) {
  SetColors(Color(kMainFg), Color(kMainBg));
  int row = 3;
  ShowEntryPage(scratch, row, 5, first, last);
}

void ShowCategoryStatus(int64_t count, const std::string& name, std::optional<Money> total) {
  SetColors(Color(kHighlight2), Color(kMainBg));
  WriteAt(24, 2, PlainNumber(count) + " " + pw.openYear + " records for category -> " + Fit(name, 16) +
                     " (Totaling " + pw.currencyChar);
  WriteTotalField(total);
  SetForeground(Color(kHighlight2));
  Write(")");
}

}  // namespace

CategoryEntriesExit CategoryEntries(const std::string& name, const std::string& code) {
  const ScratchFile list(InScratchPath("tempcont.$$$"));  // gone however the list is left
  const std::string& scratch = list.name();
  while (true) {  // every start again rebuilds count, scratch file, total and first page
    DrawFrame(kBarCategoryEntries, Color(kAltBarFg), Color(kAltBarBg));
    SetColors(Color(kMainFg), Color(kMainBg));
    WriteAt(24, 1, std::string(80, ' '));
    std::optional<Money> total;
    int64_t count = CopyEntriesWithCode(pw.entryFileName, code, scratch, total);
    if (count == 0) {
      RemoveFile(scratch);  // the one of the previous start, when an edit took the last entry away
      DrawBox(11, 6, 13, 68, 0, 2, Color(kInfoFg), Color(kInfoBg), 1);
      WriteAt(12, 8, "There are no " + pw.openYear + " records for category -> " + name);
      WriteAt(13, 30, " (any key...) ");
      ReadKey();
      return {};
    }
    ShowCategoryStatus(count, name, total);
    int64_t first = 1, last = 20;
    ClearList();
    ListEntries(scratch, first, last);
    int pointerFg = Color(kHighlight2);
    bool restart = false;
    while (!restart) {
      int result = 0;
      PointerSelect(3, 3, 22, pointerFg, Color(kMainBg), result);
      pointerFg = Color(kHighlight2);
      switch (result) {
        case kResultPgDn:
          ClearList();
          if (PageDown(first, last, count, 20)) Beep();
          ListEntries(scratch, first, last);
          break;
        case kResultPgUp:
          ClearList();
          if (PageUp(first, last, 20)) Beep();
          ListEntries(scratch, first, last);
          break;
        case kResultEnd:
          count = CountEntries(scratch);
          ClearList();
          PageEnd(first, last, count, 20);
          ListEntries(scratch, first, last);
          break;
        case kResultHome:
          first = 1;
          last = 20;
          ListEntries(scratch, first, last);  // over the page shown, without clearing
          pointerFg = Color(kPositiveFg);
          break;
        case kResultSpace:
          Calculator(3, 63);
          ClearList();
          ListEntries(scratch, first, last);
          break;
        case kResultEsc:
          RemoveFile(scratch);
          return {};
        case kResultHide:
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
          if (result >= 100) {
            restart = true;
            break;
          }
          int64_t k = result + first - 3;
          LedgerEntry shown = ReadEntry(scratch, k);
          RemoveFile(scratch);
          if (k > count) return {};
          int64_t n = FindEntryLike(pw.entryFileName, shown);
          if (n == 0) return {};
          return {CategoryEntriesExit::kEditEntry, n};
        }
      }
    }
  }
}
