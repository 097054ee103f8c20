// The key reader with its on-screen pointer, and the keyboard helpers every screen uses.
#pragma once
#include "platform/keys.h"

// The command keys of PointerSelect, by the codes the screens have always used.
enum PointerResult {
  kResultNone = 0,  // no command key: ENTER on a row, or a key PointerSelect ignores
  kResultPgDn = 100,
  kResultPgUp = 200,
  kResultRight = 300,
  kResultIns = 302,
  kResultDel = 303,
  kResultEnd = 500,
  kResultF1 = 601,  // F1 to F10 are 601 to 610
  kResultF2 = 602,
  kResultF3 = 603,
  kResultF4 = 604,
  kResultF5 = 605,
  kResultF6 = 606,
  kResultF7 = 607,
  kResultF8 = 608,
  kResultF9 = 609,
  kResultF10 = 610,
  kResultHome = 800,
  kResultEsc = 900,  // ESC and the Left arrow
  kResultTab = 999,
  kResultSpace = 1000,
  kResultHide = 10000,  // h or H
};

// What the user chose at the pointer: a row with ENTER, or a command key; never both.
struct PointerChoice {
  PointerResult command = kResultNone;  // kResultNone when ENTER chose `row`
  int row = 0;                          // the pointer's row on ENTER, 0 with a command key
  bool IsRow() const { return command == kResultNone; }
};

// Shows the pointer (►) at `column` on `firstRow`, moves it with Up and Down
// (wrapping at both ends) and returns the pointer's row on ENTER or the
// command key. Every other key is ignored. Leaves the colours at fg on bg.
PointerChoice PointerSelect(int firstRow, int column, int lastRow, int fg, int bg);

// The command of a key, or kResultNone when PointerSelect ignores it.
PointerResult CommandCode(Key key);

// Keyboard and time, through the console.
Key ReadKey();
bool KeyPressed();
void Beep();
void Pause(int seconds);

// Whether a key is ESC, ENTER, or the given letter in either case.
inline bool IsEsc(Key k) { return k.IsControl(kEsc); }
inline bool IsEnter(Key k) { return k.IsControl(kEnter); }
bool IsLetter(Key k, char upper);
// The key's character in upper case (0 for an extended key).
char UpperChar(Key k);
