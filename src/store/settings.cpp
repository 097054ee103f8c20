/*
 * Keeps the program's personal settings as one fixed-layout record of kSettingsSize bytes and
 * converts between it and PersonalSettings. Loading decodes the file over a record of defaults,
 * and a file of size 0 is first filled with those defaults. Saving encodes the whole record and
 * replaces the file under a folder lock, while a change holds that lock from its load to its save.
 * The passcode is checked against a 16-bit field that holds zero, a plain number or a digest, told
 * apart by range alone.
 */
#include "store/settings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"
#include "store/money.h"

namespace {

const ColorScheme kDefaultColors = {4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14};

// Cuts or blank-pads the text to exactly `width` bytes, so a shorter value leaves nothing of a
// neighbouring field. Zero bytes inside the text are kept as they are.
void PutText(uint8_t* out, size_t offset, const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  std::memcpy(out + offset, s.data(), width);
}

// Least significant byte first, whatever the machine: -1000 (0xFC18) is stored as 0x18, 0xFC.
void PutInt16(uint8_t* out, size_t offset, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  out[offset] = static_cast<uint8_t>(u & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(u >> 8);
}

std::string GetText(const uint8_t* in, size_t offset, size_t width) {
  return std::string(reinterpret_cast<const char*>(in + offset), width);
}

int16_t GetInt16(const uint8_t* in, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8)));
}

// The record of a new file, leaving the program's colours alone.
PersonalSettings Defaults() {
  PersonalSettings s;
  s.passcodeCheck = 0;
  s.userName = Fit("Your Name (run SETUP)", 28);
  s.colors = kDefaultColors;
  s.currencyChar = '$';
  s.reserved2 = std::string(30, ' ');
  s.scratchPath = std::string(30, ' ');
  s.reminders[0] = Reminder{"00-00-0000", Fit("your mom's birthday (for example)", 40)};
  for (int k = 1; k < 10; ++k) s.reminders[k] = Reminder{std::string(10, '\0'), std::string(40, '\0')};
  s.reserved1 = std::string(3, '\0');
  s.reserved3 = std::string(1, '\0');
  s.reserved4 = std::string(1, '\0');
  s.reminderMode = 0;
  s.lastStartDate = std::string(10, '\0');
  return s;
}

// How many bytes from the start of the record `size` bytes hold whole fields of.
size_t WholeFields(size_t size) {
  // The offset just past each field, in rising order. They repeat the layout that EncodeSettings
  // writes, so a field moved there must be moved here too.
  static const std::vector<size_t> kEnds = [] {
    std::vector<size_t> ends = {28, 31, 33, 63, 93, 94, 95, 96};
    for (size_t slot = 1; slot <= 16; ++slot) ends.push_back(96 + 2 * slot);
    for (size_t k = 0; k < 10; ++k) {
      ends.push_back(138 + 50 * k);
      ends.push_back(178 + 50 * k);
    }
    ends.push_back(630);
    ends.push_back(kSettingsSize);
    return ends;
  }();
  // The last end that fits wins: 150 bytes give 138, so the first reminder's date counts but its
  // partly present text does not. Fewer than 28 bytes give 0.
  size_t whole = 0;
  for (size_t end : kEnds)
    if (end <= size) whole = end;
  return whole;
}

}  // namespace

// `out` must have room for kSettingsSize bytes. The offsets here are the file's format, and
// DecodeSettings reads from the same ones.
void EncodeSettings(const PersonalSettings& s, uint8_t* out) {
  std::memset(out, 0, kSettingsSize);
  PutText(out, 0, s.userName, 28);
  std::memcpy(out + 28, (s.reserved1 + std::string(3, '\0')).data(), 3);
  PutInt16(out, 31, s.passcodeCheck);
  PutText(out, 33, s.reserved2, 30);
  PutText(out, 63, s.scratchPath, 30);
  out[93] = s.reserved3.empty() ? 0 : static_cast<uint8_t>(s.reserved3[0]);
  out[94] = static_cast<uint8_t>(s.currencyChar);
  out[95] = s.reserved4.empty() ? 0 : static_cast<uint8_t>(s.reserved4[0]);
  for (int i = 0; i < 16; ++i) PutInt16(out, 96 + 2 * i, s.colors[i]);
  for (int k = 0; k < 10; ++k) {
    PutText(out, 128 + 50 * k, s.reminders[k].date, 10);
    PutText(out, 138 + 50 * k, s.reminders[k].text, 40);
  }
  PutInt16(out, 628, s.reminderMode);
  PutText(out, 630, s.lastStartDate, 10);
}

