// The note search: its word rule, its scan with the status line, ESC, and
// editing from a match.
#include <gtest/gtest.h>

#include <random>

#include "globals/globals.h"
#include "ledger/search.h"
#include "platform/cp437.h"
#include "support/screens.h"

TEST(NoteMatchesTest, TheTextBeginsAWordOrFollowsItsFirstCharacter) {
  struct {
    const char* note;
    const char* text;
    bool matches;
  } cases[] = {
      {"FOOD", "FOO", true},
      {"Food", "FOO", true},
      {"the foot", "FOO", true},
      {"FOO", "FOO", true},
      {"BIGFOOD", "FOO", false},
      {"AFOOD", "FOO", true},   // one character in front
      {"ABFOOD", "FOO", false},  // two are too many
      {"(FOOD)", "FOOD", true},
      {"#FOOD", "FOOD", true},
      {"x  (food", "FOOD", true},
      {"FOOD", "FOODS", false},
      {"FOOD SHOP", "FOOD SHOP", false},  // a word never holds a blank
      {"FOOD", "", true},                 // a blank follows in the field
      {"0123456789012345678901234567890123456789", "", false},
      {"0123456789012345678901234567890123 FOOD", "FOOD", true},  // to the last character
      {"012345678901234567890123456789012345 FOO", "FOOD", false},
      // where the notes are looked at sixteen places at a time
      {"012345678901234 food", "FOOD", true},
      {"0123456789012345678901234567890 food", "FOOD", true},
      {"01234567890123456789012345678901234567 x", "X", true},
      {"012345678901234567890123456789012345678x", "X", false},
      {"01234567890123456789 abcdefghijklmnopqrs", "ABCDEFGHIJKLMNOPQRS", true},
      {"0123456789012 abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
      {"`abc {x", "@ABC", false},  // characters that only look alike with bit 5 set
      {"`abc {x", "[X", false},
  };
  for (auto c : cases) EXPECT_EQ(NoteMatches(Fit(c.note, 40), c.text), c.matches) << c.note << " / " << c.text;
}

// The rule as the scan first read it: a character at a time, the word since
// the last blank compared after each.
bool WordByWord(const std::string& note, const std::string& text) {
  std::string word;
  for (char c : note) {
    word += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (c == ' ') word.clear();
    if (word == text || (word.size() > 1 && word.compare(1, std::string::npos, text) == 0)) return true;
  }
  return false;
}

TEST(NoteMatchesTest, AgreesWithTheWordByWordRuleOnRandomNotes) {
  std::mt19937 random(22122026);
  const std::string alphabet = "aAbB (`@[{x";
  for (int n = 0; n < 20000; ++n) {
    std::string note(40, ' '), text(1 + random() % 6, 'A');
    for (char& c : note) c = alphabet[random() % alphabet.size()];
    for (char& c : text) c = "AB(`@[{X"[random() % 8];
    if (random() % 3 == 0) text = UpperCase(note.substr(random() % 38, 1 + random() % 3));  // often there
    ASSERT_EQ(NoteMatches(note, text), WordByWord(note, text)) << note << " / " << text;
  }
}

class SearchTest : public YearScreenTest {
 protected:
  void SetUp() override {
    YearScreenTest::SetUp();
    WriteCategories("2026CATS.DAT", {{"FO", "Food"}});
    WriteEntries("2026PWL.DAT", {Entry("12-20-26", "FO", -10000, "rent"), Entry("12-15-26", "FO", 20000, "food shop"),
                                 Entry("12-10-26", "ZZ", -30000, "more FOOD"), Entry("12-01-26", "FO", 0, "gas")});
  }
  void Search() {
    RunUntilWaiting([] { SearchNotes(pw.entryFileName); });
  }
  // The status line's text.
  std::string Status() const {
    std::string line = Cols(23, 2, 80);
    return line.substr(0, line.find('\0'));
  }
  // Keys pressed only when the search waits: the scan drops every key it
  // finds waiting, as typing ahead would be dropped.
  void Later(const std::string& keys) {
    console->AddPollGap(1000);
    console->AddKeys(keys);
  }
};

TEST_F(SearchTest, EnterGoesFromMatchToMatchToTheEnd) {
  console->AddKeys("food<ENTER>");
  Search();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  2  of  4 ");
  EXPECT_EQ(Cols(12, 19, 27), "food shop");
  EXPECT_EQ(Cols(10, 19, 38), "FO  Food            ");
  EXPECT_EQ(console->Fg(11, 20), 15);
  console->AddKeys("food<ENTER>");
  Later("<ENTER>");
  Search();
  EXPECT_EQ(Cols(12, 19, 27), "more FOOD");
  EXPECT_EQ(Cols(10, 19, 38), std::string("ZZ") + std::string(18, ' '));  // no category, no name
  EXPECT_EQ(console->Fg(11, 20), 12);
  console->AddKeys("food<ENTER>");
  Later("<ENTER>");
  Later("<ENTER>");
  Search();
  EXPECT_FALSE(waiting);  // the last record ends the search
  EXPECT_EQ(console->beeps, 3 + 2);
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  4  of  4 ");
  // ENTER on the last record's match leaves its own line
  pw.searchText.clear();
  console->AddKeys("gas<ENTER>");
  Later("<ENTER>");
  Search();
  EXPECT_EQ(Cols(23, 5, 52), "Searching For: GAS Looking at record:  4  of  4 ");
}

TEST_F(SearchTest, TheTextIsKeptForTheRunInUpperCase) {
  console->AddKeys("  nothing  <ENTER>");
  Search();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(pw.searchText, "NOTHING");
  EXPECT_EQ(console->beeps, 0);
  EXPECT_EQ(Status(), "Searching For -> NOTHING : Looking at record:  4  of  4 ");
  console->AddKeys("<ENTER>");
  Search();
  EXPECT_EQ(pw.searchText, "NOTHING");
  EXPECT_EQ(Cols(17, 31, 38), "NOTHING ");
}

TEST_F(SearchTest, EscEndsTheSearchAtAMatchOrDuringTheScan) {
  for (const char* leave : {"<ESC>", "<LEFT>"}) {
    console->beeps = 0;
    console->AddKeys("food<ENTER>");
    Later(leave);
    Search();
    EXPECT_FALSE(waiting) << leave;
    EXPECT_EQ(console->beeps, 1) << leave;
  }
  // any other key waiting is dropped
  console->AddKeys("food<ENTER>x");  // typed ahead
  Search();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(Cols(12, 19, 27), "food shop");
  // looked for during the scan, it ends it before a later match
  std::vector<LedgerEntry> many(200, Entry("12-01-26", "FO", 0, "rent"));
  many[150].note = Fit("food", 40);
  WriteEntries("2026PWL.DAT", many);
  console->beeps = 0;
  console->AddKeys("food<ENTER>");
  console->AddPollGap(1);  // not yet there when the scan begins
  console->AddKeys("<ESC>");
  Search();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(console->beeps, 0);
}

TEST_F(SearchTest, AfterAnEditThatDeletesTheNextEntryIsFoundAtOnce) {
  WriteEntries("2026PWL.DAT", {Entry("12-20-26", "FO", -10000, "food a"), Entry("12-15-26", "FO", 20000, "food b"),
                               Entry("12-10-26", "FO", -30000, "other")});
  console->AddKeys("food<ENTER>");
  Later("<F3><DEL>y");
  Search();
  EXPECT_EQ(NotesOf("2026PWL.DAT"), (std::vector<std::string>{"food b", "other"}));
  EXPECT_EQ(Cols(12, 19, 24), "food b");  // it took the deleted one's number
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  1  of  3 ");
  EXPECT_EQ(Cols(1, 2, 22), Cp437("<ESC>│   │<ENTER>NEXT"));
  // the scan runs on to the count it began with, past the new end
  WriteEntries("2026PWL.DAT", {Entry("12-20-26", "FO", -10000, "food a"), Entry("12-15-26", "FO", 20000, "food b"),
                               Entry("12-10-26", "FO", -30000, "other")});
  console->AddKeys("<ENTER>");
  Later("<F3><DEL>y");
  Later("<ENTER>");
  Search();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  3  of  3 ");
}

TEST_F(SearchTest, AfterAnEditThatKeepsTheNoteTheEntryIsFoundAgain) {
  console->AddKeys("food<ENTER>");
  Later("<F3><DOWN><DOWN><ENTER>7<ENTER><F2>");
  Search();
  EXPECT_EQ(console->beeps, 2);
  EXPECT_EQ(ReadEntry("2026PWL.DAT", 2).amount, 70000);
  EXPECT_EQ(Cols(11, 19, 33), "$          7.00");
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  2  of  4 ");
}

TEST_F(SearchTest, TheScanGoesOnFromTheRecordTheEditorHandsBack) {
  console->AddKeys("food<ENTER>");
  Later("<F3><PGDN><PGDN><ESC>");  // from record 2 to 4, past the match on 3
  Search();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(console->beeps, 1);
  EXPECT_EQ(Status(), "Searching For -> FOOD : Looking at record:  4  of  4 ");
}

TEST_F(SearchTest, AnEmptyFileEndsAtOnce) {
  WriteEntries("2026PWL.DAT", {});
  console->AddKeys("x<ENTER>");
  Search();
  EXPECT_FALSE(waiting);
  EXPECT_EQ(Cols(23, 1, 80), std::string(80, '\0'));
}
