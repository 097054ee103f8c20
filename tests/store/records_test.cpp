// The entry file, the category file and the year's file names, byte by byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "globals/globals.h"
#include "platform/errors.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/record.h"
#include "support/harness.h"

using RecordsTest = ScreenTest;

// The date takes bytes 0 to 7, the code 8 and 9, the amount 10 to 17 and the note 18 to 57, with
// no gaps.
TEST_F(RecordsTest, EntryLayoutIsFiftyEightBytesLittleEndian) {
  uint8_t bytes[kEntrySize];
  EncodeEntry(Entry("03-05-99", "AB", -625000, "abc"), bytes);
  std::string s(reinterpret_cast<char*>(bytes), kEntrySize);
  EXPECT_EQ(s.substr(0, 10), "03-05-99AB");
  // -62.5 as 1/10000: -625000 = 0xFFFFFFFFFFF67698
  EXPECT_EQ(s.substr(10, 8), std::string("\x98\x76\xf6\xff\xff\xff\xff\xff", 8));
  EXPECT_EQ(s.substr(18), "abc" + std::string(37, ' '));
  LedgerEntry back = DecodeEntry(bytes);
  EXPECT_EQ(back.amount, -625000);
  EXPECT_EQ(back.note, Fit("abc", 40));
  // a longer note is cut to 40
  EncodeEntry(Entry("03-05-99", "AB", 0, std::string(50, 'x')), bytes);
  EXPECT_EQ(DecodeEntry(bytes).note, std::string(40, 'x'));
}

TEST_F(RecordsTest, CategoryLayoutIsEighteenBytes) {
  uint8_t bytes[kCategorySize];
  EncodeCategory(CategoryRecord{"UT", "Utilities"}, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), kCategorySize), "UTUtilities       ");
}

TEST_F(RecordsTest, TheViewsReadEachFieldWhereTheLayoutPutsIt) {
  // bytes written out by hand, not by the encoder: -62.5 is 0xFFFFFFFFFFF67698
  const std::string entry = "03-05-99" "Ab" + std::string("\x98\x76\xf6\xff\xff\xff\xff\xff", 8) + "abc" +
                            std::string(36, ' ') + "z";
  // The views get a pointer and no length, so the hand-written bytes must be checked to fill a
  // record before they are read.
  ASSERT_EQ(entry.size(), kEntrySize);
  const EntryView e(reinterpret_cast<const uint8_t*>(entry.data()));
  EXPECT_EQ(e.date(), "03-05-99");
  EXPECT_EQ(e.code(), "Ab");
  // The first character is the high byte: 'A' is 0x41 and 'b' is 0x62. This key keeps the letter
  // case, unlike CategoryOrderKey below.
  EXPECT_EQ(e.codeKey(), 0x4162);
  EXPECT_EQ(e.amount(), -625000);
  EXPECT_EQ(e.note(), "abc" + std::string(36, ' ') + "z");
  const std::string category = "\xe9" "xUtilities      !";
  ASSERT_EQ(category.size(), kCategorySize);
  const CategoryView c(reinterpret_cast<const uint8_t*>(category.data()));
  EXPECT_EQ(c.code(), "\xe9x");
  EXPECT_EQ(c.codeKey(), 0xe978);  // the bytes unsigned
  EXPECT_EQ(c.codeKey(), CodeKeyOf(c.code()));
  EXPECT_EQ(c.name(), "Utilities      !");
  EXPECT_EQ(CategoryOrderKey("ab"), CategoryOrderKey("AB"));
  EXPECT_LT(CategoryOrderKey("AZ"), CategoryOrderKey("b1"));
  // Taken as a signed char, 0xE9 would be negative and sort before "ZZ".
  EXPECT_LT(CategoryOrderKey("ZZ"), CategoryOrderKey("\xe9x"));
}

