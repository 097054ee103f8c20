/*
 * Turns a text file of entries into fixed-width records, then three such records at a time into
 * one entry; dropping comments and empty lines first is what keeps the groups of three aligned.
 */
#include "store/macro_file.h"

#include <string_view>

#include "store/money.h"
#include "store/textfile.h"

namespace {

std::string_view LineText(const uint8_t* line) {
  return std::string_view(reinterpret_cast<const char*>(line), kMacroLineWidth);
}

}  // namespace

// Only column one is tested: a line of blanks, or one with blanks before its apostrophe, counts as
// content.
bool IsContentLine(const std::string& line) { return !line.empty() && line[0] != '\''; }

int64_t CopyContentLines(const std::string& macroName, const std::string& scratchName) {
  TextReader macro(macroName);
  ScratchRecordWriter lines(scratchName, kMacroLineWidth);
  int64_t count = 0;
  std::string line;
  while (macro.ReadLine(line, kMacroLineWidth)) {
    if (!IsContentLine(line)) continue;
    lines.WriteText(line);
    ++count;
  }
  lines.Close();
  return count;
}

LedgerEntry EntryFromGroup(const std::string& date, const uint8_t* codeLine, const uint8_t* amountLine,
                           const uint8_t* noteLine) {
  // Each pointer must have 80 readable bytes, as no terminator is looked for.
  LedgerEntry entry;
  entry.date = Fit(date, 8);
  entry.code = Fit(UpperCase(Trim(LineText(codeLine))).substr(0, kCodeSize), kCodeSize);
  entry.amount = MoneyFromText(Trim(LineText(amountLine)));
  entry.note = std::string(LineText(noteLine).substr(0, kNoteSize));
  return entry;
}
