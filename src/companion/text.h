// Texts as the tool reads and writes them: fields of code page 437 records
// trimmed, text written whole, UTF-8 measured, and decimal numbers read exactly.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "store/money.h"

// A fixed-width field with its blanks (and zero bytes, which show as blanks)
// removed at both ends.
std::string_view TrimmedField(std::string_view field);

// The name a statement read from `fileName` has in messages ("-": standard input).
std::string StatementName(const std::string& fileName);

// Writes the text whole to `fd`, which `name` names in an error.
void Say(int fd, std::string_view text, const char* name = "standard output");

// Whether text is well-formed UTF-8.
bool ValidUtf8(std::string_view text);

// The number of characters of UTF-8 text.
size_t Utf8Length(std::string_view text);

// An optional minus sign, digits, and a decimal point (`point`) with one to
// four decimals, exactly as Money; false for any other text or one outside
// the range of Money.
bool ParseDecimal(std::string_view text, char point, Money& value);
