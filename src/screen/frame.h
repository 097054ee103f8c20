// Boxes, the three bars of the frame and the title line.
#pragma once
#include <string>

// Box styles: 0 the fill character all round, 1 single line, 2 double line.
// Rows and columns are the box's outer edge; shadow 1 asks for a shadow.
// Leaves the colours at fg on bg.
void DrawBox(int top, int left, int bottom, int right, int fillChar, int style, int fg, int bg, int shadow);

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
