/*
 * Runs a one-line text editor and a date prompt on the console. Keys arrive one at a time from
 * ReadKey. The editor turns each into a single number and sends it down one chain of tests,
 * working on a blank-padded buffer; the caller's string is set only once the loop ends. The prompt
 * builds its date as text, checks it against the open year and offers it again until ENTER or ESC.
 */
#include "screen/field.h"

#include <cstdlib>

#include "globals/globals.h"
#include "platform/console.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/money.h"

namespace {

// Extended keys become negative so they cannot collide with characters: scan code 83 gives -83,
// while the character 83 stays 83.
int KeyCode(Key k) { return k.Extended() ? -static_cast<int>(k.scan) : k.ch; }

// Whether the typed date "MM-DD-YY" is a real date of `year`: month and day in
// digits, the day within its month.
bool IsRealDate(const std::string& date, int year) {
  // Digits are checked first because the arithmetic below relies on them; the separators are not
  // looked at, since PromptDate sets them itself.
  for (size_t i : {0, 1, 3, 4})
    if (date[i] < '0' || date[i] > '9') return false;
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

void PrintFrom(const std::string& buffer, int row, int column, int pos) {
  ShowCursor(false);
  WriteAt(row, column + pos - 1, std::string_view(buffer).substr(static_cast<size_t>(pos - 1)));
}

}  // namespace

void EditField(int mode, std::string& text, int row, int column, int width, int& lastKey) {
  if (width < 1) width = 1;
  bool insert = false;
  SetCursorInsertShape(false);
  std::string buffer = Fit(text, static_cast<size_t>(width));
  WriteAt(row, column, buffer);
  int pos = 1;
  bool done = false;
  while (!done) {
    GotoRowColumn(row, column + pos - 1);
    ShowCursor(true);
    const Key key = ReadKey();
    const int code = KeyCode(key);
    auto at = static_cast<size_t>(pos - 1);
    // This test comes before the control keys, so a character typed as text is stored even when
    // its code equals one of theirs. In mode 1 a refused character is swallowed here and does not
    // end the edit.
    if (key.typed || (code >= 32 && code <= 254)) {
      bool allowed = mode != 1 || (code >= '0' && code <= '9') || code == '.' || code == '-';
      if (allowed) {
        if (insert) {
          // Dropping the last character keeps the buffer at the field's width: X inserted at
          // position 2 of "abcd" gives "aXbc".
          buffer.insert(at, 1, static_cast<char>(code));
          buffer.pop_back();
          PrintFrom(buffer, row, column, pos);
        } else {
          buffer[at] = static_cast<char>(code);
          ShowCursor(false);
          PutCharAt(row, column + pos - 1, static_cast<uint8_t>(code));
        }
        ++pos;
      }
    } else if (code == kBackspace) {
      // In the first column this gives 0: nothing is erased, and the clamp below puts the cursor
      // back on 1.
      --pos;
      if (pos >= 1) {
        at = static_cast<size_t>(pos - 1);
        if (insert) {
          buffer.erase(at, 1);
          buffer += ' ';
        } else {
          buffer[at] = ' ';
        }
        PrintFrom(buffer, row, column, pos);
      }
    } else if (code == kEnter || code == kEsc) {
      lastKey = code;
      done = true;
    } else if (code == -kScanLeft) {
      --pos;
    } else if (code == -kScanRight) {
      ++pos;
    } else if (code == -kScanHome) {
      pos = 1;
    } else if (code == -kScanEnd) {
      // From a 0-based index to the 1-based column after the text: "abc" gives 2, then 4. A full
      // field is clamped to its last column.
      size_t last = buffer.find_last_not_of(' ');
      pos = last == std::string::npos ? 1 : static_cast<int>(last) + 2;
    } else if (code == -kScanIns) {
      insert = !insert;
      SetCursorInsertShape(insert);
    } else if (code == -kScanDel) {
      buffer.erase(at, 1);
      buffer += ' ';
      PrintFrom(buffer, row, column, pos);
    } else {
      done = true;  // any other key ends the edit and keeps what was typed
    }
    if (pos > width) pos = width;
    if (pos < 1) pos = 1;
  }
  text = TrimLeft(buffer);
  ShowCursor(false);
  SetCursorInsertShape(false);
}

void PromptDate(int row, int column, std::string& date) {
  const std::string year = pw.openYear.substr(2, 2);
  auto today = [&] { return TheConsole().SystemDate().substr(0, 6) + year; };
  auto typed = [](Key k) { return static_cast<char>(k.Extended() ? 0 : k.ch); };
  std::string current = today();
  while (true) {
    WriteAt(row, column, current);
    Key key = ReadKey();
    if (IsEnter(key) || IsEsc(key)) {
      date = current;
      return;
    }
    std::string d(1, key.ch == '1' ? '1' : '0');
    WriteAt(row, column, "        ");
    WriteAt(row, column, d);
    d += typed(ReadKey());
    d += '-';
    WriteAt(row, column, d);
    Key dayKey = ReadKey();
    char first = typed(dayKey);
    // No day starts with a digit above 3, so 7 becomes "07" without waiting for a second key.
    if (ReadNumber(std::string(1, first)) > 3) {
      d += '0';
      d += first;
    } else {
      d += first;
      WriteAt(row, column, d);
      d += typed(ReadKey());
    }
    d += '-';
    d += year;
    WriteAt(row, column, d);
    if (!IsRealDate(d, std::atoi(pw.openYear.c_str()))) {
      Beep();
      current = today();
    } else {
      current = d;
    }
  }
}
