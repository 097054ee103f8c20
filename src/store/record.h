// The records of a year's two files, their layouts written down once: an
// entry of 58 bytes and a category of 18, each read where it lies through a
// view over its bytes, so that a scan of a whole file decodes only what it
// looks at. Texts are fixed-width code page 437 fields without terminators.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/money.h"

// An entry: date MM-DD-YY, category code, amount (Money, 8 bytes, least
// significant first), note.
constexpr size_t kEntryDateAt = 0, kDateSize = 8;
constexpr size_t kEntryCodeAt = 8, kCodeSize = 2;
constexpr size_t kEntryAmountAt = 10;
constexpr size_t kEntryNoteAt = 18, kNoteSize = 40;
constexpr size_t kEntrySize = 58;
static_assert(kEntryCodeAt == kEntryDateAt + kDateSize && kEntryAmountAt == kEntryCodeAt + kCodeSize &&
              kEntryNoteAt == kEntryAmountAt + sizeof(Money) && kEntrySize == kEntryNoteAt + kNoteSize);

// A category: code, name.
constexpr size_t kCategoryCodeAt = 0, kCategoryNameAt = 2, kNameSize = 16;
constexpr size_t kCategorySize = 18;
static_assert(kCategoryNameAt == kCategoryCodeAt + kCodeSize && kCategorySize == kCategoryNameAt + kNameSize);

// Two characters as one number, the first in the high byte: the place of a
// pair in a table of all 65536 (kPairKeys) of them.
constexpr uint16_t TwoCharKey(const char* two) {
  return static_cast<uint16_t>(static_cast<uint8_t>(two[0]) << 8 | static_cast<uint8_t>(two[1]));
}
constexpr size_t kPairKeys = 1 << 16;

// The key of a category code (its two characters) for tables over all codes.
constexpr uint16_t CodeKeyOf(std::string_view code) { return TwoCharKey(code.data()); }

// The fields of one entry record, read in place; the view owns nothing.
class EntryView {
 public:
  explicit EntryView(const uint8_t* record) : record_(reinterpret_cast<const char*>(record)) {}
  std::string_view date() const { return {record_ + kEntryDateAt, kDateSize}; }
  std::string_view code() const { return {record_ + kEntryCodeAt, kCodeSize}; }
  uint16_t codeKey() const { return TwoCharKey(record_ + kEntryCodeAt); }
  Money amount() const {
    uint64_t v;
    std::memcpy(&v, record_ + kEntryAmountAt, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return static_cast<Money>(v);
  }
  std::string_view note() const { return {record_ + kEntryNoteAt, kNoteSize}; }

 private:
  const char* record_;
};

// The fields of one category record, read in place; the view owns nothing.
class CategoryView {
 public:
  explicit CategoryView(const uint8_t* record) : record_(reinterpret_cast<const char*>(record)) {}
  std::string_view code() const { return {record_ + kCategoryCodeAt, kCodeSize}; }
  uint16_t codeKey() const { return TwoCharKey(record_ + kCategoryCodeAt); }
  std::string_view name() const { return {record_ + kCategoryNameAt, kNameSize}; }

 private:
  const char* record_;
};

// Writes an entry record's code: the first two characters of `code`.
inline void SetEntryCode(uint8_t* record, std::string_view code) {
  std::memcpy(record + kEntryCodeAt, code.data(), kCodeSize);
}

// Writes an entry record's amount.
inline void SetEntryAmount(uint8_t* record, Money amount) {
  auto v = static_cast<uint64_t>(amount);
  for (size_t i = 0; i < sizeof v; ++i) record[kEntryAmountAt + i] = static_cast<uint8_t>(v >> (8 * i));
}