TEST_F(RecordsTest, MappedRecordsPadADamagedLastRecord) {
  WriteEntries("a.dat", {Entry("01-02-26", "AB", 10000, "one"), Entry("01-01-26", "CD", 20000, "two")});
  const std::string bytes = ReadFileBytes("a.dat");
  // 87 bytes are one and a half records and count as 2; 86 are less than that and count as 1; 29
  // are half a record and count as 0.
  struct {
    size_t size;
    int64_t count;
  } cases[] = {{116, 2}, {87, 2}, {86, 1}, {29, 0}, {0, 0}};
  for (auto c : cases) {
    WriteFileBytes("cut.dat", bytes.substr(0, c.size));
    const MappedRecords records("cut.dat", kEntrySize);
    ASSERT_EQ(records.count(), c.count) << c.size;
    std::string all;
    for (int64_t k = 0; k < records.count(); ++k)
      all.append(reinterpret_cast<const char*>(records.record(k)), kEntrySize);
    // The expected bytes: at size 87 the 29 bytes left of the second record are kept and 29 zeros
    // follow; at 86 only the first record counts, so its 58 bytes are kept and the other 28 are
    // dropped.
    std::string padded = bytes.substr(0, std::min(c.size, c.count * kEntrySize));
    padded.resize(c.count * kEntrySize, '\0');
    EXPECT_EQ(all, padded) << c.size;
    for (int64_t from = 0; from <= c.count; ++from) {  // every range, written as the records read
      ReplaceFile("copy.dat", "copy.$$$", [&](FileWriter& w) { records.WriteRange(w, from, c.count); });
      EXPECT_EQ(ReadFileBytes("copy.dat"), padded.substr(from * kEntrySize)) << c.size << " from " << from;
    }
    // read by stretches, as the report's parts read it
    const RecordFile file("cut.dat", kEntrySize);
    ASSERT_EQ(file.count(), c.count) << c.size;
    for (int64_t from = 0; from <= c.count; ++from) {
      // Filled with 'x' so that a byte Read does not set, the zero padding included, shows up as a
      // difference.
      std::string read(static_cast<size_t>(c.count - from) * kEntrySize, 'x');
      file.Read(from, c.count, reinterpret_cast<uint8_t*>(read.data()));
      EXPECT_EQ(read, padded.substr(from * kEntrySize)) << c.size << " from " << from;
    }
  }
}

// Pieces go out whole and in order however little each write takes: a
// pipe takes at most what it has room for, and more pieces than one call
// can name are written in several.
TEST_F(RecordsTest, PiecesAreWrittenWholeThroughShortWrites) {
  std::vector<std::string> texts;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // The lengths run through 0 to 199 in mixed order, fifteen times over, which gives 298,500
    // bytes in all with empty pieces among them.
    texts.push_back(std::string(static_cast<size_t>(i * 37 % 200), static_cast<char>('a' + i % 26)));
    expected += texts.back();
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETPIPE_SZ, 4096);
  std::string got;
  // The reader has to run beside the writer: the pipe holds far less than is written, so WriteAll
  // would wait for ever with nobody emptying it.
  std::thread reader([&] {
    char buffer[1000];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  });
  WriteAll(ends[1], pieces, "pipe");
  // read() returns 0 only once the writing end is closed, so this must come before the join, or
  // the thread would never finish. got is compared after the join, when no other thread touches
  // it.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(got, expected);
}

TEST_F(RecordsTest, YearFileNames) {
  MakeYearFileNames("1999");
  EXPECT_EQ(pw.openYear, "1999");
  EXPECT_EQ(pw.entryFileName, "1999PWL.DAT");
  EXPECT_EQ(pw.categoryFileName, "1999CATS.DAT");
}

TEST_F(RecordsTest, DosNamesAreFoundInAnyLetterCase) {
  std::filesystem::create_directories("sub");
  std::filesystem::create_directories("Folder.MCR");
  for (const char* file : {"2026pwl.dat", "PERSONAL.dat", "personal.dat", "Bills.mcr", "bills.MCR", "sub/Rent.Mcr"})
    WriteFileBytes(file, "");
  struct {
    const char* looked;
    const char* found;
  } cases[] = {
      {"2026PWL.DAT", "2026pwl.dat"},
      {"PERSONAL.DAT", "PERSONAL.dat"},  // the first in name order
      {"bills.MCR", "bills.MCR"},        // its own name first
      {"BILLS.MCR", "Bills.mcr"},
      {"sub/rent.mcr", "sub/Rent.Mcr"},  // in its own folder
      {"folder.mcr", "folder.mcr"},      // a folder is no file
      {"2026CATS.DAT", "2026CATS.DAT"},  // none: the name, for a new file
      {"2026pwl.dat.bak", "2026pwl.dat.bak"},
  };
  // "BILLS.MCR" has two matches and gets Bills.mcr, as 'B' sorts before 'b'; a name without a
  // match comes back as it was asked for.
  for (auto c : cases) EXPECT_EQ(DosName(c.looked), c.found) << c.looked;
  // The year's names follow the same search: the entry file already there in lower case is used
  // under its own name, and the category file, not there yet, gets the upper-case one.
  MakeYearFileNames("2026");
  EXPECT_EQ(pw.entryFileName, "2026pwl.dat");
  EXPECT_EQ(pw.categoryFileName, "2026CATS.DAT");
}

