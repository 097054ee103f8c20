// The whole program on any stream of keys, over a small year: it must not
// crash or abort, every data file must hold whole records afterwards, and the
// main screen drawn afresh after the stream must give in its status line the
// open year's record count and total as the entry file holds them. A
// byte is an ordinary key; a byte 0 and the byte after it are an extended
// key, as DOS gave them; a byte 255 and the byte after it a character typed
// as text (a UTF-8 character of the terminal, § or ←). The program's end where the keys run out
// (ScriptExhausted) or at an error it cannot handle (FileError, its exit
// status 1) is the normal end of an input.
//
// Nothing leaves the fixture's folder: the headless console runs no command
// (the editor) and prints to no port, "/" is never typed, so no name typed
// can reach another folder, and F7 is never pressed, for the backup writes to
// /mnt.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/program.h"
#include "globals/globals.h"
#include "platform/errors.h"
#include "platform/headless_console.h"
#include "store/categories.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

void Put(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::string Entries(const std::vector<LedgerEntry>& entries) {
  std::string bytes(entries.size() * kEntrySize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], reinterpret_cast<uint8_t*>(&bytes[i * kEntrySize]));
  return bytes;
}

std::string Categories(const std::vector<CategoryRecord>& categories) {
  std::string bytes(categories.size() * kCategorySize, '\0');
  for (size_t i = 0; i < categories.size(); ++i)
    EncodeCategory(categories[i], reinterpret_cast<uint8_t*>(&bytes[i * kCategorySize]));
  return bytes;
}

LedgerEntry Entry(const char* date, const char* code, Money amount, const char* note) {
  LedgerEntry e;
  e.date = Fit(date, kDateSize);
  e.code = Fit(code, kCodeSize);
  e.amount = amount;
  e.note = Fit(note, kNoteSize);
  return e;
}

// The folder of one input, made afresh: two years, the settings without
// reminders, a macro and a manual.
void MakeFixture() {
  for (const auto& item : fs::directory_iterator(".")) fs::remove_all(item.path());
  PersonalSettings settings = DefaultSettings();
  settings.reminderMode = 1;
  std::string record(kSettingsSize, '\0');
  EncodeSettings(settings, reinterpret_cast<uint8_t*>(record.data()));
  Put(kSettingsFileName, record);
  Put("2026CATS.DAT", Categories({{"AB", Fit("Alpha", 16)}, {"FO", Fit("Food", 16)}, {"SA", Fit("Salary", 16)}}));
  Put("2026PWL.DAT", Entries({Entry("12-20-26", "FO", -150000, "groceries"), Entry("12-01-26", "SA", 20000000, "salary"),
                              Entry("11-30-26", "AB", -4500000, "rent"), Entry("11-10-26", "FO", -50000, "market"),
                              Entry("10-05-26", "SA", 10000000, "bonus"), Entry("10-06-26", "AB", 0, "out of order")}));
  Put("2025CATS.DAT", Categories({{"FO", Fit("Food", 16)}}));
  Put("2025PWL.DAT", Entries({Entry("12-31-25", "FO", -10000, "last year")}));
  Put("standard.mcr", "' a macro\r\nFO\r\n-12.50\r\nlunch\r\nSA\r\n100\r\npay\r\n");
  Put("pwl.man", "The Manual\r\nfirst line\r\nsecond line\r\n");
}

// Every data file holds whole records: entries of 58 bytes, categories of 18, one settings record.
void CheckWholeRecords() {
  for (const auto& item : fs::directory_iterator(".")) {
    const std::string name = item.path().filename().string();
    if (!IsDataFileName(name) || !item.is_regular_file()) continue;
    const uintmax_t size = item.file_size();
    const std::string upper = UpperCase(name);
    const bool whole = upper == kSettingsFileName      ? size == kSettingsSize
                       : upper.ends_with("CATS.DAT") ? size % kCategorySize == 0
                                                     : size % kEntrySize == 0;
    if (!whole) std::abort();
  }
}

