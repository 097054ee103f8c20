#include "platform/keys.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "platform/cp437.h"

namespace {

// Extended key for a navigation key, given xterm's modifier parameter (1 none,
// 2 shift, 3 alt, 5 ctrl ...). Shift leaves a DOS navigation key as it is.
Key NavKey(uint8_t plain, int modifier) {
  bool alt = modifier > 1 && ((modifier - 1) & 2);
  bool ctrl = modifier > 1 && ((modifier - 1) & 4);
  if (ctrl) {
    switch (plain) {
      case kScanLeft: return ExtendedKey(kScanCtrlLeft);
      case kScanRight: return ExtendedKey(kScanCtrlRight);
      case kScanUp: return ExtendedKey(kScanCtrlUp);
      case kScanDown: return ExtendedKey(kScanCtrlDown);
      case kScanHome: return ExtendedKey(kScanCtrlHome);
      case kScanEnd: return ExtendedKey(kScanCtrlEnd);
      case kScanPgUp: return ExtendedKey(kScanCtrlPgUp);
      case kScanPgDn: return ExtendedKey(kScanCtrlPgDn);
      case kScanIns: return ExtendedKey(kScanCtrlIns);
      case kScanDel: return ExtendedKey(kScanCtrlDel);
    }
  }
  if (alt) {
    switch (plain) {
      case kScanLeft: return ExtendedKey(kScanAltLeft);
      case kScanRight: return ExtendedKey(kScanAltRight);
      case kScanUp: return ExtendedKey(kScanAltUp);
      case kScanDown: return ExtendedKey(kScanAltDown);
      case kScanHome: return ExtendedKey(kScanAltHome);
      case kScanEnd: return ExtendedKey(kScanAltEnd);
      case kScanPgUp: return ExtendedKey(kScanAltPgUp);
      case kScanPgDn: return ExtendedKey(kScanAltPgDn);
      case kScanIns: return ExtendedKey(kScanAltIns);
      case kScanDel: return ExtendedKey(kScanAltDel);
    }
  }
  return ExtendedKey(plain);
}

// Extended key for function key n (1 to 12) with a modifier parameter.
Key FunctionKey(int n, int modifier) {
  bool shift = modifier > 1 && ((modifier - 1) & 1);
  bool alt = modifier > 1 && ((modifier - 1) & 2);
  bool ctrl = modifier > 1 && ((modifier - 1) & 4);
  if (n <= 10) {
    uint8_t base = ctrl ? kScanCtrlF1 : alt ? kScanAltF1 : shift ? kScanShiftF1 : kScanF1;
    return ExtendedKey(static_cast<uint8_t>(base + n - 1));
  }
  uint8_t base = ctrl ? kScanCtrlF11 : alt ? kScanAltF11 : shift ? kScanShiftF11 : kScanF11;
  return ExtendedKey(static_cast<uint8_t>(base + n - 11));
}

// The key of "CSI n ~" (VT220 numbering, as xterm, rxvt, the Linux console,
// tmux and screen send it); the Linux console and rxvt send shifted F1 to F10
// as F11 to F20, of which F11 and F12 stand for themselves.
bool TildeKey(int n, int modifier, Key& key) {
  switch (n) {
    case 1: case 7: key = NavKey(kScanHome, modifier); return true;
    case 2: key = NavKey(kScanIns, modifier); return true;
    case 3: key = NavKey(kScanDel, modifier); return true;
    case 4: case 8: key = NavKey(kScanEnd, modifier); return true;
    case 5: key = NavKey(kScanPgUp, modifier); return true;
    case 6: key = NavKey(kScanPgDn, modifier); return true;
    case 11: case 12: case 13: case 14: case 15: key = FunctionKey(n - 10, modifier); return true;
    case 17: case 18: case 19: case 20: case 21: key = FunctionKey(n - 11, modifier); return true;
    case 23: key = FunctionKey(11, modifier); return true;
    case 24: key = FunctionKey(12, modifier); return true;
    case 25: case 26: key = ExtendedKey(static_cast<uint8_t>(kScanShiftF1 + n - 23)); return true;
    case 28: case 29: key = ExtendedKey(static_cast<uint8_t>(kScanShiftF1 + n - 24)); return true;
    case 31: case 32: case 33: case 34:
      key = ExtendedKey(static_cast<uint8_t>(kScanShiftF1 + n - 25));
      return true;
  }
  return false;
}

// The key of a final letter after CSI or SS3 (arrows, Home, End, F1 to F4).
bool LetterKey(char final, int modifier, Key& key) {
  switch (final) {
    case 'A': key = NavKey(kScanUp, modifier); return true;
    case 'B': key = NavKey(kScanDown, modifier); return true;
    case 'C': key = NavKey(kScanRight, modifier); return true;
    case 'D': key = NavKey(kScanLeft, modifier); return true;
    case 'H': key = NavKey(kScanHome, modifier); return true;
    case 'F': key = NavKey(kScanEnd, modifier); return true;
    case 'P': key = FunctionKey(1, modifier); return true;
    case 'Q': key = FunctionKey(2, modifier); return true;
    case 'R': key = FunctionKey(3, modifier); return true;
    case 'S': key = FunctionKey(4, modifier); return true;
    // rxvt's shifted arrows
    case 'a': key = ExtendedKey(kScanUp); return true;
    case 'b': key = ExtendedKey(kScanDown); return true;
    case 'c': key = ExtendedKey(kScanRight); return true;
    case 'd': key = ExtendedKey(kScanLeft); return true;
    case 'Z': key = ExtendedKey(kScanShiftTab); return true;
  }
  return false;
}

enum class Parse { kKey, kIgnored, kIncomplete, kNotASequence };

// Parses the escape sequence at the start of `s` (which begins with ESC).
Parse ParseEscape(std::string_view s, size_t& length, Key& key) {
  if (s.size() < 2) return Parse::kIncomplete;
  char intro = s[1];
  if (intro == 'O') {  // SS3
    size_t i = 2;
    int modifier = 1;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      modifier = s[i] - '0';
      ++i;
    }
    if (i >= s.size()) return Parse::kIncomplete;
    char f = s[i];
    length = i + 1;
    if (f == 'M') { key = OrdinaryKey(kEnter); return Parse::kKey; }
    if (f >= 'j' && f <= 'y') {  // the keypad in application mode
      static const char kPad[] = "*+,-./0123456789";
      key = OrdinaryKey(static_cast<uint8_t>(kPad[f - 'j']));
      return Parse::kKey;
    }
    if (f >= 'a' && f <= 'd') {  // rxvt's control arrows
      static const uint8_t kCtrl[] = {kScanCtrlUp, kScanCtrlDown, kScanCtrlRight, kScanCtrlLeft};
      key = ExtendedKey(kCtrl[f - 'a']);
      return Parse::kKey;
    }
    return LetterKey(f, modifier, key) ? Parse::kKey : Parse::kIgnored;
  }
  if (intro != '[') return Parse::kNotASequence;
  if (s.size() < 3) return Parse::kIncomplete;
  if (s[2] == '[') {  // the Linux console's F1 to F5
    if (s.size() < 4) return Parse::kIncomplete;
    length = 4;
    char f = s[3];
    if (f >= 'A' && f <= 'E') {
      key = FunctionKey(f - 'A' + 1, 1);
      return Parse::kKey;
    }
    return Parse::kIgnored;
  }
  // CSI parameters, intermediates, final byte.
  size_t i = 2;
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  bool any = false;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (count < 4) params[count] = params[count] * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      ++count;
    } else if (c >= 0x20 && c <= 0x3F) {
      // other parameter or intermediate bytes (private markers, "$" of rxvt)
    } else {
      break;
    }
    ++i;
  }
  if (i >= s.size()) return Parse::kIncomplete;
  char f = s[i];
  length = i + 1;
  if (static_cast<unsigned char>(f) < 0x40 || static_cast<unsigned char>(f) > 0x7E) {
    length = i;  // a broken sequence: drop what was read
    return Parse::kIgnored;
  }
  int modifier = count >= 1 ? params[1] : 1;
  if (modifier == 0) modifier = 1;
  // rxvt ends control-modified keys with ^, control and shift with @, in place of ~
  if (f == '~' || f == '^' || f == '@') {
    if (f == '^') modifier = 5;
    if (f == '@') modifier = 6;
    if (!any) return Parse::kIgnored;
    return TildeKey(params[0], modifier, key) ? Parse::kKey : Parse::kIgnored;
  }
  return LetterKey(f, modifier, key) ? Parse::kKey : Parse::kIgnored;
}

