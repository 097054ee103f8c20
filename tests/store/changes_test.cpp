// The changes of the entry and category screens: what each leaves in the
// files, and that a failure at any of their steps leaves each file as before
// or as after.
#include <gtest/gtest.h>

#include "globals/globals.h"
#include "store/changes.h"
#include "store/fileio.h"
#include "store/intent.h"
#include "support/faults.h"
#include "support/harness.h"

namespace {

// Newest first, with AB and CD twice each and one lower-case ab to show whether codes are compared
// exactly. The CD amounts add up to 200 + 500 = 700.
std::vector<LedgerEntry> Mixed() {
  return {Entry("12-05-26", "AB", -100, "one"), Entry("12-04-26", "CD", 200, "two"), Entry("12-03-26", "AB", -300, "three"),
          Entry("12-02-26", "ab", 400, "four"), Entry("12-01-26", "CD", 500, "five")};
}

// One string per entry, such as "one/AB", in file order, so that one comparison checks the order,
// the notes and the codes together. The note is trimmed because it is read back padded.
std::vector<std::string> Notes(const std::string& fileName) {
  std::vector<std::string> notes;
  for (const LedgerEntry& e : ReadAllEntries(fileName)) notes.push_back(Trim(e.note) + "/" + e.code);
  return notes;
}

// The code and the trimmed name run together, as in "ABAlpha"; a blank category shows as its two
// blanks.
std::vector<std::string> Codes(const std::string& fileName) {
  std::vector<std::string> codes;
  for (const CategoryRecord& r : AllCategories(fileName)) codes.push_back(r.code + Trim(r.name));
  return codes;
}

// Enough entries for several blocks of writing.
std::vector<LedgerEntry> Many() {
  // Every third entry, from number 0 on, is CD: 1000 of CD and 2000 of AB, so a removal or
  // recoding by code touches records all through the file.
  std::vector<LedgerEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back(Entry("12-01-26", i % 3 ? "AB" : "CD", i, std::to_string(i)));
  return entries;
}

}  // namespace

class ChangesTest : public ScreenTest {};

// Entry numbers count from 1 and close up after a removal: once entry 1 is gone, the old entry 5
// is number 4, which is why the second removal takes "five".
TEST_F(ChangesTest, OneEntryRewrittenOrRemoved) {
  WriteEntries("e.dat", Mixed());
  RewriteEntry("e.dat", 2, Entry("01-01-26", "ZZ", 7, "new"));
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"one/AB", "new/ZZ", "three/AB", "four/ab", "five/CD"}));
  EXPECT_EQ(ReadEntry("e.dat", 2).amount, 7);
  RemoveEntry("e.dat", 1);
  RemoveEntry("e.dat", 4);
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"new/ZZ", "three/AB", "four/ab"}));
  // numbers outside the file change nothing
  std::string before = ReadFileBytes("e.dat");
  // Three entries are left, so 4 is just past the end and 0 just before the start.
  RemoveEntry("e.dat", 4);
  RewriteEntry("e.dat", 0, Entry("01-01-26", "ZZ", 7, "new"));
  EXPECT_EQ(ReadFileBytes("e.dat"), before);
  WriteEntries("one.dat", {Entry("12-01-26", "AB", 1, "only")});
  // Removing the only entry leaves an empty file, not a missing one.
  RemoveEntry("one.dat", 1);
  EXPECT_EQ(FileSize("one.dat"), 0u);
}

