/*
 * Takes one new entry from the keyboard, step by step, and shows it whole before asking to save.
 * The category is chosen first, and leaving that choice ends the form. Nothing is written to the
 * entry file until InsertInOrder at the end, so each earlier return drops the entry.
 */
#include "ledger/new_entry.h"

#include "categories/browser.h"
#include "globals/globals.h"
#include "ledger/date_order_boxes.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/history.h"

void NewEntry() {
  DrawFrame(kBarNewEntry, Color(kMainBarFg), Color(kMainBarBg));
  DrawBox({4, 10, 6, 58}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(5, 13, "Expense or (I)ncome? (press I for income)");
  const bool income = IsLetter(ReadKey(), 'I');

  const std::optional<CategoryRecord> chosen = ChooseCategory().chosen;
  if (!chosen) return;  // left without a choice
  LedgerEntry entry;
  entry.code = Fit(chosen->code, 2);
  std::string name = chosen->name;

  DrawBox({8, 10, 13, 58}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  CategoryName(entry.code, name);
  WriteAt(9, 13, entry.code);
  WriteAt(9, 16, "  " + Fit(name, 16));
  WriteAt(10, 13, "Date ");
  PromptDate(10, 18, entry.date);
  int lastKey = 0;
  WriteAt(11, 13, "Amount ");
  std::string amount;
  EditField(1, amount, 11, 20, 10, lastKey);
  entry.amount = MoneyFromText(amount);
  // The sign alone tells expense from income: 12.50 typed for an expense becomes -12.50, which
  // also picks the colour below.
  if (!income) entry.amount = -entry.amount;
  WriteAt(12, 13, "Note");
  std::string note(40, ' ');
  EditField(0, note, 12, 18, 40, lastKey);
  entry.note = Fit(note, 40);

  // the finished entry
  DrawBox({8, 10, 13, 58}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kHighlight2), Color(kMainBg)});
  WriteAt(9, 14, entry.code);
  WriteAt(9, 16, "  " + Fit(name, 16));
  WriteAt(10, 14, entry.date);
  WriteAt(11, 14, std::string(1, pw.currencyChar));
  SetForeground(entry.amount < 0 ? Color(kNegativeFg) : Color(kPositiveFg));
  Write(FormatAbsAmount(entry.amount));
  SetForeground(Color(kHighlight2));
  WriteAt(12, 14, entry.note);

  DrawBox({15, 20, 17, 33}, {.line = BoxLine::kSingle, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(16, 22, "SAVE? (Y/n)");
  // Only N refuses; any other key, ESC included, saves.
  if (UpperChar(ReadKey()) == 'N') return;
  // The step is a named object so that it lives until the insertion has finished.
  const StepName step({.kind = StepKind::kNewEntry});
  InsertInOrder(entry);
}
