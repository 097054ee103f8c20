/*
 * Draws boxes and whole screen frames on the test console, then reads characters and colours back
 * from it. Boxes are read with Cols, which is compared in code page 437 bytes, and frames with
 * Row, which is compared in UTF-8. Drawings in one test share the console, so later checks depend
 * on what earlier boxes left behind. The last test needs no console and only checks the rounding
 * of a centred start column.
 */
#include "screen/frame.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/harness.h"

using FrameTest = ScreenTest;

TEST_F(FrameTest, BoxStylesShadowAndColours) {
  DrawBox({2, 1, 5, 60}, {.line = BoxLine::kDouble}, {15, 1});
  EXPECT_EQ(Cols(2, 1, 3), Cp437("╔══"));
  // The length is given because the default fill is character 0, which would otherwise end the
  // string after the border.
  EXPECT_EQ(Cols(3, 1, 2), std::string("\xba\0", 2));
  EXPECT_EQ(Cols(3, 60, 60), Cp437("║"));
  EXPECT_EQ(Cols(5, 59, 60), Cp437("═╝"));
  EXPECT_EQ(console->Fg(3, 30), 15);
  EXPECT_EQ(console->Bg(3, 30), 1);
  EXPECT_EQ(CurrentForeground(), 15);

  DrawBox({10, 10, 12, 20}, {.line = BoxLine::kSingle, .shadow = true}, {14, 4});
  EXPECT_EQ(Cols(10, 10, 11), Cp437("┌─"));
  // The shadow of a box ending at row 12, column 20 falls on row 13 and column 21, so column 10 of
  // row 13 stays blank.
  EXPECT_EQ(Cols(12, 20, 21), Cp437("┘░"));
  EXPECT_EQ(Cols(13, 10, 21), Cp437(" ░░░░░░░░░░░"));  // one row below, one column right
  EXPECT_EQ(Cols(11, 21, 21), Cp437("░"));
  EXPECT_EQ(console->Fg(13, 11), 7);
  EXPECT_EQ(console->Bg(13, 11), 0);
  EXPECT_EQ(CurrentForeground(), 14);  // the box's colours again after the shadow
}

TEST_F(FrameTest, BoxEdgeCases) {
  // top and bottom on one row: only the bottom line
  DrawBox({5, 1, 5, 10}, {.line = BoxLine::kDouble}, {7, 0});
  EXPECT_EQ(Cols(5, 1, 10), Cp437("╚════════╝"));
  // no border and fill 0: it clears
  DrawBox({5, 1, 5, 10}, {.line = BoxLine::kNone}, {7, 0});
  EXPECT_EQ(Cols(5, 1, 10), std::string(10, '\0'));
  // a shadow is drawn only while it stays on the screen
  DrawBox({20, 1, 24, 10}, {.line = BoxLine::kSingle, .shadow = true}, {7, 0});
  EXPECT_EQ(Cols(25, 2, 11), Cp437("░░░░░░░░░░"));
  // Without this the previous shadow would still stand in column 11 and the next check would fail.
  ClearScreen();
  DrawBox({20, 1, 25, 10}, {.line = BoxLine::kSingle, .shadow = true}, {7, 0});
  // Bottom row 25 would put the shadow on row 26, so the part at the right is left out too, though
  // column 21 rows would fit.
  EXPECT_EQ(Cols(21, 11, 11), " ");
  DrawBox({2, 61, 23, 80}, {.line = BoxLine::kDouble, .shadow = true}, {7, 0});
  // Here the right edge is the obstacle: the shadow would need column 81, so row 24 stays blank as
  // well.
  EXPECT_EQ(Cols(24, 62, 80), std::string(19, ' '));
  // no border and fill 176: it shades; 58 fill characters between the borders of a box 1 to 60
  DrawBox({2, 1, 4, 60}, {.line = BoxLine::kNone, .fill = 176}, {0, 7});
  EXPECT_EQ(Cols(3, 1, 60), std::string(60, '\xb0'));
}

TEST_F(FrameTest, EveryBar) {
  struct {
    int bar;
    const char* row1;
  } cases[] = {
      {kBarMain, " <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>EDIT│<TAB>OPTIONS█"},
      {kBarAlternate, " <ESC>│←↕→│<F1>HELP│<F3>MACROS│<F4>REPORTS│<F7>BACKUP│<F9>YEAR│<F10>SETUP│<TAB>█"},
      {kBarSearch, " <ESC>│   │<ENTER>NEXT│<F3>EDIT"},
      {kBarCategoryEntries, " <ESC>│←↕ │<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>EDIT"},
      {kBarEditEntry, " <ESC>│ ↕ │POINT+<ENTER>CHANGE│<DEL>│<F2>SAVE CHANGES"},
      {kBarCategoryBrowser, " <ESC>│←↕ │<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT"},
      {kBarNewEntry, "█"},
      {kBarReportOptions, " <ESC>│   │ Specify report parameters..."},
      {kBarHelp, " <ESC>│   │<M>READ MANUAL│<A>ABOUT"},
      {kBarColors, "                                Main Function Bar █"},
  };
  for (auto c : cases) {
    DrawFrame(c.bar, 4, 7);
    std::string row = Row(1);
    // Sizes are in UTF-8 bytes, three for a line character, so this compares a prefix and leaves
    // the rest of the row unchecked.
    EXPECT_EQ(row.substr(0, std::string(c.row1).size()), c.row1) << c.bar;
    EXPECT_EQ(console->Fg(1, 2), c.bar == kBarNewEntry ? 7 : 4) << c.bar;
    EXPECT_EQ(console->Bg(1, 2), 7);
    EXPECT_EQ(Row(25), "███████████████████ Purseworth 1.2(E) ♦ Today is: 12-22-2026████████████████████");
  }
  DrawFrame(kBarHelp, 4, 7);
  EXPECT_EQ(Row(24), "█████████████████General Help  (PRESS M *NOW* TO READ MANUAL)███████████████████");
  DrawFrame(kBarColors, 4, 7);
  EXPECT_EQ(Row(24), "██████████████████████████Screen Color Configuration████████████████████████████");
  DrawFrame(kBarMain, 4, 7);
  // Drawn straight after the colour screen, this also shows that the earlier caption on row 24 is
  // overwritten.
  EXPECT_EQ(Row(24), Cp437ToUtf8(std::string(80, '\xdb')));  // a solid bar until a screen writes on it
}

TEST(CenteredColumn, HalvesGoToTheEvenColumn) {
  // 19.5 goes up to 20 but 18.5 goes down to 18, so neither plain truncation nor rounding halves
  // up would pass both.
  EXPECT_EQ(CenteredColumn(41), 20);  // 40 - 20.5
  EXPECT_EQ(CenteredColumn(43), 18);  // 40 - 21.5
  EXPECT_EQ(CenteredColumn(44), 18);
  EXPECT_EQ(CenteredColumn(26), 27);
}
