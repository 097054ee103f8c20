/*
 * Runs the dialog that gathers what a year report needs, then has the report built. ReportOptions
 * asks for categories, months, kind and destination in that order and collects the answers in one
 * ReportRequest, which goes to BuildReport at the end. ESC at the scope, add-another, kind or
 * destination question returns before that call, so no report is built from half a request.
 * Categories picked by hand go both into the request and into a scratch file held until the dialog
 * is left.
 */
#include "report_screen/options.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "categories/browser.h"
#include "globals/globals.h"
#include "platform/console.h"
#include "report_screen/report.h"
#include "reports/staging.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/list.h"
#include "screen/pager.h"
#include "screen/pointer.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/money.h"
#include "store/scratch_file.h"

namespace {

// Rows 5 to 22 of the Selected panel, inside the box that SelectCategories draws from row 2 to row
// 23.
constexpr int kSelectedRows = 18;

void MainColors() { SetColors(Color(kMainFg), Color(kMainBg)); }

// A box of the dialog's left-hand column.
void QuestionBox(int top, int bottom) {
  DrawBox({top, 1, bottom, 35}, {.line = BoxLine::kSingle}, {Color(kMainFg), Color(kMainBg)});
}

// Waits for one of the upper-case `answers` (either case) or ESC; 0 for ESC.
char Answer(const std::string& answers) {
  while (true) {
    Key key = ReadKey();
    // ESC is tested before the answers, and a character of 0 is refused below, so a result of 0
    // can only mean ESC. Other keys are dropped and the wait goes on.
    if (IsEsc(key)) return 0;
    char c = UpperChar(key);
    if (c != 0 && answers.find(c) != std::string::npos) return c;
  }
}

void DrawPicker() {
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kMainFg), Color(kMainBg)});
  WriteAt(3, 63, " SELECT Category ");
}

// The latest picks that the Selected panel has room for.
void ListSelected(const std::vector<CategoryRecord>& picked) {
  MainColors();
  // With 20 picks `from` is 2: picks 2 to 19, counted from 0, land on rows 5 to 22, and the two
  // oldest are not listed though they stay in `picked`.
  size_t from = picked.size() > kSelectedRows ? picked.size() - kSelectedRows : 0;
  for (size_t i = from; i < picked.size(); ++i)
    WriteAt(static_cast<int>(5 + i - from), 39, picked[i].code + " " + picked[i].name);
}

// Picks categories into `picked` and, one record each, the selection file;
// false when the user leaves with ESC.
bool SelectCategories(const std::string& selectionFile, std::vector<CategoryRecord>& picked) {
  StartSelectionFile(selectionFile);
  DrawBox({2, 37, 23, 59}, {.line = BoxLine::kSingle}, {Color(kMainFg), Color(kMainBg)});
  WriteAt(3, 39, "    Selected ");
  while (true) {
    CategoryRecord pick;
    // ESC in the picker only skips this pick. The question below still follows, and the dialog is
    // left from there.
    bool got = PickCategory(pick.code, pick.name);
    DrawCategoryPanel();
    if (got) {
      // Fitted before the duplicate test, so the code is compared, filed and kept in one and the
      // same form.
      pick.code = Fit(pick.code, kCodeSize);
      pick.name = Fit(pick.name, kNameSize);
      // a category picked twice would count its entries twice
      bool again = std::any_of(picked.begin(), picked.end(), [&](auto& p) { return p.code == pick.code; });
      if (again) {
        Beep();
      } else {
        // File and vector grow together, so a pick refused as a duplicate reaches neither.
        AppendToSelectionFile(selectionFile, pick);
        picked.push_back(pick);
      }
    }
    ListSelected(picked);
    QuestionBox(5, 7);
    WriteAt(6, 3, "Add another category ? (y/n)");
    char answer = Answer("YN");
    if (answer == 0) return false;
    if (answer == 'N') return true;
  }
}

// Asks both months until they make a span of the year.
void AskMonths(int& firstMonth, int& lastMonth) {
  while (true) {
    QuestionBox(8, 10);
    WriteAt(9, 4, "Begin with month number    ");
    std::string text;
    int lastKey = 0;
    EditField(1, text, 9, 28, 2, lastKey);
    double first = ReadNumber(text);
    // The range is tested before the cast cuts off a fraction, so 0.5 is refused instead of
    // becoming month 0.
    if (first < 1 || first > 12) {
      Beep();
      continue;
    }
    firstMonth = static_cast<int>(first);
    WriteAt(9, 28, MonthDigits(firstMonth));
    QuestionBox(11, 13);
    // A start in month 12 leaves only one possible end, so the second question is filled in, not
    // asked.
    if (firstMonth == 12) {
      lastMonth = 12;
      WriteAt(12, 4, "...through month number 12");
      return;
    }
    WriteAt(12, 4, "...through month number    ");
    text.clear();
    EditField(1, text, 12, 28, 2, lastKey);
    double last = ReadNumber(text);
    // A bad end month starts both questions over: 5 and then 3 beeps and asks for the begin month
    // again. Past this test, 1 <= firstMonth <= lastMonth <= 12 holds.
    if (last < 1 || last > 12 || last < first) {
      Beep();
      continue;
    }
    lastMonth = static_cast<int>(last);
    WriteAt(12, 28, MonthDigits(lastMonth));
    return;
  }
}

