// Keys in the form the DOS keyboard gave them, and the decoding of the byte
// strings that terminals send for them.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// An ordinary key is its character (ch != 0); an extended key has ch == 0 and
// its scan code. A character typed as text (a UTF-8 character of the terminal)
// is `typed`: it is only ever a character, even where its code is that of a
// control key (§ is 21, ← is 27).
struct Key {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool typed = false;
  bool operator==(const Key&) const = default;
  bool Extended() const { return ch == 0; }
  // Whether this is the control key `c` (ESC, ENTER, Backspace, Tab ...) pressed as a key.
  bool IsControl(uint8_t c) const { return !typed && ch == c; }
};

// Scan codes of the extended keys.
enum ScanCode : uint8_t {
  kScanShiftTab = 15,
  kScanF1 = 59,  // F1 to F10 are 59 to 68
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanShiftF1 = 84,  // to 93
  kScanCtrlF1 = 94,   // to 103
  kScanAltF1 = 104,   // to 113
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
  kScanCtrlPgDn = 118,
  kScanCtrlHome = 119,
  kScanCtrlPgUp = 132,
  kScanF11 = 133,
  kScanF12 = 134,
  kScanShiftF11 = 135,
  kScanShiftF12 = 136,
  kScanCtrlF11 = 137,
  kScanCtrlF12 = 138,
  kScanAltF11 = 139,
  kScanAltF12 = 140,
  kScanCtrlUp = 141,
  kScanCtrlDown = 145,
  kScanCtrlIns = 146,
  kScanCtrlDel = 147,
  kScanAltHome = 151,
  kScanAltUp = 152,
  kScanAltPgUp = 153,
  kScanAltLeft = 155,
  kScanAltRight = 157,
  kScanAltEnd = 159,
  kScanAltDown = 160,
  kScanAltPgDn = 161,
  kScanAltIns = 162,
  kScanAltDel = 163,
};

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;

inline Key OrdinaryKey(uint8_t ch) { return Key{ch, 0}; }
inline Key ExtendedKey(uint8_t scan) { return Key{0, scan}; }
inline Key TypedKey(uint8_t ch) { return Key{ch, 0, true}; }

// The code page 437 character that each byte of a single-byte character set
// stands for, -1 for none (only bytes beyond ASCII are looked up).
using ByteCharset = std::array<int16_t, 256>;

struct DecodedKeys {
  std::vector<Key> keys;
  size_t consumed = 0;  // bytes used; the rest begins a sequence still arriving
};

// Turns the bytes a terminal sent into keys. With `final` false an incomplete
// escape sequence or UTF-8 character at the end is left unconsumed, to be
// completed by bytes still to come; with `final` true it is taken as it stands
// (a lone ESC is the ESC key). ESC before anything that begins no sequence is
// the ESC key, then that key: there are no Alt keys. A character beyond ASCII
// is a typed key of its code page 437 code (none when the code page lacks
// it): a UTF-8 character, or with `charset` one byte of that character set.
DecodedKeys DecodeKeys(std::string_view bytes, bool final, const ByteCharset* charset = nullptr);

// The keys a terminal has sent, in the order it sent them: bytes become keys
// as soon as they are whole; the start of a sequence (a lone ESC among them)
// waits for the bytes still to come, or for Settle.
class KeyBuffer {
 public:
  // Bytes beyond ASCII are read in this character set from now on (nullptr: UTF-8).
  void SetCharset(const ByteCharset* charset) { charset_ = charset; }
  // Takes the bytes of one read.
  void Add(std::string_view bytes);
  // Nothing more came within the wait: what was begun is taken as it stands.
  void Settle();
  // Whether a key has been pressed: one is whole, or its bytes are arriving.
  bool Pressed() const { return !keys_.empty() || !pending_.empty(); }
  bool HasKey() const { return !keys_.empty(); }
  bool Pending() const { return !pending_.empty(); }
  size_t KeyCount() const { return keys_.size(); }
  // The first whole key; only when HasKey().
  Key Take();
  void Clear();

 private:
  void Decode(bool final);
  std::string pending_;
  std::deque<Key> keys_;
  const ByteCharset* charset_ = nullptr;
};

// A readable key script for tests: plain characters stand for themselves (a
// character beyond ASCII is typed, as a terminal sends it) and <NAME> for a
// named key (<ENTER>, <ESC>, <F5>, <UP>, <PGDN>, <SHIFT-F1>, <LT> for "<").
std::vector<Key> ParseKeyScript(std::string_view script);
