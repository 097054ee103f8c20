#include "companion/learning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/cp437.h"
#include "support/harness.h"

namespace {

using How = CodeLearner::How;

const std::vector<CategoryRecord> kCategories = {{"AU", Fit("Auto", 16)}, {"FO", Fit("Food", 16)},
                                                 {"GI", Fit("Gifts", 16)}, {"HO", Fit("Housing", 16)}};

struct Earlier {
  const char* note;  // UTF-8
  const char* code;
  int times = 1;
};

class Learning : public ScreenTest {
 protected:
  // The answer for `note` after learning from the year's entries `earlier`.
  CodeLearner::Learned Learned(const std::vector<Earlier>& earlier, const char* note) {
    std::vector<LedgerEntry> entries;
    for (const Earlier& e : earlier)
      for (int i = 0; i < e.times; ++i) entries.push_back(Entry("03-01-26", e.code, -10000, Cp437(e.note)));
    WriteEntries("2026PWL.DAT", entries);
    learner = std::make_unique<CodeLearner>(kCategories);
    const uint32_t question = learner->Ask(Fit(Cp437(note), kNoteSize));
    learner->Learn({"2026PWL.DAT"});
    return learner->Answer(question);
  }
  std::unique_ptr<CodeLearner> learner;
};

}  // namespace