// The destination menu; false when the user leaves with ESC or Left.
bool AskDestination(ReportDestination& destination) {
  while (true) {
    QuestionBox(17, 23);
    WriteAt(17, 6, " Send to... ");
    WriteAt(18, 7, "Printer Port LPT1");
    WriteAt(19, 7, "Printer Port LPT2");
    WriteAt(20, 7, "Printer Port LPT3");
    WriteAt(21, 7, "Display on SCREEN");
    WriteAt(22, 7, "FILE");
    const PointerChoice choice = PointerSelect(18, 5, 22, Color(kMainFg), Color(kMainBg));
    if (choice.command == kResultEsc) return false;
    // The menu row gives the printer port: row 19 less 17 is 2, for LPT2.
    if (choice.row >= 18 && choice.row <= 20) {
      destination = {ReportDestination::kPrinter, choice.row - 17, ""};
      return true;
    }
    if (choice.row == 21) {
      destination = {ReportDestination::kScreen, 0, ScreenReportFile()};
      return true;
    }
    if (choice.row != 22) continue;
    // An empty name asks again; ESC on it goes back to the menu.
    while (true) {
      SetColors(Color(kMainBg), Color(kMainFg));
      std::string name;
      int lastKey = 0;
      EditField(0, name, 24, 3, 60, lastKey);
      name = Trim(name);
      if (!name.empty()) {
        const std::string file = DiskName(name);
        // the screen report file's own name shows the report, as it always has
        destination = file == ScreenReportFile() ? ReportDestination{ReportDestination::kScreen, 0, file}
                                                 : DestinationNamed(file);
        return true;
      }
      if (lastKey == 27) break;
      Beep();
    }
    // The menu's box covers rows 17 to 23 only, while the name was typed on row 24, so the frame
    // is drawn again before the menu returns.
    DrawFrame(kBarReportOptions, Color(kMainBarFg), Color(kMainBarBg));
  }
}

}  // namespace

// Sets `code` and `name` only when a category is chosen; on ESC it returns false and leaves both
// as they were.
bool PickCategory(std::string& code, std::string& name) {
  const std::string& file = pw.categoryFileName;
  while (true) {
    // Each restart counts the file again and makes a new Pager, so the paging never works with an
    // old count.
    const int64_t count = CountCategories(file);
    Pager pager(kCategoryPickerPaging, count);
    DrawPicker();
    bool restart = false;
    while (!restart) {
      int row = 4;
      ShowCategoryPage(file, row, 65, pager.first, pager.last);
      const PointerChoice choice = PointerSelect(4, 63, 21, Color(kMainFg), Color(kMainBg));
      if (choice.IsRow()) {
        int64_t k = pager.RecordAt(choice.row);
        // Record number `count` is the last valid one. Without this test, choosing a blank row
        // would ask ReadCategory for a record past the end.
        if (k > count) {
          restart = true;  // a row below the end of the list
          continue;
        }
        CategoryRecord c = ReadCategory(file, k);
        code = c.code;
        name = c.name;
        return true;
      }
      if (choice.command == kResultPgDn) {
        if (pager.PageDown()) Beep();
      } else if (choice.command == kResultPgUp) {
        if (pager.PageUp()) Beep();
      } else if (choice.command == kResultEsc) {
        return false;
      } else {
        // Commands other than the page keys and ESC start over with a fresh count.
        restart = true;
        continue;
      }
      DrawPicker();
    }
  }
}

void ReportOptions() {
  SetColors(Color(kInfoFg), Color(kInfoBg));
  ClearScreen();
  DrawCategoryPanel();
  DrawFrame(kBarReportOptions, Color(kMainBarFg), Color(kMainBarBg));
  QuestionBox(2, 4);
  WriteAt(3, 3, "(A)ll categories, or (S)elect ?");
  ReportRequest request = OpenYearReportRequest();
  const char scope = Answer("AS");
  if (scope == 0) return;
  // the selection file goes however the dialog is left
  std::optional<ScratchFile> selection;
  if (scope == 'A') {
    QuestionBox(5, 7);
    WriteAt(6, 3, "* All Categories are Selected *");
    request.categories = AllCategories(pw.categoryFileName);
  } else {
    // Held by the optional before picking starts, so the return on ESC also destroys the
    // ScratchFile.
    selection.emplace(InScratchPath("tempcats.$$$"));
    if (!SelectCategories(selection->name(), request.categories)) return;
  }
  AskMonths(request.firstMonth, request.lastMonth);
  QuestionBox(14, 16);
  WriteAt(15, 4, "(S)ummary or (F)ull report ?");
  const char kind = Answer("SF");
  // After ESC `kind` is 0, and the || then keeps the destination menu from being shown.
  if (kind == 0 || !AskDestination(request.destination)) return;
  request.kind = kind == 'F' ? ReportKind::kFull : ReportKind::kSummary;
  BuildReport(request);
  // completed or abandoned, the report is over
  if (selection) selection->Remove();
}
