// The settings decoder on any bytes: it reads every file back as it was
// written, a short one with the defaults where it ends, and the screens can
// draw with whatever colours it holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "globals/globals.h"
#include "platform/headless_console.h"
#include "screen/frame.h"
#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PersonalSettings s = DecodeSettings(data, size);
  uint8_t again[kSettingsSize];
  EncodeSettings(s, again);
  // every byte is the file's or, where a short file cuts a field or holds none of it, the default's
  uint8_t defaults[kSettingsSize];
  EncodeSettings(DefaultSettings(), defaults);
  for (size_t i = 0; i < kSettingsSize; ++i) {
    bool held = i < size && again[i] == data[i];
    if (!held && (size >= kSettingsSize || again[i] != defaults[i])) std::abort();
  }
  static HeadlessConsole* console = new HeadlessConsole;
  (void)console;
  ApplySettings(s);
  for (int slot = 0; slot < 16; slot += 2)
    DrawBox({2, 1, 23, 60}, {.line = BoxLine::kDouble, .shadow = true}, {pw.colorScheme[slot], pw.colorScheme[slot + 1]});
  DrawFrame(kBarMain, Color(kMainBarFg), Color(kMainBarBg));
  ReminderModeText(s.reminderMode);
  return 0;
}
