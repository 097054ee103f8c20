// The category file of a year: 18-byte CategoryRecord records in code order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCategorySize = 18;

struct CategoryRecord {
  std::string code = std::string(2, ' ');
  std::string name = std::string(16, ' ');
};

void EncodeCategory(const CategoryRecord& record, uint8_t* out);
CategoryRecord DecodeCategory(const uint8_t* in);

int64_t CountCategories(const std::string& fileName);
// Record k (1-based); past the end all its bytes are zero.
CategoryRecord ReadCategory(const std::string& fileName, int64_t k);
std::vector<CategoryRecord> ReadCategories(const std::string& fileName, int64_t first, int64_t last);

// Puts the open year's category file in ascending order of code, compared in
// upper case; records with equal codes keep their order.
void SortCategories();

// Sets `name` to the name of the first category whose code is exactly `code`;
// leaves it as it was when there is none.
void CategoryName(const std::string& code, std::string& name);

// The category file of the latest year before `year` that has categories (a
// category file that is not empty) in the current folder; empty when none has.
std::string LatestEarlierCategoryFile(int year);