TEST_F(ChangesTest, EntriesOfACodeCountedCopiedFoundRemovedAndRecoded) {
  WriteEntries("e.dat", Mixed());
  EXPECT_EQ(CountEntriesWithCode("e.dat", "AB"), 2);  // exact: ab is another code
  EXPECT_EQ(CountEntriesWithCode("e.dat", "XY"), 0);

  // The total is handed back through the optional: 200 + 500 for CD, and 0, not an empty optional,
  // when no entry has the code. In that case no list file is made either.
  std::optional<Money> total;
  EXPECT_EQ(CopyEntriesWithCode("e.dat", "CD", "list.$$$", total), 2);
  EXPECT_EQ(total, 700);
  EXPECT_EQ(Notes("list.$$$"), (std::vector<std::string>{"two/CD", "five/CD"}));
  EXPECT_EQ(CopyEntriesWithCode("e.dat", "XY", "none.$$$", total), 0);
  EXPECT_EQ(total, 0);
  EXPECT_FALSE(FileExists("none.$$$"));

  // the amount is not compared; the first of equals is found
  WriteEntries("d.dat", {Entry("12-05-26", "AB", 1, "x"), Entry("12-05-26", "AB", 2, "same"), Entry("12-05-26", "AB", 3, "same")});
  // Entry 3 has the amount asked for, but entry 2 already agrees in date, code and note, so 2 is
  // the answer. A different code alone gives 0, the answer for not found.
  EXPECT_EQ(FindEntryLike("d.dat", Entry("12-05-26", "AB", 3, "same")), 2);
  EXPECT_EQ(FindEntryLike("d.dat", Entry("12-05-26", "AC", 3, "same")), 0);

  // Recoding to a code already in use merges the two groups: the entries that were AB can't be
  // told from the CD ones afterwards, so the removal of CD below takes four entries and leaves
  // only ab.
  RecodeEntryFile("e.dat", "AB", "CD");
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"one/CD", "two/CD", "three/CD", "four/ab", "five/CD"}));
  EXPECT_EQ(ReadEntry("e.dat", 1).amount, -100);
  RemoveEntriesWithCode("e.dat", "CD");
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"four/ab"}));
}

// The order of codes ignores case, and a new category goes behind those with an equal code: fo
// lands after FO and before SA, though in plain byte order 'f' would come after 'S'. The blank
// code sorts first and moves AB to place 2, the number the recoding then uses.
TEST_F(ChangesTest, CategoriesAddedAndRecodedInCodeOrderRemovedInPlace) {
  WriteCategories("c.dat", {{"AB", "Alpha"}, {"FO", "Food"}, {"SA", "Salary"}});
  AppendCategory("c.dat", {"fo", "Second food"});
  AppendCategory("c.dat", {"  ", ""});
  EXPECT_EQ(Codes("c.dat"), (std::vector<std::string>{"  ", "ABAlpha", "FOFood", "foSecond food", "SASalary"}));
  WriteEntries("e.dat", Mixed());
  EXPECT_TRUE(RecodeCategory("c.dat", 2, ReadCategory("c.dat", 2), {"ZZ", "Last"}, "e.dat"));
  EXPECT_EQ(Codes("c.dat"), (std::vector<std::string>{"  ", "FOFood", "foSecond food", "SASalary", "ZZLast"}));
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"one/ZZ", "two/CD", "three/ZZ", "four/ab", "five/CD"}));
  // The intent record exists only while the two files are being changed; after a success it must
  // be gone, or the next start would take the change for an unfinished one.
  EXPECT_FALSE(FileExists(kIntentFileName));
  // The recoded category moved from place 2 to the end as ZZ, so FO now stands at 2.
  CategoryRecord removed = RemoveCategoryRecord("c.dat", 2);
  EXPECT_EQ(removed.code + Trim(removed.name), "FOFood");
  EXPECT_EQ(Codes("c.dat"), (std::vector<std::string>{"  ", "foSecond food", "SASalary", "ZZLast"}));
}