TEST_F(Learning, ANoteTakesTheCodeOfEarlierNotesThatMatchItClearly) {
  // direct debits, one of a payee named for its city, and other payees in the city
  const std::vector<Earlier> debits = {{"SEPA-LASTSCHRIFT HAMBURG KESBAR KD-NR 88", "HO", 3},
                                       {"SEPA-LASTSCHRIFT STADTWERKE KD-NR 77", "AU"},
                                       {"REWE 1 HAMBURG", "FO"},
                                       {"SHELL 2 HAMBURG", "AU"},
                                       {"DM 3 HAMBURG", "GI"}};
  struct {
    std::vector<Earlier> earlier;
    const char* note;
    const char* code;  // "" when nothing is learned
    How how;
    const char* example;
    int times;
  } cases[] = {
      // the same words, with numbers, dates, card digits, case and blanks folded
      {{{"REWE Markt 1234 12.03.26", "FO"}, {"rewe markt  77", "FO"}, {"REWE MARKT GMBH", "HO"}},
       "REWE  MARKT 5678 XXXX XXXX9876 01/02/2026", "FO", How::kSameWords, "REWE Markt 1234 12.03.26", 2},
      {{{"Caf\xC3\xA9 M\xC3\xBCller", "FO"}, {"McDonald's 0815", "GI"}}, "CAFE MULLER *4711", "FO", How::kSameWords,
       "Caf\x82 M\x81ller", 1},
      {{{"McDonald's 0815", "GI"}}, "MCDONALDS 4711", "GI", How::kSameWords, "McDonald's 0815", 1},
      // notes that differ only in the last byte of each eight are other notes
      {{{"GROCERYSTORE MAIN ST", "FO", 3}, {"GROCERYPTORE MAZN ST", "HO"}}, "GROCERYPTORE MAZN ST", "HO",
       How::kSameWords, "GROCERYPTORE MAZN ST", 1},
      // a code holds a match with 3/4 of its notes, not with 2/3
      {{{"AMAZON MKTP", "GI", 3}, {"AMAZON MKTP", "HO"}}, "Amazon Mktp 2K4L51", "GI", How::kSameWords,
       "AMAZON MKTP", 3},
      {{{"AMAZON MKTP", "GI", 2}, {"AMAZON MKTP", "HO"}}, "Amazon Mktp 2K4L51", "", How::kNone, "", 0},
      // the payee: a store number ends its name, so the chain is the same in another city
      {{{"SHELL 1234 BERLIN", "AU", 2}}, "Shell 0042 Hamburg", "AU", How::kPayee, "SHELL 1234 BERLIN", 2},
      // a common word after the payee is no part of its name
      {{{"REWE MARKT GMBH", "FO"}, {"EDEKA MARKT", "HO"}, {"HIT MARKT", "HO"}}, "REWE CITY 99", "FO", How::kPayee,
       "REWE MARKT GMBH", 1},
      // a first word that many payees share, then the payee
      {{{"POS REWE 1234", "FO"}, {"POS SHELL 99", "AU"}, {"POS REWE 77", "FO"}}, "POS REWE 5 BERLIN", "FO",
       How::kPayee, "POS REWE 1234", 2},
      // a city behind the words a bank puts first names no payee; the payee goes on to four words
      {debits, "SEPA-LASTSCHRIFT HAMBURG ROMUSPEL KD-NR 12", "", How::kNone, "", 0},
      {debits, "Sepa-Lastschrift Hamburg Kesbar Mandat 5", "HO", How::kPayee,
       "SEPA-LASTSCHRIFT HAMBURG KESBAR KD-NR 88", 3},
      {{{"SEPA-LASTSCHRIFT HAMBURG KESBAR 1", "HO"},
        {"SEPA-LASTSCHRIFT HAMBURG WASSER 2", "HO"},
        {"SEPA-LASTSCHRIFT HAMBURG GAS 3", "HO"},
        {"SEPA-LASTSCHRIFT STADTWERKE 9", "AU"},
        {"SEPA-LASTSCHRIFT VERSICHERUNG 8", "GI"},
        {"REWE 1 HAMBURG", "FO", 4}},
       "SEPA-LASTSCHRIFT HAMBURG ZOO 4", "", How::kNone, "", 0},
      // a payee of three words, and another that shares only the first
      {{{"THE HOME DEPOT 0456 ATLANTA", "HO", 2}}, "THE HOME DEPOT 0999 DECATUR", "HO", How::kPayee,
       "THE HOME DEPOT 0456 ATLANTA", 2},
      {{{"THE HOME DEPOT 0456 ATLANTA", "HO", 2}}, "THE BODY SHOP 0042 ATLANTA", "", How::kNone, "", 0},
      {{{"THE HOME DEPOT 0456 ATLANTA", "HO", 3}, {"THE BODY SHOP 12", "GI"}}, "THE BODY SHOP 0042 ATLANTA", "GI",
       How::kPayee, "THE BODY SHOP 12", 1},
      // a place name, or common words, shared with a known payee are not enough
      {{{"REWE 1234 SPRINGFIELD", "FO", 3}}, "ACME TOOLS 77 SPRINGFIELD", "", How::kNone, "", 0},
      {{{"REWE MARKT GMBH", "FO", 3}}, "EDEKA MARKT GMBH", "", How::kNone, "", 0},
      {{{"BERLIN HBF PARKING", "AU"}, {"REWE 1 BERLIN", "FO"}, {"SHELL 2 BERLIN", "AU"}, {"DM 3 BERLIN", "HO"}},
       "BERLIN ZOO 12", "", How::kNone, "", 0},
      {{{"BERLIN HBF PARKING", "AU"}, {"REWE 1 BERLIN", "FO"}, {"SHELL 2 BERLIN", "AU"}, {"DM 3 BERLIN", "HO"}},
       "BERLIN HBF PARKING 14:22 TOR 3", "AU", How::kPayee, "BERLIN HBF PARKING", 1},
      // most of the words, one of them a known payee's, behind words the bank put first; half is not most
      {{{"REWE 1 BERLIN", "FO", 2}}, "DEBIT 12.03 REWE BERLIN", "FO", How::kMostWords, "REWE 1 BERLIN", 2},
      {{{"REWE 1 BERLIN", "FO", 2}}, "DEBIT REWE 5", "", How::kNone, "", 0},
      // a city that begins one earlier note names no payee there; the payee behind it does
      {{{"HAMBURG 1 PARKEN", "AU"}, {"REWE 2 HAMBURG", "AU", 3}}, "VISA HAMBURG REWE 7", "AU", How::kMostWords,
       "REWE 2 HAMBURG", 3},
      // no code of the year's categories, no words
      {{{"NETFLIX", "ZZ"}}, "NETFLIX", "", How::kNone, "", 0},
      {{{"12345", "FO"}}, "12345 03/05", "", How::kNone, "", 0},
  };
  for (auto& c : cases) {
    const CodeLearner::Learned learned = Learned(c.earlier, c.note);
    SCOPED_TRACE(c.note);
    EXPECT_EQ(learned.code ? *learned.code : "", c.code);
    EXPECT_EQ(learned.how, c.how);
    EXPECT_EQ(learned.example ? *learned.example : "", c.example);
    EXPECT_EQ(learned.times, c.times);
  }
}

