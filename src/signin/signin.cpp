/*
 * Guards the program with an optional passcode and shows the reminder screen. SignIn stamps the
 * start date, asks for the passcode, applies the settings and then decides on the reminders;
 * HideScreen blanks the screen and goes through the same sign-in. A third wrong passcode leaves by
 * throwing ProgramEnd, which passes through HideScreen too, so callers of either must let it reach
 * the program's end.
 */
#include "signin/signin.h"

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/history.h"
#include "store/settings.h"

void SignIn() {
  const std::string today = TheConsole().SystemDate();
  std::string keptDate;
  // the start date noted at every start is no step of history: an undo is for the user's changes
  const PersonalSettings settings = [&] {
    const StepName notKept({.kind = StepKind::kNotKept});
    return ChangeSettings([&](PersonalSettings& s) {
      // The old date must be taken before it is overwritten, because the monthly reminder test
      // below compares it with today.
      keptDate = s.lastStartDate;
      s.lastStartDate = today;
    });
  }();
  if (settings.passcodeCheck != 0) {
    int failures = 0;
    while (true) {
      WriteAt(12, 26, "passcode please");
      SetColors(0, 0);  // what is typed cannot be seen
      std::string typed;
      int lastKey = 0;
      // `lastKey` is not looked at, so whichever key ends the edit submits what was typed.
      EditField(1, typed, 12, 41, 4, lastKey);
      if (PasscodeMatches(settings, typed)) break;
      Beep();
      ++failures;
      SetColors(7, 0);
      WriteAt(14, 20, "Invalid passcode. Try again.");
      if (failures == 3) {
        ClearScreen();
        SetColors(14, 12);
        WriteAt(12, 20, " Sorry. (Three strikes and 'yer OUT!) ");
        SetColors(7, 0);
        Pause(3);
        ClearScreen();
        TheConsole().Flush();
        throw ProgramEnd{1};
      }
    }
  }
  ApplySettings(settings);
  // Mode 0 shows the reminders at every sign-in and mode 1 at none; otherwise a change of month
  // decides: a kept "03-28" against today's "04-02" is due, against "03-30" it is not.
  bool due = settings.reminderMode == 0 ||
             (settings.reminderMode != 1 && keptDate.substr(0, 2) != today.substr(0, 2));
  if (due) ShowReminders();
}

void ShowReminders() {
  PersonalSettings settings = LoadSettings();
  DrawBox({4, 10, 17, 68}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kMainFg), Color(kMainBg)});
  WriteAt(4, 13, " Don't Forget... ");
  // Ten reminders fill rows 6 to 15, inside the box's border on rows 4 and 17.
  for (int k = 1; k <= 10; ++k) {
    const Reminder& r = settings.reminders[k - 1];
    WriteAt(5 + k, 14, r.date + " " + r.text);
  }
  WriteAt(17, 13, " Today is: " + TheConsole().SystemDate() + " ");
  if (!pw.editorGiven) WriteAt(20, 10, " No editor specified on command line. Will try: " + pw.editorCommand + " ");
  WriteAt(22, 21, " Press F10 at main screen to run SETUP ");
  WriteAt(23, 21, "   Press any key to clear this screen  ");
  ReadKey();
}

void HideScreen() {
  SetColors(7, 0);
  ClearScreen();
  WriteAt(12, 35, "any key...");
  ReadKey();
  SignIn();
}
