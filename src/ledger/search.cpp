#include "ledger/search.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "globals/globals.h"
#include "ledger/edit_entry.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "screen/field.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/record.h"

namespace {

// ESC is looked for, and a key waiting dropped, once in this many records:
// a fraction of a millisecond apart, and cheap beside the records themselves.
constexpr int64_t kPollEvery = 64;

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));

// The longest text the quick look takes: it looks at sixteen places from
// place 25 - length at the last, and reads their last characters up to the
// note's end.
constexpr size_t kQuickLength = 25;

// The search text made ready for scanning many notes.
struct SearchPattern {
  std::string text;          // upper case
  bool hasBlank = false;     // then nothing matches: the word read never holds a blank
  bool quick = false;        // whether stored notes can be looked at sixteen places at a time
  Bytes16 first{}, last{};   // its first and last characters in every place, bit 5 set
  // The quick look takes places 0 to 15, 16 to 31 when the text fits behind
  // them, and the sixteen from lastFrom, which end where the text last fits.
  bool middle = false;
  size_t lastFrom = 0;
};

Bytes16 Splat(uint8_t c) {
  Bytes16 v;
  std::memset(&v, c, sizeof v);
  return v;
}

SearchPattern Prepare(std::string_view text) {
  SearchPattern p;
  p.text = std::string(text);
  p.hasBlank = text.find(' ') != std::string_view::npos;
  p.quick = std::endian::native == std::endian::little && !p.hasBlank && !text.empty() && text.size() <= kQuickLength;
  if (p.quick) {
    p.first = Splat(static_cast<uint8_t>(text.front() | 0x20));
    p.last = Splat(static_cast<uint8_t>(text.back() | 0x20));
    p.middle = text.size() <= kQuickLength - 16;
    p.lastFrom = kQuickLength - text.size();
  }
  return p;
}

// The note search's rule: the word read so far runs from the last blank and
// matches when it, or it without its first character, equals the text. So
// the text must stand at the start of a word or one character after it.
bool MatchesAt(const std::string& text, std::string_view note, size_t p) {
  if (p >= 2 && note[p - 1] != ' ' && note[p - 2] != ' ') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (AsciiUpper(note[p + i]) != text[i]) return false;
  return true;
}

bool Matches(const SearchPattern& pattern, std::string_view note) {
  const std::string& text = pattern.text;
  if (pattern.hasBlank) return false;
  if (text.empty()) return note.find(' ') != std::string_view::npos;  // the word is empty after a blank
  for (size_t p = 0; p + text.size() <= note.size(); ++p)
    if (MatchesAt(text, note, p)) return true;
  return false;
}

Bytes16 Load16(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  return v;
}

// Sixteen places of a stored note from `from`: a byte of ones for each
// place where the text's first and last characters could stand (letter case
// folded by setting bit 5, which lets a few other characters through).
inline Words2 PlacesFrom(const SearchPattern& pattern, const char* stored, size_t from) {
  const Bytes16 fold = Splat(0x20);
  return reinterpret_cast<Words2>(((Load16(stored + from) | fold) == pattern.first) &
                                  ((Load16(stored + from + pattern.text.size() - 1) | fold) == pattern.last));
}

// The places the quick look found, each looked at by the rule.
[[gnu::noinline]] bool FoundPlacesMatch(const SearchPattern& pattern, const char* stored) {
  const std::string_view note(stored, kNoteSize);
  // (without the middle sixteen, the first are looked at twice, to no harm)
  for (size_t from : {size_t{0}, pattern.middle ? size_t{16} : size_t{0}, pattern.lastFrom}) {
    const Words2 found = PlacesFrom(pattern, stored, from);
    const uint64_t halves[2] = {found[0], found[1]};
    for (int half = 0; half < 2; ++half)
      for (uint64_t bits = halves[half]; bits; bits &= bits - 1) {
        const int byte = __builtin_ctzll(bits) / 8;
        bits &= ~(0x7full << (8 * byte));  // the byte's other bits; the loop clears the last
        if (MatchesAt(pattern.text, note, from + static_cast<size_t>(8 * half + byte))) return true;
      }
  }
  return false;
}

// The rule for a stored note of 40 characters, sixteen places at a time:
// the places where the text could stand are found without a branch, and
// only they are looked at.
inline bool StoredNoteMatches(const SearchPattern& pattern, const char* stored) {
  if (!pattern.quick) return Matches(pattern, std::string_view(stored, kNoteSize));
  Words2 any = PlacesFrom(pattern, stored, 0) | PlacesFrom(pattern, stored, pattern.lastFrom);
  if (pattern.middle) any |= PlacesFrom(pattern, stored, 16);
  if ((any[0] | any[1]) == 0) return false;  // the usual case
  return FoundPlacesMatch(pattern, stored);
}

