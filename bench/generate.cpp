/*
 * Builds repeatable test data for the benchmarks and stores it as the fixed-size records of a
 * year's files. The entry generator draws its codes from the same category list that callers write
 * beside the entries, so each generated code has its category. Both writers replace a file of the
 * same name and put the records down back to back in the order given; neither sorts, so entries
 * must arrive newest first.
 */
#include "generate.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "store/date_order.h"

std::vector<CategoryRecord> BenchCategories() {
  static const char* kNames[40] = {
      "Rent", "Groceries", "Utilities", "Phone", "Internet", "Insurance", "Car payment", "Fuel", "Repairs",
      "Doctor", "Dentist", "Pharmacy", "Clothing", "Restaurants", "Coffee", "Books", "Music", "Cinema",
      "Travel", "Hotels", "Gifts", "Charity", "Pets", "Garden", "Hardware", "Furniture", "School",
      "Childcare", "Taxes", "Bank fees", "Salary", "Bonus", "Interest", "Dividends", "Refunds", "Sales",
      "Rental income", "Allowance", "Lottery", "Other"};
  std::vector<CategoryRecord> records;
  for (int i = 0; i < 40; ++i) {
    // The first letter moves on every ten names and the second starts three letters further each
    // time: 0 gives AA, 9 AJ, 10 BD and 39 DS, so no code comes twice.
    std::string code = {static_cast<char>('A' + i / 10), static_cast<char>('A' + i % 10 + (i / 10) * 3)};
    records.push_back({code, Fit(kNames[i], 16)});
  }
  // The codes ascend already, so the names keep their positions. BenchEntries counts on that when
  // it takes 30 (Salary) and above as income.
  std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.code < b.code; });
  return records;
}

std::vector<LedgerEntry> BenchEntries(int64_t count, const std::string& year) {
  std::mt19937_64 random(19990101);
  std::vector<CategoryRecord> categories = BenchCategories();
  static const char* kWords[] = {"weekly", "monthly", "shop", "bill", "corner", "market", "online", "cash",
                                 "card", "transfer", "refund", "deposit", "food", "fuel", "rent", "extra"};
  std::vector<LedgerEntry> entries(static_cast<size_t>(count));
  char date[16];
  for (auto& e : entries) {
    int month = 1 + static_cast<int>(random() % 12), day = 1 + static_cast<int>(random() % 28);
    std::snprintf(date, sizeof date, "%02d-%02d-%s", month, day, year.substr(2, 2).c_str());
    e.date = date;
    size_t c = random() % categories.size();
    e.code = categories[c].code;
    bool income = c >= 30;
    // A cent is 100 units of Money, so these are whole cents, from 0 to 4,999.99.
    Money amount = static_cast<Money>(random() % 500000) * 100;  // up to 5,000.00
    e.amount = income ? amount : -amount;
    std::string note = std::string(kWords[random() % 16]) + " " + kWords[random() % 16] + " " +
                       std::to_string(random() % 1000);
    e.note = Fit(note, 40);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LedgerEntry& a, const LedgerEntry& b) { return OrderKey(a) > OrderKey(b); });
  return entries;
}

void WriteEntryFile(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  uint8_t record[kEntrySize];
  for (const LedgerEntry& e : entries) {
    EncodeEntry(e, record);
    std::fwrite(record, 1, kEntrySize, f);
  }
  std::fclose(f);
}

void WriteCategoryFile(const std::string& fileName, const std::vector<CategoryRecord>& records) {
  std::FILE* f = std::fopen(fileName.c_str(), "wb");
  uint8_t record[kCategorySize];
  for (const CategoryRecord& c : records) {
    EncodeCategory(c, record);
    std::fwrite(record, 1, kCategorySize, f);
  }
  std::fclose(f);
}
