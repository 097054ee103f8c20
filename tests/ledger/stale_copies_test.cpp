// Changes prepared from an earlier read: the entry editor's copy while the
// browser opened from it recodes or removes entries, on every way to the
// editor (the main list, the note search, a category's list), its deletion,
// and the category screens' and setup's records while another program
// changes the files. Each writes the record it read where it stands then,
// or says it is gone and writes nothing; another program's change stays.
#include <gtest/gtest.h>

#include <functional>

#include "store/settings.h"
#include "support/screens.h"
#include "utility_screens/colors.h"

namespace {

// Every entry of the year as "note/code/amount", in file order.
std::vector<std::string> Described() {
  std::vector<std::string> out;
  for (const LedgerEntry& e : ReadAllEntries("2026PWL.DAT"))
    out.push_back(Trim(e.note) + "/" + e.code + "/" + std::to_string(e.amount));
  return out;
}

// Whether the text stood on the screen at one of the program's pauses.
bool ShownAtAPause(const HeadlessConsole& console, const std::string& text) {
  for (const ScreenBuffer& s : console.pauseScreens) {
    Screen() = s;
    if (HeadlessConsole::ScreenText().find(text) != std::string::npos) return true;
  }
  return false;
}

// From the editor: the browser, which removes category CD with its entries.
const std::string kRemoveCD = "<DOWN><ENTER><DEL><DOWN><ENTER>yy";
// From the editor: the note, its first character typed over.
std::string Note(const char* first) { return std::string("<DOWN><DOWN><DOWN><ENTER>") + first + "<ENTER>"; }

}  // namespace

class StaleCopyTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "AB", -100, "a1"), Entry("12-15-26", "CD", 200, "c1"),
                                 Entry("12-10-26", "AB", -300, "a2"), Entry("12-05-26", "EF", 400, "e1")});
  }
};

TEST_F(StaleCopyTest, TheEditorWritesItsOwnEntryOrNone) {
  struct {
    const char* what;
    std::string keys;
    std::vector<std::string> entries;
    const char* message;
  } cases[] = {
      {"a recode made from the editor is kept by its save",
       "<DOWN><DOWN><ENTER>" "<DOWN><DOWN><ENTER>7<ENTER>" "<DOWN><ENTER><F3><ENTER><ENTER>XY<ENTER>" "<F2>",
       {"a1/XY/-100", "c1/CD/200", "a2/XY/70000", "e1/EF/400"}, "Saving changes..."},
      {"the entry moved up by a removal is saved where it went",
       "<DOWN><DOWN><DOWN><ENTER>" + Note("X") + kRemoveCD + "<F2>",
       {"a1/AB/-100", "a2/AB/-300", "X1/EF/400"}, "Saving changes..."},
      {"the entry removed with its category is not written over another",
       "<DOWN><ENTER>" + Note("X") + kRemoveCD + "<F2>",
       {"a1/AB/-100", "a2/AB/-300", "e1/EF/400"}, "Record is gone: nothing was saved..."},
      {"the deletion takes the entry read, not the one now at its number",
       "<DOWN><DOWN><ENTER>" + kRemoveCD + "<DEL>y",
       {"a1/AB/-100", "e1/EF/400"}, nullptr},
      {"from the note search",  // (the scan drops a key waiting when it starts: x)
       "<F6>a2<ENTER>x<F3>" + Note("Z") + kRemoveCD + "<F2>",
       {"a1/AB/-100", "Z2/AB/-300", "e1/EF/400"}, "Saving changes..."},
      {"from a category's list",
       "<RIGHT><DOWN><DOWN><ENTER><ENTER>" + Note("Y") + kRemoveCD + "<F2><ESC>",
       {"a1/AB/-100", "a2/AB/-300", "Y1/EF/400"}, "Saving changes..."},
  };
  const std::string before = ReadFileBytes("2026PWL.DAT"), categories = ReadFileBytes("2026CATS.DAT");
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", before);
    WriteFileBytes("2026CATS.DAT", categories);
    console->pauseScreens.clear();
    console->AddKeys(c.keys);
    RunProgram();
    EXPECT_TRUE(waiting) << c.what;
    EXPECT_NE(Row(24).find("records for all categories"), std::string::npos) << c.what << ": back on the main screen";
    EXPECT_EQ(Described(), c.entries) << c.what;
    const std::string message = c.message ? c.message : "";
    if (!message.empty()) {
      EXPECT_TRUE(ShownAtAPause(*console, message)) << c.what << ": " << message;
    }
    if (message != "Saving changes...") {
      EXPECT_FALSE(ShownAtAPause(*console, "Saving changes...")) << c.what;
    }
  }
}

TEST_F(StaleCopyTest, WhatAnotherProgramChangesMeanwhileStays) {
  // another program at work while this one's screen waits for a key
  auto addCategoryAA = [] {
    WriteCategories("2026CATS.DAT", {{"AA", "Another"}, {"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
  };
  auto changeCurrency = [] {
    PersonalSettings s = LoadSettings();
    s.currencyChar = '#';
    SaveSettings(s);
  };
  auto categories = [](std::vector<std::string> expected) {
    return [expected] { return CategoriesOf("2026CATS.DAT") == expected; };
  };
  std::string clearName;  // the name field starts from the stored name
  for (int i = 0; i < 28; ++i) clearName += "<DEL>";
  struct {
    const char* what;
    std::string before;  // keys up to the moment the other program changes a file
    std::function<void()> meanwhile;
    std::string after;
    std::function<bool()> kept;  // both changes are in the files
  } cases[] = {
      {"a category edited while another was added before it", "<RIGHT><F3><ENTER>", addCategoryAA,
       "<ENTER>XY<ENTER>",
       [&] {
         return categories({"AA Another", "CD Charlie", "EF Echo", "XY Alpha"})() &&
                Described() == std::vector<std::string>{"a1/XY/-100", "c1/CD/200", "a2/XY/-300", "e1/EF/400"};
       }},
      {"a category removed from a list shown before another was added", "<RIGHT><DEL>", addCategoryAA, "<ENTER>n",
       categories({"AA Another", "CD Charlie", "EF Echo"})},
      {"the user name set while another program set the currency", "<F10>", changeCurrency,
       "<ENTER>" + clearName + "Ann<ENTER><ESC>",
       [] { return LoadSettings().currencyChar == '#' && Trim(LoadSettings().userName) == "Ann"; }},
      {"the colours saved while another program set the currency", "<F10><DOWN><DOWN><DOWN><DOWN><ENTER>",
       changeCurrency, "<ENTER><UP><UP><ENTER><ESC>",
       [] { return LoadSettings().currencyChar == '#' && LoadSettings().colors[0] == NextColorValue(0, 4); }},
  };
  const std::string entries = ReadFileBytes("2026PWL.DAT"), year = ReadFileBytes("2026CATS.DAT");
  const std::string settings = ReadFileBytes(kSettingsFileName);
  for (auto& c : cases) {
    WriteFileBytes("2026PWL.DAT", entries);
    WriteFileBytes("2026CATS.DAT", year);
    WriteFileBytes(kSettingsFileName, settings);
    console->AddKeys(c.before);
    console->AddAction(c.meanwhile);
    console->AddKeys(c.after);
    RunProgram();
    EXPECT_TRUE(waiting) << c.what;
    EXPECT_TRUE(c.kept()) << c.what;
  }
}
