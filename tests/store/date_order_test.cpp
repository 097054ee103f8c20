/*
 * Checks the order of the ledger, highest key first, from the key itself up to the files. The key
 * is built from date and code; insertion places an entry by it, and resorting runs a given number
 * of exchange passes. OrderAfterPasses must give the same order as a plain simulation of those
 * passes, also when they stop before everything is sorted.
 */
#include "store/date_order.h"

#include <gtest/gtest.h>

#include <random>

#include "store/fileio.h"
#include "support/harness.h"

namespace {

// The exchange passes exactly as the ledger always made them, on keys.
std::vector<uint32_t> BubblePasses(std::vector<uint64_t> keys, int64_t passes) {
  // order starts as 0, 1, 2 and makes every exchange along with the keys, so it ends up listing
  // which original index stands at each place. Keys 1, 2, 3 after one pass are 2, 3, 1, and order
  // is 1, 2, 0. Only a smaller key moves back, so equal keys keep their order.
  std::vector<uint32_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  for (int64_t p = 0; p < passes; ++p)
    for (size_t i = 0; i + 1 < keys.size(); ++i)
      if (keys[i] < keys[i + 1]) {
        std::swap(keys[i], keys[i + 1]);
        std::swap(order[i], order[i + 1]);
      }
  return order;
}

}  // namespace

using OrderingTest = ScreenTest;

// The parts are joined as decimal digits: 96, 03, 15, then 65 for A and 66 for B, give 9603156566.
// A blank counts as 32.
TEST(OrderKey, DigitsOfYearMonthDayAndCodeCharacters) {
  EXPECT_EQ(OrderKey(Entry("03-15-96", "AB", 0, "")), 9603156566.0);
  EXPECT_EQ(OrderKey(Entry("12-31-99", "  ", 0, "")), 9912313232.0);
  // a later date sorts higher whatever the codes; on one date ZZ is above AA
  EXPECT_GT(OrderKey(Entry("03-16-96", "  ", 0, "")), OrderKey(Entry("03-15-96", "ZZ", 0, "")));
  EXPECT_GT(OrderKey(Entry("03-15-96", "ZZ", 0, "")), OrderKey(Entry("03-15-96", "AA", 0, "")));
  // non-digits in a date count as 0: still a finite key
  EXPECT_EQ(OrderKey(Entry("1x-15-96", "AB", 0, "")), 9610156566.0);
  // Zero bytes are no digits and have the character code 0, so every part is 0.
  EXPECT_EQ(OrderKey(Entry(std::string(8, '\0'), std::string(2, '\0'), 0, "")), 0.0);
  // lower-case code characters have three-digit codes
  EXPECT_EQ(OrderKey(Entry("03-15-96", "de", 0, "")), 960315100101.0);
}

TEST_F(OrderingTest, InsertionPlacesBeforeTheFirstKeyNotGreater) {
  LedgerEntry a = Entry("05-01-26", "AB", 1, "a"), b = Entry("04-01-26", "AB", 2, "b"), c = Entry("03-01-26", "AB", 3, "c");
  WriteEntries("e.dat", {a, b, c});
  EXPECT_EQ(InsertEntry("e.dat", Entry("04-01-26", "AB", 9, "equal")), 2);  // before the equal key
  // The insertion before made four entries of three, so behind the last is place 5.
  EXPECT_EQ(InsertEntry("e.dat", Entry("01-01-26", "AB", 8, "oldest")), 5);
  EXPECT_EQ(InsertEntry("e.dat", Entry("12-22-26", "AB", 7, "newest")), 1);
  std::vector<std::string> notes;
  for (auto& e : ReadAllEntries("e.dat")) notes.push_back(Trim(e.note));
  EXPECT_EQ(notes, (std::vector<std::string>{"newest", "a", "equal", "b", "c", "oldest"}));
  // A missing file is created with the entry as its only record.
  EXPECT_EQ(InsertEntry("new.dat", a), 1);
  EXPECT_EQ(ReadFileBytes("new.dat").size(), kEntrySize);
}

TEST_F(OrderingTest, InsertionIntoADamagedFileKeepsWholeRecords) {
  WriteEntries("e.dat", {Entry("05-01-26", "AB", 1, "a"), Entry("04-01-26", "AB", 2, "b")});
  // 87 bytes are one record of 58 and half of another. The half still counts as a record and is
  // brought to full length, which makes three with the new one.
  WriteFileBytes("e.dat", ReadFileBytes("e.dat").substr(0, 87));
  InsertEntry("e.dat", Entry("01-01-26", "AB", 3, "c"));
  EXPECT_EQ(ReadFileBytes("e.dat").size(), 3 * kEntrySize);
}

TEST(OrderAfterPasses, SameAsTheExchangePassesAfterEveryNumberOfPasses) {
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    size_t n = 1 + random() % 30;
    std::vector<uint64_t> keys(n);
    uint64_t spread = 1 + random() % 8;  // few distinct keys: many ties
    for (auto& k : keys) k = random() % spread;
    // From no pass, which must leave the order alone, to two more than the n - 1 that always
    // suffice; surplus passes must change nothing.
    for (int64_t passes = 0; passes <= static_cast<int64_t>(n) + 1; ++passes)
      ASSERT_EQ(OrderAfterPasses(keys, passes), BubblePasses(keys, passes)) << "round " << round << " passes " << passes;
  }
}

TEST_F(OrderingTest, ResortWritesNothingWhenInOrder) {
  WriteEntries("e.dat", {Entry("05-01-26", "AB", 1, "a"), Entry("04-01-26", "AB", 2, "b")});
  // The first step that writes would fail and throw, so returning normally proves that none was
  // tried.
  FailStepAt(1, ENOSPC);
  EXPECT_NO_THROW(ResortEntryFile("e.dat", 2));
}

TEST_F(OrderingTest, ResortAfterSomePassesAndAfterAll) {
  std::vector<LedgerEntry> entries;
  // Oldest first, the reverse of the ledger's order. Each pass carries the lowest key left to its
  // final place, so two passes put 2 and 1 at the end and the rest move up unsorted.
  for (int day = 1; day <= 9; ++day) entries.push_back(Entry("01-0" + std::to_string(day) + "-26", "AB", day, ""));
  WriteEntries("e.dat", entries);
  ResortEntryFile("e.dat", 2);
  std::vector<Money> amounts;
  for (auto& e : ReadAllEntries("e.dat")) amounts.push_back(e.amount);
  EXPECT_EQ(amounts, (std::vector<Money>{3, 4, 5, 6, 7, 8, 9, 2, 1}));
  ResortEntryFile("e.dat", 9);
  amounts.clear();
  for (auto& e : ReadAllEntries("e.dat")) amounts.push_back(e.amount);
  EXPECT_EQ(amounts, (std::vector<Money>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
}
