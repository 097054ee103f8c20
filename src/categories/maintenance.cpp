#include "categories/maintenance.h"

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/list.h"
#include "screen/pager.h"
#include "screen/pointer.h"
#include "store/categories.h"
#include "store/changes.h"
#include "store/entries.h"
#include "store/history.h"

namespace {

// The name and code fields of the box at the panel's foot; the code comes
// back upper-cased without blanks in front.
void AskNameAndCode(std::string& name, std::string& code) {
  int lastKey = 0;
  WriteAt(19, 63, " Category Name?");
  EditField(0, name, 20, 63, 16, lastKey);
  WriteAt(21, 63, " Two-Letter code?");
  EditField(0, code, 22, 63, 2, lastKey);
  code = UpperCase(code);
}

// A category pointed at in a list: its number (0: none) and the record as the list showed it.
struct Pointed {
  int64_t k = 0;
  CategoryRecord shown;
};

// The list of the edit and remove screens: a box over the whole panel in
// the given colours, the bars blanked, 18 categories a page from row 4 and a
// pointer that reaches row 22. Returns the category chosen, or none when the
// user leaves. A row without a category, or a key the list does not use,
// starts the list again when `missRestarts`, else is ignored.
Pointed PointAtCategory(int fg, int bg, const char* title, bool missRestarts) {
  const int64_t count = CountCategories(pw.categoryFileName);
  auto drawBox = [&] {
    DrawBox({2, 61, 23, 80}, {.line = BoxLine::kDouble, .shadow = true}, {fg, bg});
    WriteAt(1, 1, std::string(80, ' '));
    WriteAt(24, 1, std::string(80, ' '));
    WriteAt(3, 63, title);
  };
  std::vector<CategoryRecord> page;
  auto list = [&](int64_t& first, int64_t& last) {
    int row = 4;
    page = ShowCategoryPage(pw.categoryFileName, row, 65, first, last);
  };
  while (true) {
    drawBox();
    Pager pager(kCategoryMaintenancePaging, count);
    list(pager.first, pager.last);
    bool restart = false;
    while (!restart) {
      const PointerChoice choice = PointerSelect(4, 63, 22, fg, bg);
      if (choice.command == kResultPgDn) {
        drawBox();
        if (pager.PageDown()) Beep();
        list(pager.first, pager.last);
      } else if (choice.command == kResultPgUp) {
        drawBox();
        if (pager.PageUp()) Beep();
        list(pager.first, pager.last);
      } else if (choice.command == kResultEsc) {
        return {};
      } else if (choice.IsRow() && pager.RecordAt(choice.row) <= count) {
        const int64_t k = pager.RecordAt(choice.row);
        const auto at = static_cast<size_t>(k - pager.first);
        // as the list showed it; the row below the list shows none, so that one is read now
        return {k, at < page.size() ? page[at] : ReadCategory(pw.categoryFileName, k)};
      } else if (missRestarts) {
        restart = true;
      } else {
        for (int row = 4; row <= 22; ++row) PutCharAt(row, 63, 0);  // one pointer, where it starts again
      }
    }
  }
}

}  // namespace

void AddCategory() {
  DrawBox({18, 61, 23, 80}, {.line = BoxLine::kSingle}, {Color(kInfoFg), Color(kInfoBg)});
  std::string name(16, ' '), code(2, ' ');
  AskNameAndCode(name, code);
  DrawBox({18, 61, 23, 80}, {.line = BoxLine::kSingle}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(20, 63, " Hold on... ");
  const StepName step({.kind = StepKind::kCategoryAdded, .code = Fit(code, 2)});
  AppendCategory(pw.categoryFileName, CategoryRecord{Fit(code, 2), Fit(name, 16)});
}

std::optional<EntryRecode> EditCategory() {
  const Pointed pointed = PointAtCategory(Color(kMainFg), Color(kMainBg), " SELECT... ", false);
  if (pointed.k == 0) return std::nullopt;
  const CategoryRecord& old = pointed.shown;
  DrawBox({18, 61, 23, 80}, {.line = BoxLine::kSingle}, {Color(kInfoFg), Color(kInfoBg)});
  std::string name = old.name, code = old.code;
  AskNameAndCode(name, code);
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kMainFg), Color(kMainBg)});
  const CategoryRecord edited{Fit(Trim(code), 2), Fit(name, 16)};
  if (!RecodeEntries(pointed.k, old, edited)) return std::nullopt;
  return EntryRecode{old.code, edited.code};
}

