#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <utility>

TEST(Cp437, TheGlyphsTheProgramDraws) {
  const std::pair<int, char32_t> glyphs[] = {
      {0, U' '},   {4, U'♦'},   {16, U'►'},  {18, U'↕'},  {26, U'→'},  {27, U'←'},  {176, U'░'},
      {177, U'▒'}, {179, U'│'}, {219, U'█'}, {201, U'╔'}, {130, U'é'}, {156, U'£'},
  };
  for (auto [code, glyph] : glyphs) EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(code)), glyph) << code;
}

TEST(Cp437, EveryCharacterTurnsBackIntoItself) {
  for (int c = 1; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c == 0x20 ? ' ' : c) << c;
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  // control characters stand for themselves when converted back
  std::string back = Cp437(Cp437ToUtf8(all));
  EXPECT_EQ(back.size(), all.size());
  // The string starts at code 1, so index 127 is code 128; from there on the bytes must match
  // exactly.
  EXPECT_EQ(back.substr(127), all.substr(127));
  EXPECT_EQ(Cp437("€x"), "x");
}

TEST(Cp437, EveryByteIsWrittenAsItsGlyphInUtf8) {
  // the quick path for plain ASCII must agree with the table, the house (127) included
  for (int c = 0; c < 256; ++c) {
    const std::string glyph = Utf8Of(Cp437ToUnicode(static_cast<uint8_t>(c)));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c))), glyph) << c;
    EXPECT_EQ(Cp437ToUtf8(std::string{'a', static_cast<char>(c), 'b'}), std::string("a") + glyph + "b") << c;  // within a run
  }
  EXPECT_EQ(Cp437ToUtf8("\x7F"), "\u2302");
  EXPECT_EQ(UnicodeToCp437(0x7F), -1);  // DEL is no glyph: the house stands in its place
}

TEST(Utf8, OnlyWellFormedCharactersAreDecoded) {
  struct {
    const char* bytes;
    int length;  // 0: not UTF-8, -1: cut short
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},                       {"\x7F", 1, 0x7F},
      {"\xC2\x80", 2, 0x80},                {"\xDF\xBF", 2, 0x7FF},
      {"\xC1\xBF", 0, 0},                   {"\xC0\x80", 0, 0},              // overlong
      {"\xE0\xA0\x80", 3, 0x800},           {"\xE0\x9F\xBF", 0, 0},          // overlong
      {"\xED\x9F\xBF", 3, 0xD7FF},          {"\xED\xA0\x80", 0, 0},          // a surrogate
      {"\xED\xBF\xBF", 0, 0},               {"\xEE\x80\x80", 3, 0xE000},
      {"\xEF\xBF\xBF", 3, 0xFFFF},          {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF0\x8F\xBF\xBF", 0, 0},           {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"\xF4\x90\x80\x80", 0, 0},           {"\xF5\x80\x80\x80", 0, 0},      // past U+10FFFF
      {"\x80", 0, 0},                       {"\xC3\x28", 0, 0},              // no lead, no continuation
      {"\xE2\x82", -1, 0},                  {"\xF0\x9F\x98", -1, 0},         // cut short
      {"\xC3\xA9x", 2, 0xE9},
  };
  for (auto c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, cp), c.length) << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(cp, c.cp) << c.bytes;
    }
  }
}
