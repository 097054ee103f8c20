#include "ledger/edit_entry.h"

#include <string>

#include "categories/browser.h"
#include "globals/globals.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/history.h"

namespace {

void DrawEditor(const LedgerEntry& entry) {
  DrawBox({3, 3, 22, 4}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});  // the main list's pointer goes
  DrawFrame(kBarEditEntry, Color(kMainBarFg), Color(kMainBarBg));
  DrawBox({8, 10, 13, 58}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  ShowEntryFields(entry, 14);
}

// The little warning box of the editor with its message.
void Notice(int right, const char* text) {
  DrawBox({15, 20, 17, right}, {.line = BoxLine::kSingle, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(16, 22, text);
}

}  // namespace

void ShowEntryFields(const LedgerEntry& entry, int column) {
  std::string name(16, ' ');  // a code without a category shows no name
  CategoryName(entry.code, name);
  WriteAt(9, column, entry.date);
  WriteAt(10, column, entry.code);
  WriteAt(10, column + 2, "  " + name);
  WriteAt(11, column, std::string(1, pw.currencyChar));
  SetForeground(entry.amount < 0 ? Color(kNegativeFg) : Color(kPositiveFg));
  Write(FormatAbsAmount(entry.amount));
  SetForeground(Color(kInfoFg));
  WriteAt(12, column, entry.note);
}

void EditEntry(int64_t& n) {
  std::string amountText;  // what was last typed into the amount during this call
  while (true) {           // record n as stored
    // the record as read, which F2 and Del look for before they change the file
    LedgerEntry asRead = ReadEntry(pw.entryFileName, n);
    LedgerEntry entry = asRead;
    bool step = false;
    while (!step) {
      DrawEditor(entry);
      int lastKey = 0;
      const PointerChoice choice = PointerSelect(9, 12, 12, Color(kInfoFg), Color(kInfoBg));
      switch (choice.row) {  // a line of the form; 0 with a command key
        case 9:
          SetColors(Color(kMainFg), Color(kMainBg));
          PromptDate(9, 14, entry.date);
          break;
        case 10: {
          const CategoryChoice choice = ChooseCategory();
          // a recode made there reached the stored entry: the save must not undo it
          if (choice.recoded) {
            for (LedgerEntry* copy : {&asRead, &entry})
              if (copy->code == choice.recoded->from) copy->code = choice.recoded->to;
          }
          if (choice.chosen) entry.code = choice.chosen->code;  // else the code stays
          break;
        }
        case 11:
          SetColors(Color(kMainFg), Color(kMainBg));
          WriteAt(11, 14, std::string(1, pw.currencyChar) + std::string(15, ' '));
          EditField(1, amountText, 11, 16, 10, lastKey);
          entry.amount = MoneyFromText(amountText);
          break;
        case 12:
          SetColors(Color(kMainFg), Color(kMainBg));
          EditField(0, entry.note, 12, 14, 40, lastKey);
          entry.note = Fit(entry.note, 40);
          break;
      }
      switch (choice.command) {
        case kResultF2: {
          const StepName step({.kind = StepKind::kEdit});
          const int64_t at = RewriteEntryAsRead(pw.entryFileName, n, asRead, entry);
          if (at == 0) {
            Notice(59, "Record is gone: nothing was saved...");
            Pause(2);
            return;
          }
          n = at;
          Notice(43, "Saving changes...");
          Pause(1);
          return;
        }
        case kResultDel:
        case kResultF10:
          DeleteEntry(n, asRead);
          return;
        case kResultEsc:
          Notice(53, "Record has not been changed...");
          Pause(1);
          return;
        case kResultPgDn:
        case kResultPgUp: {
          const int64_t count = CountEntries(pw.entryFileName);  // as it is now, the browser's changes made
          n += choice.command == kResultPgDn ? 1 : -1;
          if (n > count || n < 1) {
            Beep();
            n = n < 1 ? 1 : count;
          }
          step = true;  // the changes so far are dropped
          break;
        }
        default:
          break;
      }
    }
  }
}

void DeleteEntry(int64_t n, const LedgerEntry& asRead) {
  Notice(38, "DELETE? (N/y)");
  if (UpperChar(ReadKey()) != 'Y') return;
  const StepName step({.kind = StepKind::kDelete});
  if (!RemoveEntryAsRead(pw.entryFileName, n, asRead)) {
    Notice(48, "Record is gone already...");
    Pause(2);
  }
}