// The record count and the sum of the amounts of an entry file, from its bytes.
struct Tally {
  int64_t count = 0;
  __int128 sum = 0;
};

Tally TallyOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Tally tally;
  for (size_t at = 0; at + 58 <= bytes.size(); at += 58) {
    uint64_t amount = 0;
    for (int i = 7; i >= 0; --i) amount = amount << 8 | static_cast<uint8_t>(bytes[at + 10 + static_cast<size_t>(i)]);
    tally.sum += static_cast<int64_t>(amount);
    ++tally.count;
  }
  return tally;
}

// Row 24 of the main screen: "<count> <year> records for all categories
// (Totaling <currency><amount>)", the amount's magnitude to the cent (halves
// up) in the colour of its sign, or "Overflow" for a total past the range of
// an amount. Aborts when it does not give the open year's entry file.
void CheckStatusLine() {
  std::string row;
  for (int c = 1; c <= 80; ++c) row += static_cast<char>(HeadlessConsole::CellAt(24, c).ch);
  const Tally tally = TallyOf(pw.entryFileName);
  const std::string head = std::to_string(tally.count) + "  " + pw.openYear + " records for all categories  (Totaling ";
  const size_t at = row.find(head);
  if (at == std::string::npos || row.find_first_not_of(' ') != at) std::abort();
  const size_t amountAt = at + head.size() + 1, end = row.find(')', amountAt);
  if (end == std::string::npos) std::abort();
  std::string digits;
  for (size_t i = amountAt; i < end; ++i)
    if (row[i] != ' ' && row[i] != ',') digits += row[i];
  if (tally.sum > INT64_MAX || tally.sum < INT64_MIN) {
    if (digits != "Overflow") std::abort();
    return;
  }
  const __int128 magnitude = tally.sum < 0 ? -tally.sum : tally.sum;
  const __int128 cents = (magnitude + 50) / 100;
  const std::string expected = std::to_string(static_cast<uint64_t>(cents / 100)) + "." +
                               std::to_string(static_cast<int>(cents % 100 / 10)) + std::to_string(static_cast<int>(cents % 10));
  if (digits != expected) std::abort();
  const int negative = Color(kNegativeFg), positive = Color(kPositiveFg);
  const int shown = HeadlessConsole::Fg(24, static_cast<int>(end));  // the last digit
  if (negative != positive && shown != (tally.sum < 0 ? negative : positive)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A folder of its own, on a file system in memory when there is one: every change is flushed to disk.
  static const std::string folder = [] {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    static std::string made = base + "/pwfuzz-keys." + std::to_string(getpid());
    fs::create_directories(made);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return made;
  }();
  const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || chdir(folder.c_str()) != 0) std::abort();
  MakeFixture();

  ResetProgramWide();
  FailStepAt(0, 0);
  {
    HeadlessConsole console;
    console.date = "12-22-2026";
    for (size_t i = 0; i < size; ++i) {
      Key key = OrdinaryKey(data[i]);
      if (data[i] == 0 && i + 1 < size) key = ExtendedKey(data[++i]);
      else if (data[i] == 255 && i + 1 < size) key = TypedKey(data[++i]);
      if (key.ch == '/' || key == ExtendedKey(kScanF1 + 6)) continue;
      console.AddKey(key);
    }
    try {
      Main("");
    } catch (const ScriptExhausted&) {
    } catch (const FileError&) {
    }
  }
  {
    // wherever the keys ran out, the main screen as it is drawn from the files
    // of the year left open, looked at when it waits for a key
    HeadlessConsole console;
    console.date = "12-22-2026";
    console.onScriptEnd = CheckStatusLine;
    try {
      MainScreen();
    } catch (const ScriptExhausted&) {
    } catch (const FileError&) {
    }
  }
  CheckWholeRecords();

  if (fchdir(back) != 0) std::abort();
  close(back);
  return 0;
}
