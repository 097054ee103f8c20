/*
 * Converts text between code page 437 and UTF-8, with Unicode code points as the step between. One
 * table maps each byte to its code point, and a map derived from it serves the way back. Utf8Of
 * and DecodeUtf8 handle single characters, and the text functions loop over them. The derived
 * tables are built at their first use and only read afterwards.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace {

// Indexed by the byte itself. Bytes 01 to 1F and 7F hold the glyphs drawn for them, not control
// characters; 00 and 20 share the blank.
const char32_t kTable[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// One ASCII character for each glyph, for a terminal whose character set
// lacks it: box lines as + - |, shades and blocks as #, arrows as > < ^ v, as
// ncurses draws its line characters there; a letter as its bare letter.
const char kAsciiStandIns[] =
    " oo*+**oooo*****><^!PS-^^v><+-^v"  // 00
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~^"  // 60
    "CueaaaaceeeiiiAAEaAooouuyOUcfYPf"  // 80
    "aiounNao?--//!<>###|++++++|+++++"  // A0
    "++++-++++++++-+++++++++++++#####"  // C0
    "asG*EsutFOOd8fen=#><||/~'..vn2# ";  // E0

// Inverts kTable once. Byte 0 is left out because it shares the blank with 0x20, so a blank never
// turns into a zero byte.
const std::unordered_map<char32_t, uint8_t>& Reverse() {
  static const std::unordered_map<char32_t, uint8_t> map = [] {
    std::unordered_map<char32_t, uint8_t> m;
    for (int i = 255; i >= 1; --i) m[kTable[i]] = static_cast<uint8_t>(i);
    m[U' '] = ' ';
    m[U'\u03B2'] = 0xE1;  // Greek beta, which the code page draws as its sharp s
    return m;
  }();
  return map;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t ch) { return kTable[ch]; }

char Cp437AsciiStandIn(uint8_t ch) { return kAsciiStandIns[ch]; }

// Printable ASCII skips the map. Control codes and U+007F give -1, as the table holds glyphs in
// their places; ToCp437 therefore passes everything below 0x80 through before it asks here.
int UnicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  auto it = Reverse().find(cp);
  return it == Reverse().end() ? -1 : it->second;
}

// The size of the code point picks one to four bytes, with six bits in each byte after the first.
// U+00E9 becomes C3 A9, and U+2500 becomes E2 94 80.
std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// `cp` counts only when the result is positive: a sequence that fails midway leaves a partial
// value in it.
int DecodeUtf8(std::string_view bytes, char32_t& cp) {
  if (bytes.empty()) return -1;
  auto b = static_cast<uint8_t>(bytes[0]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int len;
  // the second byte's range keeps out overlong forms, surrogates and code points past U+10FFFF
  uint8_t low = 0x80, high = 0xBF;
  // C0 and C1 are missing here because they could only begin overlong forms of ASCII; they fall
  // through to 0.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) low = 0xA0;
    // ED A0 would begin the surrogates at U+D800, so after ED the second byte ends at 9F. Likewise
    // F4 90 would already be U+110000.
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Keeps the lead byte's payload: the mask is 1F for two bytes, 0F for three and 07 for four. E2
  // leaves 2, which 94 and 80 extend to 2500.
  cp = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    // The end is tested one byte at a time, so a good start that stops early gives -1, while a
    // wrong byte before the end gives 0.
    if (static_cast<size_t>(k) >= bytes.size()) return -1;
    auto c = static_cast<uint8_t>(bytes[static_cast<size_t>(k)]);
    if (c < low || c > high) return 0;
    // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  static const std::array<std::string, 256> kUtf8 = [] {
    std::array<std::string, 256> table;
    for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = Utf8Of(kTable[c]);
    return table;
  }();
  size_t from = 0;  // runs of plain ASCII are copied whole
  for (size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<uint8_t>(text[i]);
    // 7F is not plain here, since its glyph is U+2302. For the bytes 61 82 62 the run "a" is
    // copied, then the glyph of 82, and the append after the loop brings the "b".
    if (b >= 0x20 && b < 0x7F) continue;
    out.append(text.data() + from, i - from);
    out += kUtf8[b];
    from = i + 1;
  }
  out.append(text.data() + from, text.size() - from);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCp437AsUtf8(out, text);
  return out;
}

namespace {

// UTF-8 to code page 437: `missing` stands for a character the code page
// lacks and for a byte that is not UTF-8, or nothing does when it is 0.
std::string ToCp437(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const int len = DecodeUtf8(utf8.substr(i), cp);
    i += len <= 0 ? 1 : static_cast<size_t>(len);
    // control characters stand for themselves
    const int c = len <= 0 ? -1 : cp < 0x80 ? static_cast<int>(cp) : UnicodeToCp437(cp);
    // Zero is a valid result: a zero byte in the input is kept, and only -1 means there is no
    // character.
    if (c >= 0)
      out += static_cast<char>(c);
    else if (missing)
      out += missing;
  }
  return out;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) { return ToCp437(utf8, '?'); }

std::string Cp437(std::string_view utf8) { return ToCp437(utf8, 0); }
