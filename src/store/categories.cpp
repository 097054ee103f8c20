/*
 * Moves category records between their stored bytes and CategoryRecord values, sorts a category
 * file, and searches both the records and the folder's files. The readers fetch raw bytes through
 * ReadRecords or RecordReader and decode them, or look at them in place through CategoryView.
 * SortCategories alone writes a file, and it holds a FolderLock from its first read to the
 * replacement.
 */
#include "store/categories.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "platform/ascii.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"

void EncodeCategory(const CategoryRecord& record, uint8_t* out) {
  std::memcpy(out + kCategoryCodeAt, Fit(record.code, kCodeSize).data(), kCodeSize);
  std::memcpy(out + kCategoryNameAt, Fit(record.name, kNameSize).data(), kNameSize);
}

CategoryRecord DecodeCategory(const uint8_t* in) {
  const CategoryView view(in);
  CategoryRecord r;
  r.code = view.code();
  r.name = view.name();
  return r;
}

int64_t CountCategories(const std::string& fileName) { return RecordCount(FileSize(fileName), kCategorySize); }

CategoryRecord ReadCategory(const std::string& fileName, int64_t k) {
  std::vector<uint8_t> bytes = ReadRecords(fileName, kCategorySize, k, k);
  // DecodeCategory reads a whole record from the pointer it gets, so an empty result is exchanged
  // for a zeroed buffer before data() is used.
  if (bytes.empty()) bytes.assign(kCategorySize, 0);
  return DecodeCategory(bytes.data());
}

std::vector<CategoryRecord> ReadCategories(const std::string& fileName, int64_t first, int64_t last) {
  std::vector<CategoryRecord> records;
  std::vector<uint8_t> bytes = ReadRecords(fileName, kCategorySize, first, last);
  for (size_t off = 0; off < bytes.size(); off += kCategorySize) records.push_back(DecodeCategory(bytes.data() + off));
  return records;
}

std::vector<CategoryRecord> AllCategories(const std::string& fileName) {
  return ReadCategories(fileName, 1, CountCategories(fileName));
}

void SortCategories(const std::string& fileName) {
  // n exchange passes on neighbours, exchanging only when strictly greater,
  // amount to a stable sort: done in memory, written only when it changes the order.
  const FolderLock lock(fileName);
  std::vector<uint8_t> records;
  int64_t n;
  {
    // The inner scope ends the reader before ReplaceFile puts a new file in the place of the one
    // being read.
    RecordReader reader(fileName, kCategorySize);
    n = reader.count();
    if (n < 2) return;
    records.reserve(static_cast<size_t>(n) * kCategorySize);
    while (const uint8_t* r = reader.Next()) records.insert(records.end(), r, r + kCategorySize);
  }
  std::vector<int64_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  auto key = [&](int64_t i) { return CategoryOrderKey(CategoryView(records.data() + i * kCategorySize).code()); };
  // Sorts record numbers, not bytes: codes "b ", "A ", "B " give the order 1, 0, 2, the two B keys
  // staying as they stood.
  std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) { return key(a) < key(b); });
  bool moved = false;
  for (int64_t i = 0; i < n; ++i) moved |= order[static_cast<size_t>(i)] != i;
  if (!moved) return;
  ReplaceFile(fileName, ScratchNameFor(fileName), [&](FileWriter& w) {
    for (int64_t i : order) w.Write(records.data() + i * kCategorySize, kCategorySize);
  });
}

void CategoryName(const std::string& fileName, const std::string& code, std::string& name) {
  RecordReader reader(fileName, kCategorySize);
  // Padding lets "A" find the stored "A ". The comparison is case-sensitive, unlike the sort key.
  const std::string wanted = Fit(code, kCodeSize);
  while (const uint8_t* r = reader.Next()) {
    const CategoryView category(r);
    if (category.code() == wanted) {
      name = category.name();
      return;
    }
  }
}

std::string LatestEarlierCategoryFile(int year) {
  std::string latest;
  // Starting at 0 means that a file of year 0000 is not chosen.
  int latestYear = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    const std::string name = entry.path().filename().string();
    // a year's category file as CategoryFileNameOf finds it: four digits and CATS.DAT in any case
    if (name.size() != 12 || !EqualIgnoringCase(std::string_view(name).substr(4), "CATS.DAT") ||
        !std::all_of(name.begin(), name.begin() + 4, [](unsigned char c) { return std::isdigit(c); }))
      continue;
    const int itsYear = std::stoi(name.substr(0, 4));
    // The year tests come first, so only a file that would beat the best so far is examined on
    // disk. With `year` 2024 and files met as 2021, 2023, 2022, the result moves from 2021 to 2023
    // and stays there.
    if (itsYear < year && itsYear > latestYear && entry.is_regular_file(error) && entry.file_size(error) > 0) {
      latest = name;
      latestYear = itsYear;
    }
  }
  return latest;
}