void AskSearchText() {
  SetColors(Color(kMainFg), Color(kMainBg));
  ClearScreen();
  DrawFrame(kBarSearch, Color(kAltBarFg), Color(kAltBarBg));
  DrawBox({8, 15, 13, 63}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(9, 17, "This utility will search the note field");
  WriteAt(10, 17, "in all your records to find the group of");
  WriteAt(11, 17, "characters you enter below. You may enter an ");
  WriteAt(12, 17, "entire word, or just the first part of a word.");
  DrawBox({16, 15, 18, 63}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(17, 17, "Find what?: ");
  int lastKey = 0;
  EditField(0, pw.searchText, 17, 31, 20, lastKey);
  pw.searchText = UpperCase(Trim(pw.searchText));
}

void ClearStatusLine() { DrawBox({23, 1, 23, 80}, {.line = BoxLine::kNone}, {Color(kInfoFg), Color(kInfoBg)}); }

void ShowScanStatus(int64_t number, int64_t count) {
  std::string line = "Searching For -> ";
  line += pw.searchText;
  line += " : Looking at record: " + PlainNumber(number) + " of " + PlainNumber(count);
  SetColors(Color(kInfoFg), Color(kInfoBg));
  WriteAt(23, 2, line);
}

void ShowMatch(const LedgerEntry& entry) {
  Beep();
  DrawBox({2, 1, 22, 80}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});
  DrawBox({8, 15, 13, 63}, {.line = BoxLine::kDouble, .shadow = true}, {Color(kInfoFg), Color(kInfoBg)});
  ShowEntryFields(entry, 19);
}

}  // namespace

bool NoteMatches(std::string_view note, std::string_view searchText) {
  const SearchPattern pattern = Prepare(searchText);
  if (note.size() != kNoteSize) return Matches(pattern, note);
  return StoredNoteMatches(pattern, note.data());
}

void SearchNotes(const std::string& fileName) {
  AskSearchText();
  ClearStatusLine();
  const SearchPattern pattern = Prepare(pw.searchText);
  // The records in order, a block at a time. The count stays as the scan
  // found it: after a deletion the records past the new end read as zeros,
  // which never match.
  std::optional<RecordReader> reader(std::in_place, fileName, kEntrySize);
  const int64_t count = reader->count();
  const uint8_t* block = nullptr;
  int64_t blockFirst = 1, blockCount = 0;
  const uint8_t zeros[kEntrySize] = {};
  auto recordAt = [&](int64_t k) {
    while (k >= blockFirst + blockCount) {
      blockFirst += blockCount;
      block = reader->NextBlock(blockCount);
      if (!block) {
        blockCount = 0;
        return zeros;
      }
    }
    return block + (k - blockFirst) * kEntrySize;
  };
  // The status line is brought up to date whenever the screen is about to
  // show it; between frames nobody could see it change.
  bool statusStale = false;
  for (int64_t k = 1; k <= count; ++k) {
    const uint8_t* record = recordAt(k);
    statusStale = true;
    if ((k - 1) % kPollEvery == 0) {
      if (KeyPressed() && IsEsc(ReadKey())) return;
      if (TheConsole().FrameDue()) {
        ShowScanStatus(k, count);
        statusStale = false;
        TheConsole().Tick();
      }
    }
    if (!StoredNoteMatches(pattern, EntryView(record).note().data())) continue;
    ShowScanStatus(k, count);
    statusStale = false;
    ShowMatch(DecodeEntry(record));
    // a key, with no pointer to be seen
    const PointerChoice choice = PointerSelect(1, 1, 1, Color(kAltBarBg), Color(kAltBarBg));
    if (choice.command == kResultEsc) return;
    if (choice.command == kResultF3) {
      DrawBox({2, 1, 22, 80}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});
      reader.reset();
      int64_t n = k;
      EditEntry(n);
      DrawFrame(kBarSearch, Color(kAltBarFg), Color(kAltBarBg));
      DrawBox({2, 1, 22, 80}, {.line = BoxLine::kNone}, {Color(kMainFg), Color(kMainBg)});
      ClearStatusLine();
      reader.emplace(fileName, kEntrySize);
      blockFirst = 1;
      blockCount = 0;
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
