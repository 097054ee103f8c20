// Boxes, the three bars of the frame and the title line.
#pragma once
#include <cstdint>
#include <string>

// A box's outer edge: rows top to bottom, columns left to right, both inclusive.
struct Rect {
  int top, left, bottom, right;
};

// The border of a box: none puts the fill character all round.
enum class BoxLine { kNone, kSingle, kDouble };

// How a box is drawn.
struct BoxStyle {
  BoxLine line = BoxLine::kNone;
  bool shadow = false;  // one row below and one column right; none when bottom > 24 or right > 79
  uint8_t fill = 0;     // the character inside; 0 shows as a blank and clears
};

// A foreground colour on a background colour.
struct ColorPair {
  int fg, bg;
};

// Draws the box, its border and its inside, and its shadow when asked for.
// Leaves the colours at the box's.
void DrawBox(Rect box, BoxStyle style, ColorPair colors);

// Function bars, by the numbers their screens pass.
enum Bar {
  kBarMain = 1,
  kBarSearch = 4,
  kBarCategoryEntries = 41,
  kBarEditEntry = 5,
  kBarCategoryBrowser = 6,
  kBarNewEntry = 7,
  kBarReportOptions = 8,
  kBarHelp = 9,
  kBarAlternate = 100,
  kBarColors = 1000,
};

// Paints rows 1, 24 and 25 as solid bars, the title line on row 25 and the
// bar's key list on row 1. Leaves the colours at fg on bg.
void DrawFrame(int bar, int fg, int bg);

// " Purseworth 1.2(E) ♦ Today is: MM-DD-YYYY"
std::string TitleLine();

// The column at which text of this length stands centred: 40 - length / 2,
// rounded to the nearest whole number, halves to even.
int CenteredColumn(int length);
