/*
 * Checks bulk insertion against single insertion: two copies of one random ledger get the same new
 * entries, one by one in the first and all at once in the second, and must end up equal byte for
 * byte. The places planned beforehand must match those the insertion returns. A second test lets
 * the first step of the rewrite fail and expects the old bytes and no scratch file.
 */
#include "store/bulk_insert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/errors.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "support/harness.h"

namespace {

using BulkInsertTest = ScreenTest;

// A few dates and codes, so that equal keys are common.
LedgerEntry RandomEntry(std::mt19937& random, int serial) {
  // 03-15-26 stands here twice, so equal keys come up often; the serial in the note still tells
  // such entries apart.
  static const char* kDates[] = {"01-05-26", "03-15-26", "03-15-26", "07-01-26", "12-31-26"};
  static const char* kCodes[] = {"AA", "AB", "ZZ"};
  std::string note = "n";
  note += std::to_string(serial);
  return Entry(kDates[random() % 5], kCodes[random() % 3], static_cast<Money>(serial) * 100, note);
}

}  // namespace

TEST_F(BulkInsertTest, EveryEntryStandsWhereInsertEntryOneByOnePutsIt) {
  // ordered files, files out of order (an edited date), and a damaged last record
  for (int seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<LedgerEntry> old, fresh;
    const int n = static_cast<int>(random() % 30), k = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) old.push_back(RandomEntry(random, i));
    if (seed % 3 != 0)
      std::stable_sort(old.begin(), old.end(), [](auto& a, auto& b) { return OrderKey(a) > OrderKey(b); });
    for (int j = 0; j < k; ++j) fresh.push_back(RandomEntry(random, 1000 + j));
    WriteEntries("one.DAT", old);
    // Cutting 20 bytes leaves the last record incomplete but every earlier one whole.
    if (seed % 5 == 0 && n > 0) {
      std::string bytes = ReadFileBytes("one.DAT");
      WriteFileBytes("one.DAT", bytes.substr(0, bytes.size() - 20));
    }
    // Copied after the damage, so that both ways of inserting start from the same bytes.
    std::filesystem::copy_file("one.DAT", "all.DAT", std::filesystem::copy_options::overwrite_existing);
    for (const LedgerEntry& e : fresh) InsertEntry("one.DAT", e);
    // Planned before the insertion, because the answer depends on the file as it stands.
    std::vector<int64_t> planned = InsertionPlaces("all.DAT", fresh);
    std::vector<int64_t> places = InsertEntries("all.DAT", fresh);
    ASSERT_EQ(ReadFileBytes("all.DAT"), ReadFileBytes("one.DAT")) << "seed " << seed;
    EXPECT_EQ(planned, places);
    std::vector<LedgerEntry> result = ReadAllEntries("all.DAT");
    // Places count from 1 in the finished file, hence the - 1.
    for (size_t j = 0; j < fresh.size(); ++j) EXPECT_EQ(result[static_cast<size_t>(places[j] - 1)].note, fresh[j].note);
  }
}

TEST_F(BulkInsertTest, AFailedRewriteLeavesTheFileAsItWas) {
  WriteEntries("2026PWL.DAT", {Entry("03-01-26", "AB", 100, "old")});
  const std::string before = ReadFileBytes("2026PWL.DAT");
  FailStepAt(1, ENOSPC);
  EXPECT_THROW(InsertEntries("2026PWL.DAT", {Entry("05-01-26", "AB", 200, "new")}), FileError);
  FailStepAt(0, 0);
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), before);
  EXPECT_FALSE(std::filesystem::exists("2026PWL.$$$"));
}
