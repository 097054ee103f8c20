// Damaged files of every kind — cut short, too long, random bytes, zero
// bytes, dates with letters, colours out of range — open every screen that
// reads them: the program goes on, or ends in order with a file error, but
// nothing else (no crash, no stray exception). A seeded random test.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/errors.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

enum Kind { kEntries, kCategories, kSettings, kMacro, kText, kKinds };
enum Damage { kCut, kTooLong, kRandom, kZeros, kLetterDates, kColours, kDamages };

const char* kKindNames[] = {"entry file", "category file", "settings file", "macro file", "text file"};

// The screens that read each kind of file, as keys from the main screen.
const char* const kVisits[kKinds][4] = {
    {"<PGDN><END><ENTER><PGDN><PGUP><F2>", "<RIGHT><ENTER><END><PGDN><ESC><F6>A<ENTER><ENTER><ENTER><ESC>",
     "<F4>a1<ENTER>12<ENTER>f<DOWN><DOWN><DOWN><DOWN><ENTER>out.txt<ENTER>n", "<F5><INS>e<ENTER><ENTER>5<ENTER><ENTER>"},
    {"<RIGHT><PGDN><PGDN><PGUP><ENTER><ESC>", "<RIGHT><F3><ENTER><ENTER><ENTER>",
     "<F4>s<ENTER>n1<ENTER>12<ENTER>s<DOWN><DOWN><DOWN><ENTER>n", "<RIGHT><DEL><ENTER>yy"},
    {"", "<F10><DOWN><DOWN><DOWN><DOWN><ENTER><ENTER><ESC><ESC>", "<TAB>hx", "<RIGHT><ENTER>"},
    {"<F3><ENTER><ENTER><ENTER><ENTER>", "<F3><ENTER><ENTER><ENTER><ENTER>", "<F3><ENTER><ENTER><ENTER>n", ""},
    {"<F1>m<PGDN><END><DOWN><UP><PGUP><ESC>", "<F1>m<END>p<ENTER><ESC>", "<F1>a<END><ESC>", "<F1>m<HOME><ESC>"},
};

std::string RandomBytes(std::mt19937& random, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

void Fixture() {
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  SaveSettings(s);
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
  std::vector<LedgerEntry> entries;
  for (int i = 0; i < 30; ++i)
    entries.push_back(Entry("12-" + std::to_string(10 + i % 18) + "-26", i % 2 ? "AB" : "CD", (i - 15) * 12345, "note " + std::to_string(i)));
  WriteEntries("2026PWL.DAT", entries);
  WriteFileBytes("standard.mcr", "'bills\r\nUT\r\n-62.5\r\npower\r\n");
  WriteFileBytes("pwl.man", "Manual\r\nline one\r\nline two\r\n");
  WriteFileBytes("aboutpwl.txt", "About\r\ntext\r\n");
}

// The file of a kind, damaged.
void DamageFile(std::mt19937& random, Kind kind, Damage damage) {
  const char* names[] = {"2026PWL.DAT", "2026CATS.DAT", "PERSONAL.DAT", "standard.mcr", "pwl.man"};
  const std::string file = names[kind];
  std::string bytes = ReadFileBytes(file);
  switch (damage) {
    case kCut:
      bytes = bytes.substr(0, bytes.empty() ? 0 : random() % bytes.size());
      break;
    case kTooLong:
      bytes += RandomBytes(random, 1 + random() % 300);
      break;
    case kRandom:
      bytes = RandomBytes(random, random() % 2000);
      break;
    case kZeros:
      bytes.assign(random() % 2 ? bytes.size() : random() % 1000, '\0');
      break;
    case kLetterDates:  // in entries: the date and code characters; elsewhere letters anywhere
      for (size_t i = 0; i < bytes.size(); ++i)
        if (kind == kEntries ? i % 58 < 10 && random() % 3 == 0 : random() % 7 == 0)
          bytes[i] = static_cast<char>("Ax-?\0 9z\xff"[random() % 9]);
      break;
    case kColours:  // in the settings: the colour slots and the mode; elsewhere any bytes at random places
      for (size_t i = kind == kSettings ? 96 : 0; i < (kind == kSettings ? 130 : bytes.size()); ++i)
        if (random() % 2) bytes[i] = static_cast<char>(random() & 0xFF);
      if (kind == kSettings) bytes[628] = static_cast<char>(random() & 0xFF);
      break;
    default:
      break;
  }
  WriteFileBytes(file, bytes);
  if (kind == kSettings && random() % 2 && bytes.size() >= 33) {
    // often without a passcode, so the screens behind the sign-in are reached too
    bytes[31] = bytes[32] = '\0';
    WriteFileBytes(file, bytes);
  }
}

}  // namespace

class DamagedFilesTest : public ScreenTest {};

TEST_F(DamagedFilesTest, ThousandsOfDamagedFilesOpenEveryScreenThatReadsThem) {
  std::mt19937 random(19960315);
  const int runs = 1200;
  int endedWithAFileError = 0;
  for (int i = 0; i < runs; ++i) {
    for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
    Fixture();
    auto kind = static_cast<Kind>(i % kKinds);
    auto damage = static_cast<Damage>(random() % kDamages);
    DamageFile(random, kind, damage);
    const char* visit = kVisits[kind][random() % 4];
    console.reset();
    console = std::make_unique<HeadlessConsole>();
    console->date = "12-22-2026";
    console->AddKeys(std::string(visit) + "<ESC>y");  // and quit
    SCOPED_TRACE(std::string(kKindNames[kind]) + ", damage " + std::to_string(damage) + ", keys " + visit);
    try {
      RunProgram();
    } catch (const FileError&) {
      ++endedWithAFileError;  // an orderly end: the error is shown and the terminal given back
    }
  }
  EXPECT_LT(endedWithAFileError, runs / 4);  // most damage leaves the program working
}