// rxvt sends "CSI n $" for shifted keys; '$' (0x24) is taken as an intermediate
// byte by the loop above, so it is handled here before the generic parse.
bool ParseRxvtShift(std::string_view s, size_t& length, Key& key) {
  if (s.size() < 4 || s[1] != '[') return false;
  size_t i = 2;
  int n = 0;
  bool any = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    n = n * 10 + (s[i] - '0');
    any = true;
    ++i;
  }
  if (!any || i >= s.size() || s[i] != '$') return false;
  length = i + 1;
  if (!TildeKey(n, 2, key)) key = ExtendedKey(0xFF);
  return true;
}

}  // namespace

DecodedKeys DecodeKeys(std::string_view bytes, bool final, const ByteCharset* charset) {
  DecodedKeys out;
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b == kEsc) {
      std::string_view rest = bytes.substr(i);
      size_t length = 0;
      Key key;
      if (ParseRxvtShift(rest, length, key)) {
        if (key.scan != 0xFF) out.keys.push_back(key);
        i += length;
        continue;
      }
      Parse p = ParseEscape(rest, length, key);
      if (p == Parse::kIncomplete && !final) break;
      if (p == Parse::kKey) {
        out.keys.push_back(key);
        i += length;
      } else if (p == Parse::kIgnored) {
        i += length;
      } else {
        // a lone ESC, or ESC before a key typed within the terminal's escape
        // time (which sends them together): the ESC key, the key read next
        out.keys.push_back(OrdinaryKey(kEsc));
        ++i;
      }
      continue;
    }
    if (b < 0x80) {
      if (b == 0x7F) out.keys.push_back(OrdinaryKey(kBackspace));
      else if (b == '\n') out.keys.push_back(OrdinaryKey(kEnter));
      else if (b == 0) out.keys.push_back(ExtendedKey(3));  // Ctrl+@, as DOS gave it
      else out.keys.push_back(OrdinaryKey(b));
      ++i;
      continue;
    }
    if (charset) {
      if (int ch = (*charset)[b]; ch > 0) out.keys.push_back(TypedKey(static_cast<uint8_t>(ch)));
      ++i;
      continue;
    }
    char32_t cp = 0;
    int len = DecodeUtf8(bytes.substr(i), cp);
    if (len < 0) {
      if (!final) break;  // the rest of the character is still to come
      i = bytes.size();
      continue;
    }
    if (len == 0) {
      ++i;  // a byte that begins no character
      continue;
    }
    i += static_cast<size_t>(len);
    if (int ch = UnicodeToCp437(cp); ch > 0) out.keys.push_back(TypedKey(static_cast<uint8_t>(ch)));
  }
  out.consumed = i;
  return out;
}

