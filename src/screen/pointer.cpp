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

bool IsLetter(Key k, char upper) { return !k.Extended() && UpperChar(k) == upper; }

int CommandCode(Key key) {
  if (!key.Extended()) {
    switch (key.ch) {
      case 27: return kResultEsc;
      case 9: return kResultTab;
      case ' ': return kResultSpace;
      case 'h': case 'H': return kResultHide;
    }
    return 0;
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
  if (key.scan >= kScanF1 && key.scan <= kScanF10) return 600 + (key.scan - kScanF1 + 1);
  return 0;
}

void PointerSelect(int firstRow, int column, int lastRow, int fg, int bg, int& result) {
  SetColors(fg, bg);
  int row = firstRow;
  PutCharAt(row, column, 16);
  while (true) {
    Key key = ReadKey();
    if (key.Extended() && (key.scan == kScanUp || key.scan == kScanDown)) {
      PutCharAt(row, column, 0);
      row += key.scan == kScanUp ? -1 : 1;
      if (row < firstRow) row = lastRow;
      if (row > lastRow) row = firstRow;
      PutCharAt(row, column, 16);
      continue;
    }
    if (IsEnter(key)) {
      result = row;
      return;
    }
    int code = CommandCode(key);
    if (code != 0) {
      result = code;
      return;
    }
  }
}