TEST_F(Learning, EveryFileGivenCountsAndAMissingOneIsPassedOver) {
  // more notes of one payee than a small counter holds
  std::vector<LedgerEntry> lastYear(70000, Entry("05-01-25", "AU", -10000, "SHELL 12 BERLIN"));
  lastYear.push_back(Entry("04-01-25", "FO", -10000, "REWE 13 BERLIN"));
  WriteEntries("2025PWL.DAT", lastYear);
  WriteEntries("2026PWL.DAT", {Entry("03-01-26", "AU", -10000, "SHELL 14 BERLIN")});
  CodeLearner learner(kCategories);
  const uint32_t shell = learner.Ask("SHELL 99 MUNICH"), rewe = learner.Ask("REWE 98");
  const uint32_t again = learner.Ask("shell 7 munich");
  learner.Learn({"2026PWL.DAT", "2025PWL.DAT", "2024PWL.DAT"});
  EXPECT_EQ(again, shell);  // notes of the same words are asked once
  ASSERT_NE(learner.Answer(shell).code, nullptr);
  EXPECT_EQ(*learner.Answer(shell).code, "AU");
  EXPECT_EQ(learner.Answer(shell).times, 70001);
  EXPECT_EQ(*learner.Answer(shell).example, "SHELL 14 BERLIN");  // this year's, read first
  ASSERT_NE(learner.Answer(rewe).code, nullptr);
  EXPECT_EQ(*learner.Answer(rewe).example, "REWE 13 BERLIN");
  EXPECT_FALSE(std::filesystem::exists("2024PWL.DAT"));
}

TEST_F(Learning, NotesBeyondTheRoomAreNotKept) {
  CodeLearner learner(kCategories);
  auto name = [](int i) {  // a word of letters for each number
    std::string word;
    for (; i > 0 || word.empty(); i /= 26) word += static_cast<char>('A' + i % 26);
    return word;
  };
  uint32_t first = learner.Ask("PAYEE " + name(0));
  for (int i = 1; i < 8192; ++i) EXPECT_EQ(learner.Ask("PAYEE " + name(i)), static_cast<uint32_t>(i));
  EXPECT_EQ(learner.Ask("PAYEE " + name(8192)), CodeLearner::kNotAsked);
  EXPECT_EQ(learner.Ask("payee " + name(0) + " 77"), first);  // asked before
  WriteEntries("2026PWL.DAT", {Entry("03-01-26", "FO", -10000, "PAYEE A")});
  learner.Learn({"2026PWL.DAT"});
  ASSERT_NE(learner.Answer(first).code, nullptr);
  EXPECT_EQ(learner.Answer(CodeLearner::kNotAsked).code, nullptr);
}

TEST_F(Learning, NotesBeyondWhatIsGatheredAtOnceCountWhole) {
  // as many other payees as the notes gathered at once hold (32,768 sets of
  // words and codes), one payee's notes among them, which give way to
  // theirs and come back, and the next payee's behind them, counted in turn
  auto name = [](int i) {  // a word of letters for each number
    std::string word;
    for (; i > 0 || word.empty(); i /= 26) word += static_cast<char>('A' + i % 26);
    return word;
  };
  std::vector<LedgerEntry> entries(4, Entry("12-01-25", "HO", -10000, "SHELL 2 BERLIN"));
  for (int i = 0; i < 32766; ++i) {
    if (i % 2750 == 0) entries.push_back(Entry("11-01-25", "AU", -10000, "REWE 1 BERLIN"));
    entries.push_back(Entry("11-01-25", "FO", -10000, name(i)));
  }
  entries.resize(entries.size() + 12, Entry("10-01-25", "AU", -10000, "SHELL 3 BERLIN"));
  entries.resize(entries.size() + 4, Entry("10-01-25", "HO", -10000, "REWE 4 BERLIN"));
  WriteEntries("2025PWL.DAT", entries);
  CodeLearner learner(kCategories);
  const uint32_t rewe = learner.Ask("REWE 9 BERLIN"), shell = learner.Ask("SHELL 9 BERLIN");
  const uint32_t next = learner.Ask(name(0));  // the payee behind REWE's first note
  learner.Learn({"2025PWL.DAT"});
  for (uint32_t question : {rewe, shell}) {
    const CodeLearner::Learned learned = learner.Answer(question);
    SCOPED_TRACE(question == rewe ? "REWE" : "SHELL");
    ASSERT_NE(learned.code, nullptr);
    EXPECT_EQ(*learned.code, "AU");
    EXPECT_EQ(learned.times, 12);
    EXPECT_EQ(*learned.example, question == rewe ? "REWE 1 BERLIN" : "SHELL 3 BERLIN");
  }
  ASSERT_NE(learner.Answer(next).code, nullptr);
  EXPECT_EQ(*learner.Answer(next).code, "FO");
  EXPECT_EQ(*learner.Answer(next).example, name(0));
}

TEST_F(Learning, ANoteAskedAgainHasItsNumberAgain) {
  // thousands of payees, each asked again in small letters
  auto name = [](int i, char a) {
    std::string word;
    for (; i > 0 || word.empty(); i /= 26) word += static_cast<char>(a + i % 26);
    return word;
  };
  CodeLearner learner(kCategories);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(learner.Ask("PAYEE " + name(i, 'A')), static_cast<uint32_t>(i));
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(learner.Ask("payee " + name(i, 'a')), static_cast<uint32_t>(i));
}
