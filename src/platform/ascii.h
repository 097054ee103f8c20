// Letter case as the program has always known it: only the ASCII letters a to
// z and A to Z have a case; every other byte, the accented letters of code
// page 437 among them, is its own upper and lower case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The byte in upper case: a to z become A to Z, every other byte stays.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr uint8_t AsciiUpper(uint8_t c) { return static_cast<uint8_t>(AsciiUpper(static_cast<char>(c))); }

// The byte in lower case: A to Z become a to z, every other byte stays.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with every letter in upper case.
inline std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

// Whether two texts are the same but for the case of their letters.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}
