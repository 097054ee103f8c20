/*
 * Draws a fixed page of navigation help and waits on it for a key. M and A, in either case, open
 * the manual or the about text in the file browser; when that returns, the loop draws the page
 * afresh, as it does after any key without a meaning here. ESC leaves.
 */
#include "utility_screens/help.h"

#include <string>

#include "globals/globals.h"
#include "globals/shipped.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "utility_screens/file_browser.h"

namespace {

void DrawHelpPage() {
  static const std::string kBar = Cp437("│");
  // The texts are std::string because row 14 holds a zero byte where row 11 has the right arrow; a
  // plain C string would end there. kBar has to stand before the table, which is built from it.
  static const struct {
    int row;
    std::string text;
  } kLines[] = {
      {4, "Select items on screen by pointing with this cursor \x10. Use the Up and"},
      {5, "Down arrow keys to move cursor up and down. Use the Page Up and Page"},
      {6, "Down keys to switch to the next or previous screenful of data. Press"},
      {7, "the ENTER key to select the item or execute the function that the"},
      {8, "cursor is pointing to."},
      {10, "Always see the top line of the screen for available functions. Note"},
      {11, "the arrow key indicator  " + kBar + "\x1b\x12\x1a" + kBar + ". This indicates which of the keys work"},
      {12, "at a particular screen. For instance, press the right arrow (\x1a) to"},
      {13, "activate the category system from the main screen. Once you are in the"},
      {14, "category system, the right arrow is no longer shown as an option " + kBar + "\x1b\x12" +
               std::string(1, '\0') + kBar},
      {15, "because it does not do anything there."},
      {17, "Not noted on screen: Pressing <F5> at the main screen re-sorts the "},
      {18, "data file. Pressing the space bar activates a small calculator. Press"},
      {19, "the letter h to quickly hide the screen."},
      {21, "         PLEASE READ THE MANUAL FOR ADDITIONAL INFORMATION!"},
  };
  DrawFrame(kBarHelp, Color(kMainBarFg), Color(kMainBarBg));
  DrawBox({2, 1, 23, 80}, {.line = BoxLine::kNone, .fill = 176}, {Color(kAltBarFg), Color(kAltBarBg)});
  // Painted over the shaded box, so it must come second. Its inside is rows 4 to 21 and columns 5
  // to 76: a text starting at column 6 has room for 71 characters.
  DrawBox({3, 4, 22, 77}, {.line = BoxLine::kDouble}, {Color(kMainFg), Color(kMainBg)});
  WriteAt(3, 6, " Navigation ");
  SetColors(Color(kHighlight2), Color(kMainBg));
  for (const auto& line : kLines) WriteAt(line.row, 6, line.text);
}

}  // namespace

void HelpScreen() {
  while (true) {
    DrawHelpPage();
    Key key = ReadKey();
    char letter = UpperChar(key);
    // A page of 22 lines fills rows 2 to 23, between the browser's heading and its two bars.
    if (letter == 'M') BrowseFile(ShippedFile(kManualFileName), 22);
    else if (letter == 'A') BrowseFile(ShippedFile(kAboutFileName), 22);
    else if (IsEsc(key)) return;
  }
}
