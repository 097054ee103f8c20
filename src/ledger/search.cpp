#include "ledger/search.h"

#include <optional>

#include "ledger/edit_entry.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"

namespace {

constexpr size_t kNoteAt = 18;

uint8_t Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : static_cast<uint8_t>(c); }

void AskSearchText() {
  SetColors(Color(kMainFg), Color(kMainBg));
  ClearScreen();
  DrawFrame(kBarSearch, Color(kAltBarFg), Color(kAltBarBg));
  DrawBox(8, 15, 13, 63, 0, 2, Color(kInfoFg), Color(kInfoBg), 1);
  WriteAt(9, 17, "This utility will search the note field");
  WriteAt(10, 17, "in all your records to find the group of");
  WriteAt(11, 17, "characters you enter below. You may enter an ");
  WriteAt(12, 17, "entire word, or just the first part of a word.");
  DrawBox(16, 15, 18, 63, 0, 2, Color(kInfoFg), Color(kInfoBg), 1);
  WriteAt(17, 17, "Find what?: ");
  int lastKey = 0;
  EditField(0, pw.searchText, 17, 31, 20, lastKey);
  pw.searchText = UpperCase(Trim(pw.searchText));
}

void ClearStatusLine() { DrawBox(23, 1, 23, 80, 0, 0, Color(kInfoFg), Color(kInfoBg), 0); }

void ShowScanStatus(int64_t number, int64_t count) {
  std::string line = "Searching For -> ";
  line += pw.searchText;
  line += " : Looking at record: " + PlainNumber(number) + " of " + PlainNumber(count);
  SetColors(Color(kInfoFg), Color(kInfoBg));
  WriteAt(23, 2, line);
}

void ShowMatch(const LedgerEntry& entry) {
  Beep();
  DrawBox(2, 1, 22, 80, 0, 0, Color(kMainFg), Color(kMainBg), 0);
  DrawBox(8, 15, 13, 63, 0, 2, Color(kInfoFg), Color(kInfoBg), 1);
  std::string name(16, ' ');  // a code without a category shows no name
  CategoryName(entry.code, name);
  WriteAt(9, 19, entry.date);
  WriteAt(10, 19, entry.code);
  WriteAt(10, 21, "  " + name);
  WriteAt(11, 19, std::string(1, pw.currencyChar));
  SetForeground(entry.amount < 0 ? Color(kNegativeFg) : Color(kPositiveFg));
  Write(FormatAbsAmount(entry.amount));
  SetForeground(Color(kInfoFg));
  WriteAt(12, 19, entry.note);
}

}  // namespace

bool NoteMatches(std::string_view note, std::string_view searchText) {
  // The word read so far runs from the last blank; it matches when it, or it
  // without its first character, equals the search text. So the text must
  // stand at the start of a word or one character after it.
  if (searchText.find(' ') != std::string_view::npos) return false;
  if (searchText.empty()) return note.find(' ') != std::string_view::npos;
  const size_t length = searchText.size();
  const auto first = static_cast<uint8_t>(searchText[0]);
  for (size_t p = 0; p + length <= note.size(); ++p) {
    if (Upper(note[p]) != first) continue;
    if (p >= 2 && note[p - 1] != ' ' && note[p - 2] != ' ') continue;
    size_t i = 1;
    while (i < length && Upper(note[p + i]) == static_cast<uint8_t>(searchText[i])) ++i;
    if (i == length) return true;
  }
  return false;
}

void SearchNotes(const std::string& fileName) {
  AskSearchText();
  ClearStatusLine();
  std::optional<MappedFile> file(std::in_place, fileName);
  // The count stays as the scan found it: after a deletion the records past
  // the new end read as zeros, which never match.
  const int64_t count = RecordCount(file->size(), kEntrySize);
  uint8_t record[kEntrySize];
  // The status line is brought up to date whenever the screen is about to
  // show it; between frames nobody could see it change.
  bool statusStale = false;
  for (int64_t k = 1; k <= count; ++k) {
    file->CopyRecord(k - 1, kEntrySize, record);
    if (KeyPressed() && IsEsc(ReadKey())) return;
    statusStale = true;
    if (TheConsole().FrameDue()) {
      ShowScanStatus(k, count);
      statusStale = false;
      TheConsole().Tick();
    }
    if (!NoteMatches(std::string_view(reinterpret_cast<const char*>(record + kNoteAt), 40), pw.searchText)) continue;
    ShowScanStatus(k, count);
    statusStale = false;
    ShowMatch(DecodeEntry(record));
    int result = 0;
    PointerSelect(1, 1, 1, Color(kAltBarBg), Color(kAltBarBg), result);  // a key, with no pointer to be seen
    if (result == kResultEsc) return;
    if (result == kResultF3) {
      DrawBox(2, 1, 22, 80, 0, 0, Color(kMainFg), Color(kMainBg), 0);
      file.reset();
      int64_t n = k;
      EditEntry(n);
      DrawFrame(kBarSearch, Color(kAltBarFg), Color(kAltBarBg));
      DrawBox(2, 1, 22, 80, 0, 0, Color(kMainFg), Color(kMainBg), 0);
      ClearStatusLine();
      file.emplace(fileName);
      k = n - 1;  // the editor's record is read again
      continue;
    }
    DrawFrame(kBarSearch, Color(kAltBarFg), Color(kAltBarBg));
    ClearStatusLine();
    std::string line = "Searching For: ";
    line += pw.searchText;
    line += " Looking at record: " + PlainNumber(k) + " of " + PlainNumber(count);
    WriteAt(23, 5, line);
  }
  if (statusStale) ShowScanStatus(count, count);
}