// Each change is given a place and the record as it was read. The place is only where the record
// was last seen; the record's contents decide, and a record found nowhere means that nothing is
// written.
TEST_F(ChangesTest, AChangePreparedFromAnEarlierReadFindsItsRecordAgainOrChangesNothing) {
  const LedgerEntry two = Entry("12-04-26", "CD", 200, "two"), changed = Entry("12-04-26", "CD", 9, "changed");
  struct {
    const char* what;
    std::vector<LedgerEntry> now;  // the file when the change is made
    int64_t at;                    // where entry 2 as read stands then
  } cases[] = {
      {"in place", Mixed(), 2},
      {"moved by a removal", {Mixed()[1], Mixed()[2]}, 1},
      {"moved by an insertion", {Entry("12-06-26", "AB", 1, "new"), Mixed()[0], Mixed()[1]}, 3},
      {"changed", {Mixed()[0], Entry("12-04-26", "CD", 201, "two")}, 0},
      {"gone", {Mixed()[0]}, 0},
  };
  // The file is written twice per case, since the rewrite would otherwise leave the removal
  // nothing to find.
  for (auto& c : cases) {
    WriteEntries("e.dat", c.now);
    const std::string before = ReadFileBytes("e.dat");
    // Place 2 is passed in every case, right or not, and the place really used comes back, 0 for
    // none. Unlike FindEntryLike, this search compares the amount: the entry with 201 instead of
    // 200 counts as another one.
    EXPECT_EQ(RewriteEntryAsRead("e.dat", 2, two, changed), c.at) << c.what;
    if (c.at == 0) EXPECT_EQ(ReadFileBytes("e.dat"), before) << c.what;
    else EXPECT_EQ(Trim(ReadEntry("e.dat", c.at).note), "changed") << c.what;
    WriteEntries("e.dat", c.now);
    EXPECT_EQ(RemoveEntryAsRead("e.dat", 2, two), c.at != 0) << c.what;
    // The comparison counts as 1 or 0, so one entry less is expected only where the record was
    // found.
    EXPECT_EQ(CountEntries("e.dat"), static_cast<int64_t>(c.now.size()) - (c.at != 0)) << c.what;
  }
  // categories alike: found again after another program added one before it, or gone
  WriteCategories("c.dat", {{"AA", "New"}, {"AB", "Alpha"}, {"CD", "Charlie"}});
  WriteEntries("e.dat", Mixed());
  // Place 1 now holds AA; AB is found at 2, recoded in both files and moved behind CD.
  EXPECT_TRUE(RecodeCategory("c.dat", 1, {"AB", "Alpha"}, {"XY", "Alpha"}, "e.dat"));
  EXPECT_EQ(Codes("c.dat"), (std::vector<std::string>{"AANew", "CDCharlie", "XYAlpha"}));
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"one/XY", "two/CD", "three/XY", "four/ab", "five/CD"}));
  const std::string entries = ReadFileBytes("e.dat"), categories = ReadFileBytes("c.dat");
  // AB is gone by now. Place 3 holds XY with the same name Alpha, but the code differs, so it
  // isn't taken for the record, and the ledger must not be recoded either.
  EXPECT_FALSE(RecodeCategory("c.dat", 3, {"AB", "Alpha"}, {"ZZ", "Alpha"}, "e.dat"));
  EXPECT_FALSE(RemoveCategoryAsRead("c.dat", 1, {"AB", "Alpha"}));
  EXPECT_EQ(ReadFileBytes("e.dat"), entries);
  EXPECT_EQ(ReadFileBytes("c.dat"), categories);
  // CD stands at place 2, not 1, and is found all the same.
  EXPECT_TRUE(RemoveCategoryAsRead("c.dat", 1, {"CD", "Charlie"}));
  EXPECT_EQ(Codes("c.dat"), (std::vector<std::string>{"AANew", "XYAlpha"}));
}

namespace {

// The records of a file come to a change a block at a time: how many a block holds.
int64_t BlockOf(size_t recordSize) {
  // More records than a block may hold: were the first block the whole file, count would be the
  // file's length and the tests built on it would meet no edge. The check below guards against
  // that.
  const size_t records = 20000;
  WriteFileBytes("probe.dat", std::string(records * recordSize, 'x'));
  RecordReader reader("probe.dat", recordSize);
  int64_t count = 0;
  reader.NextBlock(count);
  EXPECT_LT(count, static_cast<int64_t>(records));
  return count;
}

// Entries 1 to n, each with its number as its amount, and those amounts read back.
std::vector<LedgerEntry> Numbered(int64_t n) {
  // Date and code are the same throughout, so only the amount and the note tell one entry from
  // another.
  std::vector<LedgerEntry> entries;
  for (int64_t i = 1; i <= n; ++i) entries.push_back(Entry("12-01-26", "AB", i, std::to_string(i)));
  return entries;
}

std::vector<Money> Amounts(const std::string& fileName) {
  std::vector<Money> amounts;
  for (const LedgerEntry& e : ReadAllEntries(fileName)) amounts.push_back(e.amount);
  return amounts;
}

}  // namespace

