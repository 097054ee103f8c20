// The category file of a year: 18-byte CategoryRecord records in code order.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "store/record.h"

struct CategoryRecord {
  std::string code = std::string(kCodeSize, ' ');
  std::string name = std::string(kNameSize, ' ');
};

// The category as its record's 18 bytes, code and name cut or blank-padded.
void EncodeCategory(const CategoryRecord& record, uint8_t* out);
// The category a record's 18 bytes hold.
CategoryRecord DecodeCategory(const uint8_t* in);

// The key of the category file's order: the code (two characters) in upper case.
constexpr uint16_t CategoryOrderKey(std::string_view code) {
  const char upper[2] = {AsciiUpper(code[0]), AsciiUpper(code[1])};
  return TwoCharKey(upper);
}

int64_t CountCategories(const std::string& fileName);
// Record k (1-based); past the end all its bytes are zero.
CategoryRecord ReadCategory(const std::string& fileName, int64_t k);
std::vector<CategoryRecord> ReadCategories(const std::string& fileName, int64_t first, int64_t last);
// Every record of the file, in order.
std::vector<CategoryRecord> AllCategories(const std::string& fileName);

// Puts a category file in ascending order of CategoryOrderKey; records with
// equal keys keep their order.
void SortCategories(const std::string& fileName);

// Sets `name` to the name of the first category of the file whose code is
// exactly `code`; leaves it as it was when there is none.
void CategoryName(const std::string& fileName, const std::string& code, std::string& name);

// The category file of the latest year before `year` that has categories (a
// category file that is not empty) in the current folder; empty when none has.
std::string LatestEarlierCategoryFile(int year);
