// The settings file "PERSONAL.DAT": one 640-byte PersonalSettings record.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The sixteen colour slots, in the order the settings file stores them.
enum ColorSlot {
  kMainBarFg, kMainBarBg, kAltBarFg, kAltBarBg,
  kMainFg, kMainBg, kPopUpFg, kPopUpBg,
  kInfoFg, kInfoBg, kWarnFg, kWarnBg,
  kPositiveFg, kNegativeFg, kHighlight1, kHighlight2,
};
using ColorScheme = std::array<int16_t, 16>;

constexpr size_t kSettingsSize = 640;
constexpr const char* kSettingsFileName = "PERSONAL.DAT";  // the name a new settings file gets

// The settings file of the folder: PERSONAL.DAT, or personal.dat or any other
// letter case of it that the folder has.
std::string SettingsFileName();

struct Reminder {
  std::string date;  // 10 characters, meant as MM-DD-YYYY
  std::string text;  // 40 characters
};

// Every text holds its field's bytes exactly (zero bytes included).
struct PersonalSettings {
  std::string userName;        // 28
  std::string reserved1;       // 3
  int16_t passcodeCheck = 0;   // 0: none; a legacy plain number; or a digest
  std::string reserved2;       // 30
  std::string scratchPath;     // 30
  std::string reserved3;       // 1
  char currencyChar = '$';
  std::string reserved4;       // 1
  ColorScheme colors{};
  std::array<Reminder, 10> reminders;
  int16_t reminderMode = 0;    // 0 Always, 1 Never, 2 On New Month
  std::string lastStartDate;   // 10
};

void EncodeSettings(const PersonalSettings& s, uint8_t* out);
// A short record (a damaged file) keeps the default of every field it does
// not hold whole, so a cut file never gives black on black or no currency.
PersonalSettings DecodeSettings(const uint8_t* in, size_t size);

// The record of a new settings file.
PersonalSettings DefaultSettings();

// Reads the settings record; an empty or missing file gets the defaults written.
PersonalSettings LoadSettings();
// Writes the whole record, crash-safely.
void SaveSettings(const PersonalSettings& s);
// Changes fields of the record as it is in the file now, under the folder
// lock, so that another program's changes of the other fields stay; returns
// the record written.
PersonalSettings ChangeSettings(const std::function<void(PersonalSettings&)>& change);
const ColorScheme& DefaultColors();
// The scratch path as the settings hold it, zero bytes and blanks trimmed.
std::string ScratchPathOf(const PersonalSettings& s);

// The 16-bit value setup stores for a passcode: never one the passcode field
// can give itself (-999 to 9999), so it cannot be mistaken for a plain passcode.
int16_t PasscodeDigest(int64_t value);
// Whether the typed passcode opens settings that ask for one.
bool PasscodeMatches(const PersonalSettings& s, const std::string& typedText);

// The reminder mode's text ("Always", "Never", "On New Month").
std::string ReminderModeText(int mode);
