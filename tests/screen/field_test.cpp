#include "screen/field.h"

#include <gtest/gtest.h>

#include "globals/globals.h"
#include "store/entries.h"
#include "support/harness.h"

using FieldTest = ScreenTest;

TEST_F(FieldTest, EditFieldByKeyScripts) {
  struct {
    int mode;
    const char* start;
    int width;
    const char* keys;
    const char* text;
    int lastKey;  // -1: left as it was
  } cases[] = {
      {0, "", 5, "abc<ENTER>", "abc  ", 13},
      {0, "hello world", 5, "<ENTER>", "hello", 13},             // cut to the width
      {0, "ab", 5, "<ESC>", "ab   ", 27},                        // padded; ESC keeps what is there
      {0, "  ab", 6, "<ENTER>", "ab  ", 13},                     // leading blanks go, and it is shorter
      {0, "", 3, "abcdef<ENTER>", "abf", 13},                    // overwrite keeps replacing the last
      {0, "", 3, "<INS>abcd<ENTER>", "abd", 13},                 // insert pushes the last one out
      {0, "abc", 3, "<INS>xy<ENTER>", "xya", 13},
      {0, "abc", 5, "<END>d<ENTER>", "abcd ", 13},               // End: after the last non-blank
      {0, "abcde", 5, "<END>x<ENTER>", "abcdx", 13},             // full field: on the last character
      {0, "     ", 5, "<END>x<ENTER>", "x    ", 13},             // blank field: position 1
      {0, "abc", 5, "<RIGHT><BS><ENTER>", "bc  ", 13},           // overwrite Backspace blanks (then trimmed)
      {0, "abc", 5, "<RIGHT><INS><BS><ENTER>", "bc   ", 13},     // insert Backspace deletes
      {0, "abc", 5, "<BS><ENTER>", "abc  ", 13},                 // at position 1: nothing
      {0, "abc", 5, "<DEL><ENTER>", "bc   ", 13},
      {0, "abc", 5, "<RIGHT><RIGHT><HOME>x<ENTER>", "xbc  ", 13},
      {0, "abc", 5, "<LEFT><LEFT>x<ENTER>", "xbc  ", 13},        // stops at the first character
      {0, "abc", 3, "<RIGHT><RIGHT><RIGHT><RIGHT>x<ENTER>", "abx", 13},
      {0, "ab", 5, "x<DOWN>", "xb   ", -1},                      // other keys end the edit
      {0, "ab", 5, "x<UP>", "xb   ", -1},
      {0, "ab", 5, "x<TAB>", "xb   ", -1},
      {0, "ab", 5, "x<F1>", "xb   ", -1},
      {0, "ab", 5, "x<PGDN>", "xb   ", -1},
      {0, "", 5, "é£<ENTER>", "\x82\x9c   ", 13},               // code page 437 characters
      {0, "", 8, "§¶←♪◘○▬<ENTER>", "\x15\x14\x1b\x0d\x08\x09\x16 ", 13},  // typed, whatever their codes
      {1, "", 3, "1§←♪2<ENTER>", "12 ", 13},                   // numeric: typed characters do nothing
      {1, "", 5, "1a.-x2<ENTER>", "1.-2 ", 13},                  // numeric: letters do nothing
      {1, "", 6, "--..12<ENTER>", "--..12", 13},
  };
  for (auto c : cases) {
    console->AddKeys(c.keys);
    std::string text = c.start;
    int lastKey = -1;
    EditField(c.mode, text, 5, 10, c.width, lastKey);
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_EQ(lastKey, c.lastKey) << c.keys;
    EXPECT_EQ(console->KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(FieldTest, TheFieldShowsWhereItIsTypedAndEveryCallStartsInOverwrite) {
  SetColors(0, 7);
  console->AddKeys("ab<INS>");
  std::string text = "xyz";
  int lastKey = 0;
  RunUntilWaiting([&] { EditField(0, text, 5, 10, 6, lastKey); });
  ExpectShown({{5, 10, "abz   ", 0, 7}});
  EXPECT_TRUE(Screen().cursorVisible);
  EXPECT_TRUE(Screen().cursorInsertShape);
  EXPECT_EQ(Screen().cursorColumn, 12);
  console->AddKeys("q<ENTER>");
  text = "xyz";
  EditField(0, text, 5, 10, 6, lastKey);
  EXPECT_EQ(text, "qyz   ");  // overwrite again
  EXPECT_FALSE(Screen().cursorVisible);
}

TEST_F(FieldTest, PromptDateByKeyScripts) {
  console->date = "12-22-2026";
  struct {
    const char* year;
    const char* keys;
    const char* date;
    int beeps;
  } cases[] = {
      {"2026", "<ENTER>", "12-22-26", 0},
      {"2026", "<ESC>", "12-22-26", 0},
      {"2026", "0525<ENTER>", "05-25-26", 0},
      {"2026", "127<ENTER>", "12-07-26", 0},        // a day digit above 3 completes the day
      {"2026", "399<ESC>", "09-09-26", 0},          // a month's first key other than 1 counts as 0
      {"2026", "1305<ENTER>", "12-22-26", 1},       // month 13
      {"2026", "0005<ENTER>", "12-22-26", 1},       // month 00
      {"2026", "0500<ENTER>", "12-22-26", 1},       // day 00
      {"2026", "0532<ENTER>", "12-22-26", 1},       // day 32
      {"2026", "1.05<ENTER>", "12-22-26", 1},       // a month that is no number
      {"2026", "05.1<ENTER>", "12-22-26", 1},       // a day that is no number
      {"2026", "0500" "0601<ENTER>", "06-01-26", 1},  // after a refusal a new date can be typed
      {"2026", "05250601<ENTER>", "06-01-26", 0},   // a typed date can be typed over
      // each month's length, February's by the open year
      {"2026", "0131<ENTER>", "01-31-26", 0},
      {"2026", "0228<ENTER>", "02-28-26", 0},
      {"2026", "0229<ENTER>", "12-22-26", 1},
      {"2028", "0229<ENTER>", "02-29-28", 0},
      {"2000", "0229<ENTER>", "02-29-00", 0},
      {"2100", "0229<ENTER>", "12-22-00", 1},
      {"2028", "0230<ENTER>", "12-22-28", 1},
      {"2026", "0331<ENTER>", "03-31-26", 0},
      {"2026", "0430<ENTER>", "04-30-26", 0},
      {"2026", "0431<ENTER>", "12-22-26", 1},
      {"2026", "0631<ENTER>", "12-22-26", 1},
      {"2026", "0931<ENTER>", "12-22-26", 1},
      {"2026", "1131<ENTER>", "12-22-26", 1},
      {"2026", "1231<ENTER>", "12-31-26", 0},
  };
  for (auto c : cases) {
    MakeYearFileNames(c.year);
    console->AddKeys(c.keys);
    std::string date;
    int beeps = console->beeps;
    PromptDate(10, 18, date);
    EXPECT_EQ(date, c.date) << c.year << " " << c.keys;
    EXPECT_EQ(console->beeps - beeps, c.beeps) << c.year << " " << c.keys;
    EXPECT_EQ(console->KeysLeft(), 0u) << c.year << " " << c.keys;
  }
}

TEST_F(FieldTest, PromptDateShowsTheDateAsItIsTyped) {
  MakeYearFileNames("2026");
  console->AddKeys("0");
  std::string date;
  RunUntilWaiting([&] { PromptDate(10, 18, date); });
  EXPECT_EQ(Cols(10, 18, 25), std::string("0") + std::string(7, ' '));
  console->AddKeys("051");
  RunUntilWaiting([&] { PromptDate(10, 18, date); });
  EXPECT_EQ(Cols(10, 18, 25), "05-1    ");  // the day's first digit waits for the second
}