void RemoveCategory() {
  const Pointed pointed = PointAtCategory(Color(kWarnFg), Color(kWarnBg), " REMOVE WHAT ? ", true);
  if (pointed.k == 0) return;
  const CategoryRecord& removed = pointed.shown;
  // gone from the file before the question about its entries, which join its step of history when they go too
  const bool found = [&] {
    const StepName step({.kind = StepKind::kCategoryRemoved, .code = removed.code});
    return RemoveCategoryAsRead(pw.categoryFileName, pointed.k, removed);
  }();
  WriteAt(24, 1, std::string(80, ' '));
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kNone, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  Beep();
  Beep();
  WriteAt(3, 62, "ATTENTION!");
  WriteAt(4, 62, removed.code);
  WriteAt(5, 62, removed.name);
  if (!found) {  // another program changed it while the list was up
    WriteAt(6, 62, "was gone already:");
    WriteAt(7, 62, "nothing removed.");
    Pause(2);
    return;
  }
  WriteAt(6, 62, "has been removed");
  WriteAt(7, 62, "from category file.");
  WriteAt(9, 62, "Do you also wish");
  WriteAt(10, 62, "to remove all ");
  WriteAt(11, 62, "associated ");
  WriteAt(12, 62, "records? (y/N)");
  if (UpperChar(ReadKey()) != 'Y') return;
  WriteAt(15, 62, "ARE YOU SURE? (y/N)");
  if (UpperChar(ReadKey()) != 'Y') return;
  RemoveCategoryEntries(removed.name, removed.code);
}

bool RecodeEntries(int64_t k, const CategoryRecord& old, const CategoryRecord& edited) {
  const int64_t found = CountEntriesWithCode(pw.entryFileName, old.code);
  if (found == 0) {
    WriteAt(13, 62, Fit(old.code, 2) + " " + old.name);
    WriteAt(14, 62, "not found...");
  } else {
    WriteAt(13, 62, PlainNumber(found));
    WriteAt(14, 62, "entries found...");
    WriteAt(16, 62, "Please wait...");
  }
  TheConsole().Flush();  // shown while a large file is rewritten
  const bool recode = Fit(old.code, 2) != Fit(edited.code, 2);
  const StepName step({.kind = recode ? StepKind::kRecode : StepKind::kCategoryChanged,
                       .code = Fit(old.code, 2),
                       .newCode = recode ? Fit(edited.code, 2) : ""});
  const bool done = RecodeCategory(pw.categoryFileName, k, old, edited, pw.entryFileName);
  if (!done) {  // another program changed it while the user typed
    WriteAt(18, 62, "Category is gone:");
    WriteAt(19, 62, "nothing changed.");
  } else if (found != 0) {
    WriteAt(18, 62, "Done!");
    Beep();
  }
  Pause(2);
  return done;
}

void RemoveCategoryEntries(const std::string& name, const std::string& code) {
  const int64_t found = CountEntriesWithCode(pw.entryFileName, code);
  if (found == 0) {
    WriteAt(18, 62, Fit(code, 2) + " " + name);
    WriteAt(19, 62, "not found...");
    Pause(2);
    return;
  }
  WriteAt(18, 62, PlainNumber(found));
  WriteAt(19, 62, "entries found");
  WriteAt(20, 62, "Please wait...");
  TheConsole().Flush();  // shown while a large file is rewritten
  {
    const StepName step({.kind = StepKind::kCategoryRemovedWithEntries, .code = Fit(code, 2)});
    RemoveEntriesOfRemovedCategory(pw.categoryFileName, pw.entryFileName, code);
  }
  WriteAt(22, 62, "Done!");
  Beep();
  Pause(2);
}
