/*
 * Draws the fixed parts of a screen: boxes with optional shadow, and the frame of function bar,
 * row 24 and title line. Text is built as code page 437 bytes, one to a column, so a string's size
 * is also its width on the screen. Drawing is in layers, later writes covering earlier ones, and
 * both drawing functions leave their colours set for the caller's text.
 */
#include "screen/frame.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

// The texts are static, so they are converted once and the returned reference stays good after the
// call. In code page 437 the bytes 1b, 12 and 1a are the left, up-down and right arrows.
const std::string& BarText(int bar) {
  static const std::string kEsc = Cp437(" <ESC>│");
  static const std::string kMain = kEsc + "\x1b\x12\x1a" +
      Cp437("│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>EDIT│<TAB>OPTIONS");
  static const std::string kAlternate = kEsc + "\x1b\x12\x1a" +
      Cp437("│<F1>HELP│<F3>MACROS│<F4>REPORTS│<F7>BACKUP│<F9>YEAR│<F10>SETUP│<TAB>");
  static const std::string kSearch = kEsc + "   " + Cp437("│<ENTER>NEXT│<F3>EDIT");
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  static const std::string kCategoryEntries = kEsc + std::string("\x1b\x12\x00", 3) +
      Cp437("│<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>EDIT");
  static const std::string kEditEntry = kEsc + std::string("\x00\x12\x00", 3) +
      Cp437("│POINT+<ENTER>CHANGE│<DEL>│<F2>SAVE CHANGES");
  static const std::string kCategoryBrowser = kEsc + std::string("\x1b\x12\x00", 3) +
      Cp437("│<F1>HELP│<PGUP>│<PGDN>│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT");
  static const std::string kReportOptions = kEsc + "   " + Cp437("│ Specify report parameters...");
  static const std::string kHelp = kEsc + "   " + Cp437("│<M>READ MANUAL│<A>ABOUT");
  static const std::string kColors = std::string(32, ' ') + "Main Function Bar ";
  static const std::string kNone;
  switch (bar) {
    case kBarMain: return kMain;
    case kBarAlternate: return kAlternate;
    case kBarSearch: return kSearch;
    case kBarCategoryEntries: return kCategoryEntries;
    case kBarEditEntry: return kEditEntry;
    case kBarCategoryBrowser: return kCategoryBrowser;
    case kBarReportOptions: return kReportOptions;
    case kBarHelp: return kHelp;
    case kBarColors: return kColors;
  }
  return kNone;  // the new-entry bar, and any unknown one: a plain bar
}

// A negative count gives an empty string, as for the inside of a box one column wide.
std::string Repeat(int count, uint8_t ch) { return std::string(static_cast<size_t>(std::max(count, 0)), static_cast<char>(ch)); }

}  // namespace

int CenteredColumn(int length) {
  // 40 - length / 2 with halves to even: for odd lengths the half lies between two columns
  int twice = 80 - length;  // twice the exact column
  if (twice % 2 == 0) return twice / 2;
  int down = (twice - 1) / 2;
  // Length 33 leaves 23.5, which goes to 24; length 35 leaves 22.5, which goes to 22.
  return down % 2 == 0 ? down : down + 1;
}

void DrawBox(Rect box, BoxStyle style, ColorPair colors) {
  const auto [top, left, bottom, right] = box;
  const uint8_t fill = style.fill;
  SetColors(colors.fg, colors.bg);
  uint8_t tl = 0, tr = 0, bl = 0, br = 0, h = 0, v = 0;
  switch (style.line) {
    // Without a line the edges are drawn in the fill character, so the box is a plain area of the
    // same size.
    case BoxLine::kNone: tl = tr = bl = br = h = v = fill; break;
    case BoxLine::kSingle: tl = 218; tr = 191; bl = 192; br = 217; h = 196; v = 179; break;
    case BoxLine::kDouble: tl = 201; tr = 187; bl = 200; br = 188; h = 205; v = 186; break;
  }
  // Both borders are part of the rectangle: columns 1 to 35 have 33 between them.
  int inner = right - left - 1;
  std::string topLine = std::string(1, static_cast<char>(tl)) + Repeat(inner, h) + std::string(1, static_cast<char>(tr));
  std::string middle = std::string(1, static_cast<char>(v)) + Repeat(inner, fill) + std::string(1, static_cast<char>(v));
  std::string bottomLine = std::string(1, static_cast<char>(bl)) + Repeat(inner, h) + std::string(1, static_cast<char>(br));
  WriteAt(top, left, topLine);
  for (int row = top + 1; row <= bottom - 1; ++row) WriteAt(row, left, middle);
  WriteAt(bottom, left, bottomLine);
  // The shadow needs one more row and column on the 25 by 80 screen. A box reaching column 80,
  // like the category picker's, gets none even when it asks for it.
  if (style.shadow && bottom <= 24 && right <= 79) {
    SetColors(7, 0);
    WriteAt(bottom + 1, left + 1, Repeat(right - left, 176));
    // Runs one row past the bottom border to fill the shadow's corner.
    for (int row = top + 1; row <= bottom + 1; ++row) PutCharAt(row, right + 1, 176);
  }
  // Undoes the shadow's colours, so that callers can write into the box straight away.
  SetColors(colors.fg, colors.bg);
}

std::string TitleLine() { return " Purseworth 1.2(E) \x04 Today is: " + TheConsole().SystemDate(); }

// Touches rows 1, 24 and 25 only, so it can be called again in the middle of a dialog without harm
// to the boxes between.
void DrawFrame(int bar, int fg, int bg) {
  SetColors(bg, bg);
  std::string solid = Repeat(80, 219);
  WriteAt(1, 1, solid);
  WriteAt(24, 1, solid);
  WriteAt(25, 1, solid);
  SetColors(fg, bg);
  std::string title = TitleLine();
  WriteAt(25, CenteredColumn(static_cast<int>(title.size())), title);
  // Written over the solid row, which still shows to the right of a shorter text.
  WriteAt(1, 1, BarText(bar));
  std::string row24;
  if (bar == kBarHelp) row24 = "General Help  (PRESS M *NOW* TO READ MANUAL)";
  if (bar == kBarColors) row24 = "Screen Color Configuration";
  if (!row24.empty()) WriteAt(24, CenteredColumn(static_cast<int>(row24.size())), row24);
}
