/*
 * Holds key sequences that each make one kind of change to the program's files, and the folder
 * they start from. ChangesFixture has to run first, then AddChangeKeys queues a sequence, and
 * YearFiles picks the year's two files out of a folder's contents for comparing. The sequences
 * count arrow presses and answer prompts for the fixture's own records, so table and fixture have
 * to change together.
 */
#include "support/program_changes.h"

#include "store/settings.h"

const std::vector<KeyedChange>& KeyedChanges() {
  static const std::vector<KeyedChange> kChanges = {
      {"new entry", "<INS>e<ENTER><ENTER>12<ENTER><ENTER><ENTER>"},
      {"entry edited and saved", "<ENTER><DOWN><DOWN><DOWN><ENTER>changed<ENTER><F2>"},
      {"entry deleted", "<ENTER><DEL>y"},
      {"re-sort", "<F5>"},
      {"re-sort stopped by ESC", "<F5>|<ESC>", 3},
      {"category added", "<RIGHT><INS>Zulu<ENTER>ZZ<ENTER>"},
      {"category edited and its entries recoded", "<RIGHT><F3><ENTER>Alpha two<ENTER>XY<ENTER>"},
      {"category removed with its entries", "<RIGHT><DEL><ENTER>yy"},
      {"year created", "<F9><UP><ENTER>y"},
      {"macro played", "<F3><ENTER><ENTER><ENTER><ENTER>", 0, true},
      {"user name set", "<F10><ENTER>Ann<ENTER><ESC>"},
      {"passcode set", "<F10><DOWN><DOWN><ENTER>1234<ENTER><ESC>"},
      {"currency set", "<F10><DOWN><DOWN><DOWN><ENTER>#<ENTER><ESC>"},
      {"colours saved", "<F10><DOWN><DOWN><DOWN><DOWN><ENTER><ENTER><UP><UP><ENTER><ESC>"},
      {"scratch path set", "<F10><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><ENTER>/tmp/<ENTER><ESC>"},
      {"reminder mode stepped", "<F10><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><ENTER><ESC>"},
      {"reminder set", "<F10><UP><ENTER>01-01-2027<ENTER>new year<ENTER><ESC>"},
  };
  return kChanges;
}

void ChangesFixture(int entries) {
  EmptyFolder();
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  SaveSettings(s);
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
  std::vector<LedgerEntry> year;
  const char* codes[] = {"AB", "CD", "EF"};
  for (int i = 0; i < entries; ++i) {
    // Steps of 7 within 28 give days 1, 8, 15 and 22 and then 1 again, so from the fifth entry on
    // the dates repeat out of order.
    std::string day = std::to_string(1 + (i * 7) % 28);
    // Amounts run through both signs and zero: six entries get -300, -200, -100, 0, 100 and 200.
    year.push_back(Entry("11-" + (day.size() < 2 ? "0" + day : day) + "-26", codes[i % 3], (i - entries / 2) * 100,
                         "note " + std::to_string(i)));
  }
  WriteEntries("2026PWL.DAT", year);
  // one entry: each entry of a play is a change of its own (a play of more
  // keeps those already posted when it fails)
  WriteFileBytes("standard.mcr", "' a bill\r\nUT\r\n-62.5\r\npower\r\n");
}

void AddChangeKeys(HeadlessConsole& console, const KeyedChange& change) {
  const std::string keys = change.keys;
  // Without a bar the position is npos and the whole text is queued at once. "<F5>|<ESC>" with a
  // gap of 3 queues F5, three polls that find no key, then ESC.
  const size_t bar = keys.find('|');
  console.AddKeys(keys.substr(0, bar));
  if (bar != std::string::npos) {
    console.AddPollGap(change.pollGap);
    console.AddKeys(keys.substr(bar + 1));
  }
}

std::pair<std::string, std::string> YearFiles(const FolderContents& files, const std::string& year) {
  auto bytes = [&](const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
  };
  return {bytes(year + "CATS.DAT"), bytes(year + "PWL.DAT")};
}
