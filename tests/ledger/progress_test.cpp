// Work that takes a while on a large entry file shows its message before it
// starts, not only after it: the message is on the terminal while the file is
// still as it was.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "categories/maintenance.h"
#include "ledger/date_order_boxes.h"
#include "support/screens.h"

namespace {

// Keeps, at every flush to the terminal, the screen shown and the entry file then.
class WatchingConsole : public HeadlessConsole {
 public:
  void Flush() override {
    HeadlessConsole::Flush();
    shown.emplace_back(ScreenText(), ReadFileBytes("2026PWL.DAT"));
  }
  std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace

class ProgressTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    console.reset();  // the watching console takes its place
    watching = new WatchingConsole;
    console.reset(watching);
    console->date = "12-22-2026";
    // enough entries that placing one does not pause first, out of order for a re-sort
    std::vector<LedgerEntry> entries;
    for (int i = 0; i < 150; ++i)
      entries.push_back(Entry(i % 3 ? "12-01-26" : "12-05-26", i % 2 ? "AB" : "CD", -10000, "entry"));
    WriteEntries("2026PWL.DAT", entries);
    WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  }
  WatchingConsole* watching = nullptr;
};

TEST_F(ProgressTest, TheMessageIsShownBeforeTheEntryFileChanges) {
  const std::string before = ReadFileBytes("2026PWL.DAT");
  struct {
    const char* what;
    std::function<void()> work;
    const char* message;
  } cases[] = {
      {"placing a new entry", [] { InsertInOrder(Entry("12-22-26", "AB", 10000, "new")); },
       "Hold on... placing new record in order..."},
      {"recoding", [] { RecodeEntries(1, {"AB", "Alpha"}, {"XY", "Alpha"}); }, "Please wait..."},
      {"removing a category's entries", [] { RemoveCategoryEntries("Alpha", "AB"); }, "Please wait..."},
      {"re-sorting", [] { ResortEntries(); }, "pass number  150  of  150 "},
  };
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", before);
    watching->shown.clear();
    c.work();
    EXPECT_NE(ReadFileBytes("2026PWL.DAT"), before) << c.what;
    bool shownFirst = false;
    for (const auto& [screen, file] : watching->shown)
      if (file == before && screen.find(c.message) != std::string::npos) shownFirst = true;
    EXPECT_TRUE(shownFirst) << c.what << ": \"" << c.message << "\" was not shown before the work";
  }
}
