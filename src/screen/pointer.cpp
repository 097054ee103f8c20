/*
 * Reads keys from the console and turns them into row choices or command codes. PointerSelect
 * keeps the pointer moving until ENTER picks the current row or CommandCode recognises a key, and
 * other keys just go round the loop again. The small helpers pass straight through to the one
 * console object.
 */
#include "screen/pointer.h"

#include "platform/ascii.h"
#include "platform/console.h"

Key ReadKey() { return TheConsole().ReadKey(); }
bool KeyPressed() { return TheConsole().KeyPressed(); }
void Beep() { TheConsole().Beep(); }
void Pause(int seconds) { TheConsole().Pause(seconds); }

char UpperChar(Key k) {
  if (k.Extended()) return 0;
  return AsciiUpper(static_cast<char>(k.ch));
}

// `upper` must be a capital, since only the key is converted: a lower-case letter here would match
// nothing.
bool IsLetter(Key k, char upper) { return !k.Extended() && UpperChar(k) == upper; }

PointerResult CommandCode(Key key) {
  // A key marked as typed gives no command, even when it is a blank or an h.
  if (key.typed) return kResultNone;
  if (!key.Extended()) {
    switch (key.ch) {
      case 27: return kResultEsc;
      case 9: return kResultTab;
      case ' ': return kResultSpace;
      case 'h': case 'H': return kResultHide;
    }
    return kResultNone;
  }
  switch (key.scan) {
    case kScanPgDn: return kResultPgDn;
    case kScanPgUp: return kResultPgUp;
    case kScanRight: return kResultRight;
    case kScanIns: return kResultIns;
    case kScanDel: return kResultDel;
    case kScanEnd: return kResultEnd;
    case kScanHome: return kResultHome;
    case kScanLeft: return kResultEsc;
  }
  // Relies on the scan codes of F1 to F10 being consecutive: F3 is two past F1 and gives 603.
  if (key.scan >= kScanF1 && key.scan <= kScanF10) return static_cast<PointerResult>(kResultF1 + (key.scan - kScanF1));
  return kResultNone;
}

PointerChoice PointerSelect(int firstRow, int column, int lastRow, int fg, int bg) {
  SetColors(fg, bg);
  int row = firstRow;
  PutCharAt(row, column, 16);
  while (true) {
    Key key = ReadKey();
    if (key.Extended() && (key.scan == kScanUp || key.scan == kScanDown)) {
      // The old mark goes before `row` changes, while its place is still known.
      PutCharAt(row, column, 0);
      row += key.scan == kScanUp ? -1 : 1;
      if (row < firstRow) row = lastRow;
      if (row > lastRow) row = firstRow;
      PutCharAt(row, column, 16);
      continue;
    }
    if (IsEnter(key)) return {kResultNone, row};
    if (PointerResult command = CommandCode(key); command != kResultNone) return {command, 0};
  }
}
