/*
 * Checks the 640-byte settings file, from its defaults at fixed offsets to what a shortened one
 * yields, then how settings reach the program-wide pw and how a passcode is kept as a 16-bit
 * number. Each file test starts in a new folder without PERSONAL.DAT, which LoadSettings or
 * SaveSettings then creates. The passcode tests need neither folder nor console and use a plain
 * TEST.
 */
#include "store/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "globals/globals.h"
#include "store/fileio.h"
#include "support/harness.h"

using SettingsTest = ScreenTest;

TEST_F(SettingsTest, ANewFileHoldsTheDefaultsByteForByte) {
  PersonalSettings s = LoadSettings();
  std::string bytes = ReadFileBytes("PERSONAL.DAT");
  ASSERT_EQ(bytes.size(), 640u);
  std::string expected;
  expected += "Your Name (run SETUP)       ";             // 0: user name
  expected += std::string(3, '\0');                      // 28: reserved
  expected += std::string(2, '\0');                      // 31: no passcode
  expected += std::string(30, ' ');                      // 33: reserved
  expected += std::string(30, ' ');                      // 63: scratch path
  expected += '\0';                                      // 93
  expected += '$';                                       // 94
  expected += '\0';                                      // 95
  for (int c : {4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14}) {
    expected += static_cast<char>(c);
    expected += '\0';
  }
  // A reminder is 10 bytes of date and 40 of text; the first ends at byte 177, and the other nine
  // take the 450 zeros below.
  expected += "00-00-0000" + Fit("your mom's birthday (for example)", 40);
  expected += std::string(450, '\0');                    // reminders 2 to 10
  expected += std::string(2, '\0');                      // mode Always
  expected += std::string(10, '\0');                     // last start-up
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(s.reminderMode, 0);
}

TEST_F(SettingsTest, EncodeAndDecodeAreExactInverses) {
  std::string bytes(640, '\0');
  // 37 is odd, so the pattern goes through all 256 byte values, and reserved bytes and
  // out-of-range values must come back unchanged too.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  PersonalSettings s = DecodeSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::string again(640, '\0');
  EncodeSettings(s, reinterpret_cast<uint8_t*>(again.data()));
  EXPECT_EQ(again, bytes);
}

TEST_F(SettingsTest, ACutFileKeepsTheDefaultOfEveryFieldItDoesNotHoldWhole) {
  PersonalSettings mine = DefaultSettings();
  mine.userName = Fit("Ann Example", 28);
  mine.currencyChar = static_cast<char>(156);
  // Each colour differs from the default in its slot, so a value from the wrong source cannot
  // pass.
  mine.colors = {1, 2, 3, 4, 5, 6, 7, 0, 9, 1, 11, 2, 13, 14, 15, 9};
  mine.reminderMode = 2;
  SaveSettings(mine);
  const std::string whole = ReadFileBytes("PERSONAL.DAT");
  const PersonalSettings defaults = DefaultSettings();
  // The cuts fall inside fields and at their ends: 95 just holds the currency character, 101 holds
  // two colours and half of the third, and 629 holds one byte of the mode's two.
  for (size_t cut : {0, 10, 95, 101, 200, 629, 635}) {
    WriteFileBytes("PERSONAL.DAT", whole.substr(0, cut));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(whole.data());
    // Decoding gets the whole file's bytes with only the size cut, so a field read past that size
    // would show the saved value instead of the default.
    PersonalSettings s = DecodeSettings(bytes, cut);
    EXPECT_EQ(s.userName, cut >= 28 ? mine.userName : defaults.userName) << cut;
    EXPECT_EQ(s.currencyChar, cut >= 95 ? mine.currencyChar : '$') << cut;
    for (size_t slot = 0; slot < 16; ++slot)
      EXPECT_EQ(s.colors[slot], cut >= 98 + 2 * slot ? mine.colors[slot] : defaults.colors[slot]) << cut << " " << slot;
    EXPECT_EQ(s.reminders[0].text, cut >= 178 ? mine.reminders[0].text : defaults.reminders[0].text) << cut;
    EXPECT_EQ(s.reminderMode, cut >= 630 ? 2 : 0) << cut;
    if (cut > 0) {
      EXPECT_EQ(LoadSettings().colors, s.colors) << cut;  // as the sign-in reads the file
    }
  }
}

TEST_F(SettingsTest, ApplyCopiesTheProgramWideSettings) {
  PersonalSettings s = DefaultSettings();
  s.scratchPath = Fit("  /tmp/", 30);
  s.currencyChar = static_cast<char>(156);
  s.colors[kMainBg] = 3;
  ApplySettings(s);
  EXPECT_EQ(pw.scratchPath, "/tmp/");
  EXPECT_EQ(pw.currencyChar, static_cast<char>(156));
  EXPECT_EQ(pw.colorScheme[kMainBg], 3);
  EXPECT_EQ(pw.userName.size(), 28u);
}

TEST(PasscodeDigest, NeverAValueThePasscodeFieldCanGive) {
  std::set<int16_t> seen;
  for (int v = -999; v <= 9999; ++v) {
    if (v == 0) continue;
    int16_t d = PasscodeDigest(v);
    // Keeping out of -999 to 9999 means a digest cannot be mistaken for a plain number such as the
    // 1234 tested below.
    EXPECT_TRUE(d < -999 || d > 9999) << v;
    seen.insert(d);
  }
  // 10,998 passcodes go in and some may share a digest, so the test asks for many different
  // values, not for one each.
  EXPECT_GT(seen.size(), 8000u);  // spread out, not a handful of values
}

TEST(PasscodeDigest, StaysWhatSettingsFilesHold) {
  // digests stored by earlier runs must open the sign-in again
  const std::pair<int64_t, int16_t> kept[] = {{1234, 19611}, {42, -15981}, {-5, -8699}, {9999, -27313}, {1, -12629}};
  for (auto [passcode, digest] : kept) EXPECT_EQ(PasscodeDigest(passcode), digest) << passcode;
}

TEST(PasscodeMatches, LegacyPlainNumbersAndDigests) {
  PersonalSettings s = DefaultSettings();
  s.passcodeCheck = 1234;  // an earlier version's plain number
  EXPECT_TRUE(PasscodeMatches(s, "1234"));
  EXPECT_FALSE(PasscodeMatches(s, "123"));
  EXPECT_FALSE(PasscodeMatches(s, "0123"));
  EXPECT_FALSE(PasscodeMatches(s, ""));
  s.passcodeCheck = PasscodeDigest(42);
  EXPECT_TRUE(PasscodeMatches(s, "42"));
  // The text is read as a number before the digest is compared, so leading zeros do not matter
  // here.
  EXPECT_TRUE(PasscodeMatches(s, "0042"));
  EXPECT_TRUE(PasscodeMatches(s, "41.6"));  // rounded to a whole number
  EXPECT_FALSE(PasscodeMatches(s, "43"));
  EXPECT_FALSE(PasscodeMatches(s, ""));
  s.passcodeCheck = PasscodeDigest(-5);
  EXPECT_TRUE(PasscodeMatches(s, "-5"));
}