TEST_F(RecordsTest, RecordCountRoundsHalfToEven) {
  // The size is divided by 58 and a half goes to the even side: 87 is 1.5 records and gives 2, 145
  // is 2.5 and also gives 2, 203 is 3.5 and gives 4.
  struct {
    uint64_t size;
    int64_t count;
  } cases[] = {{0, 0}, {29, 0}, {30, 1}, {58, 1}, {87, 2}, {116, 2}, {145, 2}, {146, 3}, {203, 4}};
  for (auto c : cases) EXPECT_EQ(RecordCount(c.size, kEntrySize), c.count) << c.size;
}

TEST_F(RecordsTest, OpeningAMissingFileCreatesItEmpty) {
  EXPECT_EQ(CountEntries("2026PWL.DAT"), 0);
  EXPECT_TRUE(FileExists("2026PWL.DAT"));
  Money total = 0;
  SumAmounts("2026PWL.DAT", total);
  EXPECT_EQ(total, 0);
}

TEST_F(RecordsTest, ARecordPastTheEndReadsAsZeroBytes) {
  WriteEntries("a.dat", {Entry("01-02-26", "AB", 10000, "one"), Entry("01-01-26", "CD", 20000, "two")});
  std::string bytes = ReadFileBytes("a.dat");
  WriteFileBytes("a.dat", bytes.substr(0, 87));  // a damaged file: one and a half records
  EXPECT_EQ(CountEntries("a.dat"), 2);
  LedgerEntry second = ReadEntry("a.dat", 2);
  EXPECT_EQ(second.date, "01-01-26");
  EXPECT_EQ(second.code, "CD");
  EXPECT_EQ(second.amount, 20000);
  // Of those 29 bytes 18 belong to the fields before the note, so 11 of the note remain: "two" and
  // 8 blanks.
  EXPECT_EQ(second.note, "two" + std::string(8, ' ') + std::string(29, '\0'));  // 29 bytes of it were left
  // Record numbers start at 1, so number 9 lies wholly past the end; it reads as zeros and raises
  // no error.
  EXPECT_EQ(ReadEntry("a.dat", 9).date, std::string(8, '\0'));
}

TEST_F(RecordsTest, SumAmountsAddsToTheCallersTotal) {
  WriteEntries("a.dat", {Entry("01-02-26", "AB", 12345, ""), Entry("01-01-26", "CD", -345, "")});
  Money total = 1;
  SumAmounts("a.dat", total);
  // 1 + 12345 - 345: the sum is added to what total held before the call.
  EXPECT_EQ(total, 12001);
  WriteEntries("b.dat", {Entry("01-02-26", "AB", INT64_MAX, ""), Entry("01-01-26", "CD", 1, "")});
  total = 0;
  try {
    SumAmounts("b.dat", total);
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Overflow: b.dat");
  }
}

TEST_F(RecordsTest, SortCategoriesIgnoresCaseAndKeepsEqualCodesInOrder) {
  MakeYearFileNames("2026");
  WriteCategories("2026CATS.DAT", {{"FO", "Food"}, {"au", "Auto"}, {"AB", "first AB"}, {"  ", "blank"},
                                   {"AB", "second AB"}, {"9Z", "digits"}});
  SortCategories();
  std::vector<CategoryRecord> sorted = ReadCategories("2026CATS.DAT", 1, 6);
  std::vector<std::string> codes, names;
  for (auto& c : sorted) {
    codes.push_back(c.code);
    names.push_back(Trim(c.name));
  }
  // Blanks come before digits and digits before letters; "au" falls between "AB" and "FO" only
  // because case is ignored, since 'a' is above 'F' as a byte.
  EXPECT_EQ(codes, (std::vector<std::string>{"  ", "9Z", "AB", "AB", "au", "FO"}));
  EXPECT_EQ(names[2], "first AB");
  EXPECT_EQ(names[3], "second AB");
  // an ordered file is not written again
  std::string before = ReadFileBytes("2026CATS.DAT");
  // The first writing step is set to fail, so the sort can pass only if it writes nothing.
  FailStepAt(1, ENOSPC);
  EXPECT_NO_THROW(SortCategories());
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), before);
}

TEST_F(RecordsTest, SortingAnEmptyOrMissingCategoryFile) {
  MakeYearFileNames("2026");
  SortCategories();
  EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), "");
}

TEST_F(RecordsTest, CategoryNameIsAnExactFirstMatch) {
  MakeYearFileNames("2026");
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"CD", "Charlie two"}});
  std::string name = "unchanged";
  // name is set only on a match: "ab" does not match "AB", and after "ZZ" it still holds the name
  // found before.
  CategoryName("ab", name);
  EXPECT_EQ(name, "unchanged");
  CategoryName("CD", name);
  EXPECT_EQ(name, Fit("Charlie", 16));
  CategoryName("ZZ", name);
  EXPECT_EQ(name, Fit("Charlie", 16));
}