// Lays the whole fields of `in` over an encoded default record, so fields that a short file lacks
// or cuts off keep their defaults. At least WholeFields(size) bytes must be readable at `in`.
PersonalSettings DecodeSettings(const uint8_t* in, size_t size) {
  uint8_t record[kSettingsSize];
  EncodeSettings(Defaults(), record);
  std::memcpy(record, in, WholeFields(size));
  PersonalSettings s;
  s.userName = GetText(record, 0, 28);
  s.reserved1 = GetText(record, 28, 3);
  s.passcodeCheck = GetInt16(record, 31);
  s.reserved2 = GetText(record, 33, 30);
  s.scratchPath = GetText(record, 63, 30);
  s.reserved3 = GetText(record, 93, 1);
  s.currencyChar = static_cast<char>(record[94]);
  s.reserved4 = GetText(record, 95, 1);
  for (int i = 0; i < 16; ++i) s.colors[i] = GetInt16(record, 96 + 2 * i);
  for (int k = 0; k < 10; ++k) {
    s.reminders[k].date = GetText(record, 128 + 50 * k, 10);
    s.reminders[k].text = GetText(record, 138 + 50 * k, 40);
  }
  s.reminderMode = GetInt16(record, 628);
  s.lastStartDate = GetText(record, 630, 10);
  return s;
}

const ColorScheme& DefaultColors() { return kDefaultColors; }

PersonalSettings DefaultSettings() { return Defaults(); }

std::string SettingsFileName() { return DosName(kSettingsFileName); }

PersonalSettings LoadSettings() {
  const std::string file = SettingsFileName();
  if (FileSize(file) == 0) {
    // SaveSettings takes the folder lock again while this one is held, so the lock has to allow
    // nesting within one program.
    const FolderLock lock(file);
    if (FileSize(file) == 0) {  // still: no other program wrote it meanwhile
      PersonalSettings s = DefaultSettings();
      SaveSettings(s);
      return s;
    }
  }
  std::vector<uint8_t> bytes = ReadRecords(file, kSettingsSize, 1, 1);
  return DecodeSettings(bytes.data(), std::min<uint64_t>(FileSize(file), kSettingsSize));
}

void SaveSettings(const PersonalSettings& s) {
  const FolderLock lock(kSettingsFileName);
  uint8_t record[kSettingsSize];
  EncodeSettings(s, record);
  const std::string file = SettingsFileName();
  ReplaceFile(file, ScratchNameFor(file),
              [&](FileWriter& w) { w.Write(record, kSettingsSize); });
}

// The lock spans load, change and save, so that a change saved by another program in between is
// not overwritten. When `change` throws, nothing is saved.
PersonalSettings ChangeSettings(const std::function<void(PersonalSettings&)>& change) {
  const FolderLock lock(kSettingsFileName);
  PersonalSettings s = LoadSettings();
  change(s);
  SaveSettings(s);
  return s;
}

std::string ScratchPathOf(const PersonalSettings& s) {
  // zero bytes show as blanks, so they are trimmed as blanks are
  std::string path = s.scratchPath;
  for (char& c : path)
    if (c == '\0') c = ' ';
  return Trim(path);
}

// Mixes the value and folds it onto the 54537 results outside -999 to 9999, so a digest is never
// zero nor mistaken for a plain number. Digests are stored in the file: altering a constant or a
// step would stop the saved ones from matching.
int16_t PasscodeDigest(int64_t value) {
  // 16-bit values the passcode field cannot give: 10000 to 32767 and -32768 to -1000.
  constexpr uint32_t kHigh = 32767 - 10000 + 1;
  constexpr uint32_t kRoom = kHigh + (32768 - 1000 + 1);
  auto x = static_cast<uint64_t>(value) ^ 0x9E3779B97F4A7C15ull;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  auto index = static_cast<uint32_t>(x % kRoom);
  // Indexes 0 to 22767 give 10000 to 32767; 22768 to 54536 give -1000 down to -32768.
  if (index < kHigh) return static_cast<int16_t>(10000 + index);
  return static_cast<int16_t>(-1000 - static_cast<int32_t>(index - kHigh));
}

// A stored zero means no passcode is set, and any text matches. Otherwise the text is read as a
// number, so "1 234" counts as 1234; one too large for a whole number throws.
bool PasscodeMatches(const PersonalSettings& s, const std::string& typedText) {
  if (s.passcodeCheck == 0) return true;
  int64_t typed = RoundWhole(ReadNumber(typedText));
  if (s.passcodeCheck >= -999 && s.passcodeCheck <= 9999) return typed == s.passcodeCheck;  // an earlier version's plain number
  // Text without a number reads as 0, which is refused here whatever its digest would be.
  return typed != 0 && PasscodeDigest(typed) == s.passcodeCheck;
}

std::string ReminderModeText(int mode) {
  switch (mode) {
    case 0: return "Always";
    case 1: return "Never";
    case 2: return "On New Month";
  }
  // Any other stored value is shown as mode 2 is.
  return "On New Month";
}
