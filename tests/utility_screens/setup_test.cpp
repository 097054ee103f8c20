/*
 * Works the setup screen and its colour screen through queued keys, then compares three things:
 * the rows shown, the running values in pw and the settings stored in PERSONAL.DAT. Setup stops
 * the screen when it wants another key, and Line turns a screen row into the keys that choose it.
 * Changes on the setup screen reach the file at once, whereas colours reach it only through the
 * save line, so several tests compare the file and pw separately.
 */
#include "utility_screens/setup.h"

#include <gtest/gtest.h>

#include "globals/globals.h"
#include "store/settings.h"
#include "support/harness.h"
#include "utility_screens/colors.h"

namespace {

std::string Downs(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "<DOWN>";
  return keys;
}

// The keys that choose a line of the setup screen (the pointer starts on row 3).
std::string Line(int row) { return Downs(row - 3) + "<ENTER>"; }

// Encodes settings into a buffer of the full file size, so a test can compare the whole file byte
// for byte and not just the fields it changed.
std::string SettingsBytes(const PersonalSettings& s) {
  std::string bytes(kSettingsSize, '\0');
  EncodeSettings(s, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

}  // namespace

class SetupTest : public ScreenTest {
 protected:
  void Setup(const std::string& keys) {
    console->AddKeys(keys);
    RunUntilWaiting(SetupScreen);
  }
};

TEST_F(SetupTest, EveryChangeIsWrittenAtOnce) {
  std::string clear;  // the name field starts from the stored name
  // 28 is the full width of the name field, so no stored character is left over.
  for (int i = 0; i < 28; ++i) clear += "<DEL>";
  Setup(Line(3) + clear + "   Jane Doe<ENTER>" +  // leading blanks are dropped
        Line(5) + "1234<ENTER>" +                 //
        Line(6) + "<DEL><ENTER>" +                // an emptied currency field: a blank
        Line(9) + "/tmp/ab<BS>/<ENTER>" +         //
        Line(10) +                                // Always -> On New Month
        Line(12) + "01-15-2027<ENTER>car tax<ENTER>");
  ASSERT_TRUE(waiting);
  PersonalSettings expected = DefaultSettings();
  expected.userName = Fit("Jane Doe", 28);
  expected.passcodeCheck = PasscodeDigest(1234);
  expected.currencyChar = ' ';
  expected.scratchPath = Fit("/tmp/a/", 30);
  expected.reminderMode = 2;
  // Row 12 is the second reminder, index 1.
  expected.reminders[1] = {"01-15-2027", Fit("car tax", 40)};
  const std::string bytes = ReadFileBytes("PERSONAL.DAT");
  EXPECT_EQ(bytes, SettingsBytes(expected));
  EXPECT_EQ(bytes.find("1234"), std::string::npos);  // the passcode itself is never stored
  EXPECT_EQ(pw.userName, Fit("Jane Doe", 28));
  EXPECT_EQ(pw.currencyChar, ' ');
  EXPECT_EQ(pw.scratchPath, "/tmp/a/");

  ExpectShown({
      {3, 10, "Current User name: Jane Doe                    "},
      {5, 10, "Current passcode :  ****"},
      {6, 10, "Currency Character =  "},
      {9, 10, "Scratch File Path : /tmp/a/"},
      {10, 10, "Show Reminders on Start-Up? On New Month"},
      {12, 10, "Remember: 01-15-2027 car tax"},
  });

  // a passcode set like this opens the next sign-in
  EXPECT_TRUE(PasscodeMatches(LoadSettings(), "1234"));
  // The first three digits of the passcode are not enough.
  EXPECT_FALSE(PasscodeMatches(LoadSettings(), "123"));
}

TEST_F(SetupTest, TheScratchPathIsTypedAsFarAsTheBoxsBorder) {
  // The field has 42 columns, 30 to 71. The other eight of the fifty characters are refused, and
  // the cursor comes to rest on the border's column.
  Setup(Line(9) + std::string(50, 'x'));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(Cols(9, 30, 71), std::string(42, 'x'));
  EXPECT_EQ(Cols(9, 72, 72), "\xBA");  // the border
  EXPECT_EQ(Screen().cursorColumn, 72);
}

TEST_F(SetupTest, ThePasscodeIsNeverSeen) {
  Setup(Line(5) + "12");
  for (int column : {29, 30}) {
    // Black on black: the digits are in the screen's cells but cannot be seen.
    EXPECT_EQ(console->Fg(5, column), 0);
    EXPECT_EQ(console->Bg(5, column), 0);
  }
  EXPECT_EQ(Cols(8, 12, 64), " Maximum of 4 characters long, no spaces.  (ie: 1234)");
  EXPECT_EQ(Cols(10, 12, 64), " If forgotten, delete the file -> PERSONAL.DAT.      ");
}

TEST_F(SetupTest, ThePasscodeIsTheNumberTyped) {
  struct {
    const char* typed;
    // The text is read as a number: leading zeros vanish, and a half goes to the even neighbour,
    // so 2.5 gives 2 and 3.5 gives 4.
    int64_t value;  // 0: no passcode
  } cases[] = {{"", 0}, {"0", 0}, {"0042", 42}, {"2.5", 2}, {"3.5", 4}, {"-12", -12}};
  for (auto c : cases) {
    // Storing 99 first shows that an empty entry or a 0 really removes a passcode. The field then
    // starts from the old one, hence the four deletes before typing.
    Setup(Line(5) + "99<ENTER>" + Line(5) + "<DEL><DEL><DEL><DEL>" + c.typed + "<ENTER><ESC>");
    EXPECT_FALSE(waiting);
    EXPECT_EQ(LoadSettings().passcodeCheck, c.value == 0 ? 0 : PasscodeDigest(c.value)) << c.typed;
  }
  // the field starts from what was typed on the line before, during the same visit
  Setup(Line(5) + "77<ENTER>" + Line(5));
  EXPECT_EQ(Cols(5, 29, 30), "77");
}

TEST_F(SetupTest, TheReminderModeStepsRound) {
  struct {
    int steps, mode;
    const char* text;
  } cases[] = {{1, 2, "On New Month"}, {2, 1, "Never"}, {3, 0, "Always"}};
  for (auto c : cases) {
    // Each case starts again from the default mode 0, "Always"; the steps go 0, 2, 1 and back to
    // 0.
    SaveSettings(DefaultSettings());
    std::string keys;
    for (int i = 0; i < c.steps; ++i) keys += Line(10);
    Setup(keys);
    EXPECT_EQ(LoadSettings().reminderMode, c.mode);
    EXPECT_EQ(Cols(10, 38, 37 + static_cast<int>(std::string(c.text).size())), c.text);
  }
}

TEST_F(SetupTest, ColourValuesWrapAtTheEndsOfTheirRanges) {
  // Background slots run from 0 to 7 and foreground slots from 0 to 15. After the last value comes
  // 0, and a value outside the range, such as -3 or 20, also goes to 0.
  struct {
    int slot, value, next;
  } cases[] = {{kMainBg, 7, 0}, {kMainBg, 6, 7}, {kMainFg, 15, 0},  {kNegativeFg, 15, 0},
               {kWarnBg, 7, 0}, {kHighlight2, 14, 15}, {kMainBarFg, -3, 0}, {kInfoBg, 20, 0}};
  for (auto c : cases) EXPECT_EQ(NextColorValue(c.slot, c.value), c.next) << c.slot << " " << c.value;
}

TEST_F(SetupTest, ColoursChosenAreSavedWithSaveColorsAndExit) {
  // The pointer returns to the first row, 4, after each change, so each group of Downs counts from
  // there: 5 reaches row 9, 13 reaches row 17 and 17 reaches row 21. The background goes 1, 2, 3
  // and the negative colour 12, 13, 14, 15.
  SetDefaultColors();
  // Main Screen BG (row 9) twice, Negative Amounts (row 17) three times, then save (row 21)
  Setup(Line(7) + Downs(5) + "<ENTER>" + Downs(5) + "<ENTER>" + Downs(13) + "<ENTER>" + Downs(13) + "<ENTER>" +
        Downs(13) + "<ENTER>" + Downs(17) + "<ENTER>");
  ASSERT_TRUE(waiting);  // back on the setup screen
  EXPECT_EQ(Cols(7, 10, 30), "Change Screen Colors?");
  ColorScheme expected = DefaultColors();
  expected[kMainBg] = 3;
  expected[kNegativeFg] = 15;
  EXPECT_EQ(pw.colorScheme, expected);
  EXPECT_EQ(LoadSettings().colors, expected);
}

TEST_F(SetupTest, DefaultColorsThenEscChangesTheRunNotTheFile) {
  PersonalSettings s = DefaultSettings();
  s.colors[kMainBg] = 3;
  s.colors[kPositiveFg] = 10;
  SaveSettings(s);
  const std::string before = ReadFileBytes("PERSONAL.DAT");
  // The run starts with the same colours as the file, so the checks can tell which of the two
  // changed.
  pw.colorScheme = s.colors;
  Setup(Line(7) + "<UP><ENTER><ESC>");  // Up from the first row reaches " Default Colors"
  EXPECT_EQ(pw.colorScheme, DefaultColors());
  EXPECT_EQ(ReadFileBytes("PERSONAL.DAT"), before);
  // the setup screen read the file again: a later change keeps the old colours on disk
  Setup(Line(10) + "<ESC>");
  // Changing the reminder mode writes the settings again. If that took the colours from pw, the
  // defaults chosen above would replace the stored ones.
  EXPECT_EQ(LoadSettings().colors, s.colors);
}

TEST_F(SetupTest, TheColourScreenShowsEverySlotAndItsSamples) {
  SetDefaultColors();
  // A visible character shows where the samples draw the currency sign, which has its own colour
  // in the negative sample: 11 beside 12.
  pw.currencyChar = '#';
  Setup(Line(7));
  ExpectShown({
      {1, 33, "Main Function Bar "},
      {1, 60, " Alt. Function Bar   "},
      {3, 4, "       ITEM           VAL"},
      {4, 4, " Main Function Bar FG  4"},
      {19, 4, " Secondary Highlight   14"},
      {21, 4, " Save Colors and EXIT"},
      {22, 4, " Default Colors"},
      {24, 27, "Screen Color Configuration"},
  });
  struct {
    int row, column;
    const char* text;
    int fg, bg;
  } samples[] = {
      {4, 34, "#", 15, 1},           {4, 35, " 100.00 (+)", 15, 1}, {5, 35, " 100.00 (-)", 12, 1},
      {7, 34, " Highlight 1 ", 7, 1}, {8, 34, " Highlight 2 ", 14, 1}, {5, 63, "#", 11, 1},
      {5, 64, " 100.00 (-)", 12, 1}, {13, 47, "Information Box", 15, 5}, {18, 47, "Warning Box", 15, 4},
      {1, 61, "Alt. Function Bar", 0, 7},
  };
  for (auto s : samples) {
    // The colours are read at the last character of each sample, which is part of its text and not
    // padding.
    const int last = s.column + static_cast<int>(std::string(s.text).size()) - 1;
    EXPECT_EQ(Cols(s.row, s.column, last), s.text);
    EXPECT_EQ(console->Fg(s.row, last), s.fg) << s.text;
    EXPECT_EQ(console->Bg(s.row, last), s.bg) << s.text;
  }
}
