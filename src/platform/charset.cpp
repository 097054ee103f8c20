#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

constexpr const char* kAscii = "ANSI_X3.4-1968";

bool NamesUtf8(std::string_view name) {
  std::string bare;
  for (char c : name)
    if (c != '-' && c != '_') bare += c;
  return EqualIgnoringCase(bare, "utf8");
}

// `from` converted by `cd` (its state reset first), or "" when it cannot be.
std::string Convert(iconv_t cd, std::string from) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = from.data();
  size_t inLeft = from.size();
  char* to = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return "";
  // a character set with shift states ends in its initial state
  if (iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) return "";
  return std::string(out, static_cast<size_t>(to - out));
}

}  // namespace

std::string LocaleCharset() {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string name = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return name;
  }
  // the locale the environment names is not installed: its name says which character set it meant
  std::string value;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(variable);
    if (v && *v) {
      value = v;
      break;
    }
  }
  const size_t dot = value.find('.');
  if (dot == std::string::npos) return kAscii;
  const std::string codeset = value.substr(dot + 1, value.find('@', dot) - dot - 1);
  return codeset.empty() ? kAscii : codeset;
}

TerminalCharset::TerminalCharset(const std::string& name) : utf8_(NamesUtf8(name)) {
  keys_.fill(-1);
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    glyphs_[ch] = utf8_ ? Utf8Of(Cp437ToUnicode(ch)) : std::string(1, Cp437AsciiStandIn(ch));
  }
  if (utf8_) return;
  iconv_t toTerminal = iconv_open(name.c_str(), "UTF-8");
  if (toTerminal != reinterpret_cast<iconv_t>(-1)) {
    for (int c = 0; c < 256; ++c) {
      const std::string bytes = Convert(toTerminal, Utf8Of(Cp437ToUnicode(static_cast<uint8_t>(c))));
      // one byte of a shown character; a longer one may take two columns (box lines in CJK sets)
      if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) >= 0x20 && bytes[0] != 0x7F) glyphs_[c] = bytes;
    }
    iconv_close(toTerminal);
  }
  iconv_t fromTerminal = iconv_open("UTF-8", name.c_str());
  if (fromTerminal != reinterpret_cast<iconv_t>(-1)) {
    for (int b = 0x80; b < 256; ++b) {
      const std::string utf8 = Convert(fromTerminal, std::string(1, static_cast<char>(b)));
      char32_t cp = 0;
      if (!utf8.empty() && DecodeUtf8(utf8, cp) == static_cast<int>(utf8.size()))
        keys_[b] = static_cast<int16_t>(UnicodeToCp437(cp));
    }
    iconv_close(fromTerminal);
  }
}
