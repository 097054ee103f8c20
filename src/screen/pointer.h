// The key reader with its on-screen pointer, and the keyboard helpers every screen uses.
#pragma once
#include "platform/keys.h"

// Results of PointerSelect besides a row (rows are below 100).
enum PointerResult {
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

// Shows the pointer (►) at `column` on `firstRow`, moves it with Up and Down
// (wrapping at both ends) and sets `result` to the pointer's row on ENTER or
// to the code of a command key. Every other key is ignored.
void PointerSelect(int firstRow, int column, int lastRow, int fg, int bg, int& result);

// The command code of a key, or 0 when PointerSelect ignores it.
int CommandCode(Key key);

// Keyboard and time, through the console.
Key ReadKey();
bool KeyPressed();
void Beep();
void Pause(int seconds);

// Whether a key is ESC, ENTER, or the given letter in either case.
inline bool IsEsc(Key k) { return k.ch == 27; }
inline bool IsEnter(Key k) { return k.ch == 13; }
bool IsLetter(Key k, char upper);
// The key's character in upper case (0 for an extended key).
char UpperChar(Key k);
