#include "utility_screens/setup.h"

#include <string>

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/history.h"
#include "store/money.h"
#include "store/settings.h"
#include "utility_screens/colors.h"

namespace {

// A stored text as it shows: zero bytes are blanks, so they are edited as blanks.
std::string Shown(std::string text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

// A text field of the record edited in place, cut or padded to its width.
void EditText(int mode, std::string& field, int row, int column, int width) {
  std::string text = Shown(field);
  int lastKey = 0;
  EditField(mode, text, row, column, width, lastKey);
  field = Fit(text, static_cast<size_t>(width));
}

void Notes(int top, int bottom, const char* const* lines) {
  DrawBox({top, 8, bottom, 68}, {.line = BoxLine::kDouble, .shadow = true}, {15, 0});
  for (int row = top + 1; row < bottom; ++row) WriteAt(row, 12, lines[row - top - 1]);
}

void DrawSetup(const PersonalSettings& s) {
  SetColors(7, 0);
  ClearScreen();
  DrawBox({2, 6, 21, 72}, {.line = BoxLine::kDouble, .shadow = true}, {7, 0});
  WriteAt(3, 10, "Current User name: " + Fit(s.userName, 28));
  WriteAt(5, 10, s.passcodeCheck == 0 ? "Current passcode :  0" : "Current passcode :  ****");
  WriteAt(6, 10, "Currency Character = " + std::string(1, s.currencyChar));
  WriteAt(7, 10, "Change Screen Colors?");
  WriteAt(9, 10, "Scratch File Path : " + Fit(s.scratchPath, 30));
  WriteAt(10, 10, "Show Reminders on Start-Up? " + ReminderModeText(s.reminderMode));
  for (int k = 0; k < 10; ++k) {
    const Reminder& r = s.reminders[k];
    WriteAt(11 + k, 10, "Remember: " + Fit(r.date, 10) + " " + Fit(r.text, 40));
  }
}

int NextReminderMode(int mode) {
  // Always, then On New Month, then Never, then Always again
  if (mode == 0) return 2;
  if (mode == 1) return 0;
  return 1;
}

// The system's plain line input at row, column: typed characters echo,
// Backspace takes the last one back, ENTER ends. At most `limit` characters.
std::string ReadPlainLine(int row, int column, size_t limit) {
  std::string line;
  GotoRowColumn(row, column);
  ShowCursor(true);
  while (true) {
    Key key = ReadKey();
    if (IsEnter(key)) break;
    if (key.IsControl(kBackspace) || key.IsControl(127)) {
      if (line.empty()) continue;
      line.pop_back();
      PutCharAt(row, column + static_cast<int>(line.size()), ' ');
    } else if ((key.typed || key.ch >= 32) && line.size() < limit) {
      PutCharAt(row, column + static_cast<int>(line.size()), key.ch);
      line += static_cast<char>(key.ch);
    }
    GotoRowColumn(row, column + static_cast<int>(line.size()));
  }
  ShowCursor(false);
  return line;
}

}  // namespace

void SetupScreen() {
  static const char* const kPasscodeNotes[] = {
      " NOTE: make passcode of numbers 0 through 9 ONLY.    ",
      " Maximum of 4 characters long, no spaces.  (ie: 1234)",
      " NOTE: Set Passcode to <zero> to skip upon start-up. ",
      " If forgotten, delete the file -> PERSONAL.DAT.      ",
  };
  static const char* const kScratchNotes[] = {
      " This program makes extensive use of temporary files.",
      " If you have a RAM drive set up, try using it for    ",
      " handling these Scratch Files. Save wear and tear on ",
      " your hard disk!                                     ",
      " Format: [drive letter]:\\ (ie: D:\\) * See the manual *",
  };
  static const char* const kReminderNotes[] = {
      " NOTE: Reminder DATE must be in format MM-DD-YYYY    ",
      " (however, only the first two characters (month) are ",
      " used by the program to remind you of things).       ",
      " * See the manual for more information *             ",
  };
  std::string passcodeText;  // what was typed on the passcode line during this visit
  // What the screen shows; each change is made to the field in the file as
  // it is then, so that another program's changes of other fields stay.
  PersonalSettings s = LoadSettings();
  const StepName step({.kind = StepKind::kSetup});  // each field changed is a step of its own
  while (true) {
    DrawSetup(s);
    const PointerChoice choice = PointerSelect(3, 8, 20, 15, 0);
    const int row = choice.row;  // 0 with a command key
    if (row == 3) {
      std::string name = s.userName;
      EditText(0, name, 3, 29, 28);
      pw.userName = name;
      s = ChangeSettings([&](PersonalSettings& now) { now.userName = name; });
    } else if (row == 5) {
      Notes(6, 11, kPasscodeNotes);
      SetColors(0, 0);  // the digits typed are not seen
      int lastKey = 0;
      EditField(1, passcodeText, 5, 29, 4, lastKey);
      int64_t passcode = RoundWhole(ReadNumber(passcodeText));  // four characters: always in range
      const int16_t check = passcode == 0 ? 0 : PasscodeDigest(passcode);
      s = ChangeSettings([&](PersonalSettings& now) { now.passcodeCheck = check; });
    } else if (row == 6) {
      std::string currency(1, s.currencyChar);
      EditText(0, currency, 6, 31, 1);
      pw.currencyChar = currency[0];
      s = ChangeSettings([&](PersonalSettings& now) { now.currencyChar = currency[0]; });
    } else if (row == 7) {
      ColorConfiguration(s);
      s = LoadSettings();
    } else if (row == 9) {
      Notes(17, 23, kScratchNotes);
      WriteAt(9, 30, std::string(30, ' '));
      pw.scratchPath = ReadPlainLine(9, 30, 42);  // as far as the box's right border
      s = ChangeSettings([&](PersonalSettings& now) { now.scratchPath = Fit(pw.scratchPath, 30); });
    } else if (row == 10) {
      const auto mode = static_cast<int16_t>(NextReminderMode(s.reminderMode));  // the one after the mode shown
      s = ChangeSettings([&](PersonalSettings& now) { now.reminderMode = mode; });
    } else if (row >= 11 && row <= 20) {
      Reminder r = s.reminders[row - 11];
      Notes(3, 8, kReminderNotes);
      EditText(1, r.date, row, 20, 10);
      EditText(0, r.text, row, 31, 40);
      s = ChangeSettings([&](PersonalSettings& now) { now.reminders[row - 11] = r; });
    } else if (choice.command == kResultEsc) {
      return;
    }
  }
}