void KeyBuffer::Decode(bool final) {
  DecodedKeys d = DecodeKeys(pending_, final, charset_);
  keys_.insert(keys_.end(), d.keys.begin(), d.keys.end());
  pending_.erase(0, d.consumed);
}

void KeyBuffer::Add(std::string_view bytes) {
  pending_ += bytes;
  Decode(false);
}

void KeyBuffer::Settle() { Decode(true); }

Key KeyBuffer::Take() {
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyBuffer::Clear() {
  keys_.clear();
  pending_.clear();
}

std::vector<Key> ParseKeyScript(std::string_view script) {
  static const std::map<std::string, Key> kNames = {
      {"ENTER", OrdinaryKey(kEnter)},     {"ESC", OrdinaryKey(kEsc)},
      {"TAB", OrdinaryKey(kTab)},         {"BS", OrdinaryKey(kBackspace)},
      {"SPACE", OrdinaryKey(' ')},        {"LT", OrdinaryKey('<')},
      {"UP", ExtendedKey(kScanUp)},       {"DOWN", ExtendedKey(kScanDown)},
      {"LEFT", ExtendedKey(kScanLeft)},   {"RIGHT", ExtendedKey(kScanRight)},
      {"HOME", ExtendedKey(kScanHome)},   {"END", ExtendedKey(kScanEnd)},
      {"PGUP", ExtendedKey(kScanPgUp)},   {"PGDN", ExtendedKey(kScanPgDn)},
      {"INS", ExtendedKey(kScanIns)},     {"DEL", ExtendedKey(kScanDel)},
      {"F11", ExtendedKey(kScanF11)},     {"F12", ExtendedKey(kScanF12)},
  };
  std::vector<Key> keys;
  size_t i = 0;
  while (i < script.size()) {
    if (script[i] == '<') {
      size_t close = script.find('>', i);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed < in key script");
      std::string name(script.substr(i + 1, close - i - 1));
      i = close + 1;
      auto it = kNames.find(name);
      if (it != kNames.end()) {
        keys.push_back(it->second);
        continue;
      }
      if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        keys.push_back(ExtendedKey(static_cast<uint8_t>(kScanF1 + std::stoi(name.substr(1)) - 1)));
        continue;
      }
      if (name.rfind("SHIFT-F", 0) == 0) {
        keys.push_back(ExtendedKey(static_cast<uint8_t>(kScanShiftF1 + std::stoi(name.substr(7)) - 1)));
        continue;
      }
      if (name.rfind("CHR", 0) == 0) {  // <CHR130>: a character by its code
        keys.push_back(OrdinaryKey(static_cast<uint8_t>(std::stoi(name.substr(3)))));
        continue;
      }
      if (name.rfind("SCAN", 0) == 0) {  // <SCAN72>: an extended key by its scan code
        keys.push_back(ExtendedKey(static_cast<uint8_t>(std::stoi(name.substr(4)))));
        continue;
      }
      throw std::invalid_argument("unknown key <" + name + "> in key script");
    }
    // plain text: an ASCII character is its key, any other is typed as a terminal sends it
    char32_t cp = 0;
    int len = DecodeUtf8(script.substr(i), cp);
    if (len <= 0) throw std::invalid_argument("a key script is UTF-8 text");
    if (len == 1) keys.push_back(OrdinaryKey(static_cast<uint8_t>(cp)));
    else if (int ch = UnicodeToCp437(cp); ch > 0) keys.push_back(TypedKey(static_cast<uint8_t>(ch)));
    i += static_cast<size_t>(len);
  }
  return keys;
}
