/*
 * Lets the user step through the values of the sixteen colour slots beside a live preview. Choices
 * change pw.colorScheme directly, and each pass of the loop redraws the whole screen. The settings
 * file is written only by the save row; Esc leaves the file alone but does not put pw.colorScheme
 * back.
 */
#include "utility_screens/colors.h"

#include <string>

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/settings.h"

namespace {

// Indexed by ColorSlot, so the order must match that enum. The labels are equally long, which
// keeps the values in one column.
constexpr const char* kItems[16] = {
    " Main Function Bar FG ", " Main Function Bar BG ", " Alt. Function Bar FG ", " Alt. Function Bar BG ",
    " Main Screen FG       ", " Main Screen BG       ", " Pop-Up Screen FG     ", " Pop-Up Screen BG     ",
    " Information Box FG   ", " Information Box BG   ", " Warning Box FG       ", " Warning Box BG       ",
    " Positive Amounts     ", " Negative Amounts     ", " Primary Highlight    ", " Secondary Highlight  ",
};

// The four samples of amounts and highlights over a panel's colours.
void Samples(int column, int fg, int bg) {
  const std::string currency(1, pw.currencyChar);
  SetColors(fg, bg);
  WriteAt(4, column, currency);
  SetForeground(Color(kPositiveFg));
  Write(" 100.00 (+)");
  // Back to the panel's own foreground, or the second currency character would take the positive
  // colour.
  SetForeground(fg);
  WriteAt(5, column, currency);
  SetForeground(Color(kNegativeFg));
  Write(" 100.00 (-)");
  SetForeground(Color(kHighlight1));
  WriteAt(7, column, " Highlight 1 ");
  SetForeground(Color(kHighlight2));
  WriteAt(8, column, " Highlight 2 ");
}

void DrawColorScreen() {
  DrawFrame(kBarColors, Color(kMainBarFg), Color(kMainBarBg));
  DrawBox({2, 31, 23, 59}, {.line = BoxLine::kDouble}, {Color(kMainFg), Color(kMainBg)});
  Samples(34, Color(kMainFg), Color(kMainBg));
  SetColors(Color(kAltBarFg), Color(kAltBarBg));
  WriteAt(1, 60, " Alt. Function Bar   ");
  DrawBox({2, 60, 23, 80}, {.line = BoxLine::kSingle}, {Color(kPopUpFg), Color(kPopUpBg)});
  Samples(63, Color(kPopUpFg), Color(kPopUpBg));
  DrawBox({12, 45, 14, 70}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(13, 47, "Information Box");
  DrawBox({17, 45, 19, 70}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kWarnFg), Color(kWarnBg)});
  WriteAt(18, 47, "Warning Box");
  // Fixed colours rather than scheme ones, so the list stays legible even if the user makes a
  // foreground equal to its background.
  DrawBox({2, 1, 23, 30}, {.line = BoxLine::kDouble}, {7, 0});
  WriteAt(3, 4, "       ITEM           VAL");
  for (int slot = 0; slot < 16; ++slot) {
    std::string value = " ";
    value += std::to_string(pw.colorScheme[slot]);
    WriteAt(4 + slot, 4, kItems[slot] + value);
  }
  WriteAt(21, 4, " Save Colors and EXIT");
  WriteAt(22, 4, " Default Colors");
}

}  // namespace

// Steps a value up by one and wraps to 0. Slot 1, a background, goes from 7 to 0, while slot 0
// goes on to 8 and wraps after 15. Slot 13 is odd but not below kPositiveFg (12), so it also runs
// to 15. A value outside the range restarts at 0.
int NextColorValue(int slot, int value) {
  const int last = slot % 2 == 1 && slot < kPositiveFg ? 7 : 15;  // the odd slots before the amounts are backgrounds
  return value >= last || value < 0 ? 0 : value + 1;
}

void ColorConfiguration(PersonalSettings& settings) {
  while (true) {
    DrawColorScreen();
    const PointerChoice choice = PointerSelect(4, 3, 22, 15, 0);
    const int row = choice.row;  // 0 with a command key
    // Undoes the 4 + slot placement of DrawColorScreen: row 4 is slot 0, row 19 slot 15. Row 20,
    // the blank line, would match no branch and merely redraw.
    if (row >= 4 && row <= 19) {
      int slot = row - 4;
      pw.colorScheme[slot] = static_cast<int16_t>(NextColorValue(slot, pw.colorScheme[slot]));
    } else if (row == 21) {
      // Only the colours are replaced in the record as the file holds it now; the caller's copy is
      // refreshed with the whole record written.
      settings = ChangeSettings([](PersonalSettings& s) { s.colors = pw.colorScheme; });
      return;
    } else if (row == 22) {
      SetDefaultColors();
    } else if (choice.command == kResultEsc) {
      return;
    }
  }
}
