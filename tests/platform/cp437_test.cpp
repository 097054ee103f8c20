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
  EXPECT_EQ(back.substr(127), all.substr(127));
  EXPECT_EQ(Cp437("€x"), "x");
}