TEST_F(ChangesTest, ARecordEachSideOfAReadBlocksEdgeIsTheOneChanged) {
  // Two full blocks and a third of three records, so that there are two edges and a short last
  // block.
  const int64_t block = BlockOf(kEntrySize), count = 2 * block + 3;
  const std::vector<LedgerEntry> all = Numbered(count);
  const LedgerEntry changed = Entry("01-01-26", "ZZ", -7, "changed");
  // The first and last entry of the file, and the entries around the edges: block and 2 * block
  // end a block, the numbers one higher begin the next.
  for (int64_t n : {int64_t{1}, block - 1, block, block + 1, 2 * block, 2 * block + 1, count}) {
    SCOPED_TRACE(n);
    std::vector<Money> rewritten, removed;
    // The expected amounts are worked out in memory, where entry n has index n - 1, and compared
    // with the whole file, so a neighbour changed by mistake shows too.
    for (const LedgerEntry& e : all) rewritten.push_back(e.amount), removed.push_back(e.amount);
    rewritten[static_cast<size_t>(n - 1)] = -7;
    removed.erase(removed.begin() + (n - 1));

    WriteEntries("e.dat", all);
    RewriteEntry("e.dat", n, changed);
    EXPECT_EQ(Amounts("e.dat"), rewritten);
    // Each operation starts from the full file again, because the one before has changed it.
    WriteEntries("e.dat", all);
    RemoveEntry("e.dat", n);
    EXPECT_EQ(Amounts("e.dat"), removed);
    // found again by its bytes, in whichever block it stands now
    WriteEntries("e.dat", all);
    EXPECT_EQ(FindEntryLike("e.dat", all[static_cast<size_t>(n - 1)]), n);
    // The place given is wrong on purpose: 1, or 2 when the entry sought is itself the first. The
    // entry has to be searched for, across blocks where needed.
    EXPECT_EQ(RewriteEntryAsRead("e.dat", n == 1 ? 2 : 1, all[static_cast<size_t>(n - 1)], changed), n);
    EXPECT_EQ(Amounts("e.dat"), rewritten);
  }
  // a category file alike, with its own block
  std::vector<CategoryRecord> categories;
  // 5408 categories. The two letters count through AA, AB and so on to ZZ and start again after
  // 676, so codes repeat eight times; the number in the name is what identifies a record.
  for (int i = 0; i < 2 * 26 * 26 * 4; ++i)
    categories.push_back({std::string{static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)},
                          std::to_string(i + 1)});
  const int64_t categoryBlock = BlockOf(kCategorySize);
  // Without a record beyond the block's edge, the second round would have nothing to remove.
  ASSERT_LT(categoryBlock + 1, static_cast<int64_t>(categories.size()));
  for (int64_t k : {categoryBlock, categoryBlock + 1}) {
    WriteCategories("c.dat", categories);
    EXPECT_EQ(Trim(RemoveCategoryRecord("c.dat", k).name), std::to_string(k));
    std::vector<CategoryRecord> left = AllCategories("c.dat");
    ASSERT_EQ(left.size(), categories.size() - 1);
    // After the removal of k, the place before it keeps number k - 1 and place k holds number k +
    // 1: nothing else is lost or doubled at the edge.
    EXPECT_EQ(Trim(left[static_cast<size_t>(k - 2)].name), std::to_string(k - 1)) << k;
    EXPECT_EQ(Trim(left[static_cast<size_t>(k - 1)].name), std::to_string(k + 1)) << k;
  }
}

TEST_F(ChangesTest, AFileCopiedByteForByte) {
  // 19 bytes, one more than a category record of 2 + 16. A copy made by whole records would drop
  // the last byte.
  std::string bytes = "AB" + std::string(16, 'x') + "C";  // a record and a stray byte
  WriteFileBytes("from.dat", bytes);
  WriteFileBytes("to.dat", "old");
  CopyFileBytes("from.dat", "to.dat");
  EXPECT_EQ(ReadFileBytes("to.dat"), bytes);
  WriteFileBytes("empty.dat", "");
  // An empty source must empty the target too, not leave the earlier 19 bytes there.
  CopyFileBytes("empty.dat", "to.dat");
  EXPECT_EQ(ReadFileBytes("to.dat"), "");
}

