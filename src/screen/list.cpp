/*
 * Draws the pages of entries and categories and the status line, reading the records from the
 * named file at each call. Page bounds and the row are passed by reference, so a caller gets back
 * the corrected bounds and the row below the last record drawn. A total travels as an optional
 * Money: TotalOf leaves it empty on overflow, and WriteTotalField turns that into a word on the
 * screen.
 */
#include "screen/list.h"

#include <algorithm>

#include "globals/globals.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "screen/frame.h"
#include "store/categories.h"
#include "store/entries.h"

// `first` is a copy, so raising it to 1 here does not reach the caller, unlike in
// ShowCategoryPage.
void ShowEntryPage(const std::string& fileName, int& row, int column, int64_t first, int64_t& last) {
  int64_t n = CountEntries(fileName);
  if (last > n) last = n;
  first = std::max<int64_t>(first, 1);
  bool wholeNote = fileName.size() >= 3 && fileName.compare(fileName.size() - 3, 3, "$$$") == 0;
  for (const LedgerEntry& e : ReadEntries(fileName, first, last)) {
    WriteAt(row, column, e.date + " " + pw.currencyChar);
    SetForeground(e.amount < 0 ? Color(kNegativeFg) : Color(kPositiveFg));
    Write(FormatAbsAmount(e.amount));
    SetForeground(Color(kHighlight1));
    Write("  " + e.code + "  ");
    SetForeground(Color(kMainFg));
    Write(wholeNote ? e.note : e.note.substr(0, 24));
    ++row;
  }
  SetForeground(Color(kMainFg));
}

std::vector<CategoryRecord> ShowCategoryPage(const std::string& fileName, int& row, int column, int64_t& first,
                                             int64_t& last) {
  int64_t n = CountCategories(fileName);
  if (first < 1) first = 1;
  if (last > n) last = n;
  std::vector<CategoryRecord> page = ReadCategories(fileName, first, last);
  for (const CategoryRecord& c : page) {
    WriteAt(row, column, c.code + " " + c.name.substr(0, 10));
    ++row;
  }
  // Eighteen rows from row 4 end at row 21, so the hint stands just below a full page.
  if (n > 18 && first == 1) WriteAt(22, 63, " (MORE...)      ");
  return page;
}

void WriteTotalField(std::optional<Money> total) {
  if (!total) {
    SetForeground(Color(kNegativeFg));
    Write("      Overflow");
    return;
  }
  SetForeground(*total < 0 ? Color(kNegativeFg) : Color(kPositiveFg));
  Write(FormatAbsAmount(*total));
}

std::optional<Money> TotalOf(const std::string& fileName) {
  Money total = 0;
  try {
    SumAmounts(fileName, total);
  } catch (const FileError& e) {
    // Only an overflow becomes an empty result; every other file error goes on to the caller.
    if (e.code() != kErrOverflow) throw;
    return std::nullopt;
  }
  return total;
}

void ShowStatusLine(int64_t count, std::optional<Money> total) {
  SetColors(Color(kMainFg), Color(kMainBg));
  WriteAt(24, 1, std::string(80, ' '));
  WriteAt(24, 8, PlainNumber(count) + " " + pw.openYear + " records for all categories ");
  SetForeground(Color(kHighlight2));
  Write(std::string(" (Totaling ") + pw.currencyChar);
  WriteTotalField(total);
  // WriteTotalField leaves the colour of the sign behind, so the highlight is set again for the
  // closing bracket.
  SetForeground(Color(kHighlight2));
  Write(")");
  SetColors(Color(kMainFg), Color(kMainBg));
}

// The border takes rows 2 and 23, which leaves rows 3 to 22 for the 20 records of kLedgerPaging.
void DrawLedgerPanel() { DrawBox({2, 1, 23, 60}, {.line = BoxLine::kDouble}, {Color(kMainFg), Color(kMainBg)}); }
