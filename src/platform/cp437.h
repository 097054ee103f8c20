// Code page 437, the character set of every text the program shows or stores.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point a code page 437 character is drawn as (0 draws as a blank).
char32_t Cp437ToUnicode(uint8_t ch);

// The ASCII character that stands for a glyph where a terminal's character
// set lacks it (+ - | for box lines, # for shades and blocks, > < ^ v for
// arrows, a bare letter for an accented one); ASCII stands for itself.
char Cp437AsciiStandIn(uint8_t ch);

// The code page 437 character for a code point, or -1 when the code page has none.
int UnicodeToCp437(char32_t cp);

// UTF-8 text of one character.
std::string Utf8Of(char32_t cp);

// Reads the well-formed UTF-8 character at the start of `bytes` into `cp` and
// returns its length; 0 when the bytes cannot begin one (a stray or overlong
// byte, a surrogate), -1 when they begin one that is cut short.
int DecodeUtf8(std::string_view bytes, char32_t& cp);

// Converts code page 437 text to UTF-8 for a terminal, a file meant for people or a test.
std::string Cp437ToUtf8(std::string_view text);

// Converts the UTF-8 text of a file to code page 437: ASCII stays, a character
// the code page lacks and a byte that is not UTF-8 become "?".
std::string Utf8ToCp437(std::string_view utf8);

// Appends code page 437 text as UTF-8, every byte as its glyph (a zero byte
// as a blank): the same text as Cp437ToUtf8, made without a string per character.
void AppendCp437AsUtf8(std::string& out, std::string_view text);

// Converts UTF-8 text (the program's own literals are written in it) to code page 437;
// characters the code page lacks, and bytes that are not UTF-8, are dropped.
std::string Cp437(std::string_view utf8);