TEST_F(ChangesTest, RemovalsGoThroughTheirScratchFiles) {
  // a file of the scratch name left from earlier is replaced and taken over
  WriteEntries("e.dat", Mixed());
  // Each kind of removal has a scratch name of its own, so each gets its own stale file. Any stale
  // bytes taken over would show in the notes and codes compared at the end.
  WriteFileBytes("temp.$$$", "stale");
  RemoveEntry("e.dat", 1);
  WriteFileBytes("tempfile.$$$", "stale");
  RemoveEntriesWithCode("e.dat", "CD");
  WriteCategories("c.dat", {{"AB", "Alpha"}, {"FO", "Food"}});
  WriteFileBytes("tempkeys.$$$", "stale");
  RemoveCategoryRecord("c.dat", 1);
  for (const char* scratch : {"temp.$$$", "tempfile.$$$", "tempkeys.$$$"}) EXPECT_FALSE(FileExists(scratch)) << scratch;
  EXPECT_EQ(Notes("e.dat"), (std::vector<std::string>{"three/AB", "four/ab"}));
  EXPECT_EQ(Codes("c.dat"), std::vector<std::string>{"FOFood"});
}

TEST_F(ChangesTest, EachChangeIsAsBeforeOrAsAfterAFailedStep) {
  auto entries = [] { WriteEntries("2026PWL.DAT", Many()); };
  // 5000 records of 18 bytes, 90,000 in all, so a category change too has more than one small
  // write at which it can fail.
  auto categories = [] {
    std::vector<CategoryRecord> records;
    for (int i = 0; i < 5000; ++i) records.push_back({std::string(1, static_cast<char>('A' + i % 26)) + "X", "n"});
    WriteCategories("2026CATS.DAT", records);
  };
  // The two-file changes need a category that has entries: AB has 2000 of the 3000, while EF has
  // none and must come through unchanged.
  auto year = [&] {  // a category of the entries' codes: AB, the second
    entries();
    WriteCategories("2026CATS.DAT", {{"CD", "Charlie"}, {"AB", "Alpha"}, {"EF", "Echo"}});
  };
  // std::function holds lambdas of different types, with and without captures, in one table. Setup
  // and operation stay apart so that only the operation's steps are the ones under test.
  struct {
    const char* what;
    std::function<void()> setup, operation;
  } changes[] = {
      {"rewrite", entries, [] { RewriteEntry("2026PWL.DAT", 2000, Entry("01-01-26", "ZZ", 1, "new")); }},
      {"delete", entries, [] { RemoveEntry("2026PWL.DAT", 10); }},
      {"remove entries", entries, [] { RemoveEntriesWithCode("2026PWL.DAT", "CD"); }},
      {"recode", entries, [] { RecodeEntryFile("2026PWL.DAT", "AB", "EF"); }},
      {"add category", categories, [] { AppendCategory("2026CATS.DAT", {"MM", "new"}); }},
      {"edit category and recode its entries", year,
       [] { RecodeCategory("2026CATS.DAT", 2, {"AB", "Alpha"}, {"ZZ", "new"}, "2026PWL.DAT"); }},
      {"remove a removed category's entries", year,
       [] { RemoveEntriesOfRemovedCategory("2026CATS.DAT", "2026PWL.DAT", "AB"); }},
      {"make a new year's files", categories, [] { MakeYearFiles("2026CATS.DAT", "2027CATS.DAT", "2027PWL.DAT"); }},
      {"remove category", categories, [] { RemoveCategoryRecord("2026CATS.DAT", 3); }},
      {"copy a year's categories", [&] { categories(); WriteFileBytes("2027CATS.DAT", ""); },
       [] { CopyFileBytes("2026CATS.DAT", "2027CATS.DAT"); }},
  };
  for (auto& change : changes) {
    SCOPED_TRACE(change.what);
    FailEachStep(change.setup, change.operation);
  }
}
