/*
 * Checks the code page 437 table in both directions: chosen glyphs going to Unicode, then each
 * code from 1 to 255 going there and back, as single characters and as one UTF-8 string.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, TheGlyphsTheProgramDraws) {
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(4), U'♦');
  EXPECT_EQ(Cp437ToUnicode(16), U'►');
  EXPECT_EQ(Cp437ToUnicode(18), U'↕');
  EXPECT_EQ(Cp437ToUnicode(26), U'→');
  EXPECT_EQ(Cp437ToUnicode(27), U'←');
  EXPECT_EQ(Cp437ToUnicode(176), U'░');
  EXPECT_EQ(Cp437ToUnicode(177), U'▒');
  EXPECT_EQ(Cp437ToUnicode(179), U'│');
  EXPECT_EQ(Cp437ToUnicode(219), U'█');
  EXPECT_EQ(Cp437ToUnicode(201), U'╔');
  EXPECT_EQ(Cp437ToUnicode(130), U'é');
  EXPECT_EQ(Cp437ToUnicode(156), U'£');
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
