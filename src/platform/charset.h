// The terminal's character set, as the user's locale names it, and code page
// 437 in it: the bytes each glyph is shown as, and the glyph each typed byte
// stands for.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/keys.h"

// The character set of the user's locale (LC_ALL, else LC_CTYPE, else LANG)
// as nl_langinfo names it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968" for C.
// A locale that is not installed is taken at its name's word (".UTF-8").
// The program's own locale stays C.
std::string LocaleCharset();

class TerminalCharset {
 public:
  // For a character set iconv knows by this name; one it does not know is taken for ASCII.
  explicit TerminalCharset(const std::string& name);

  bool IsUtf8() const { return utf8_; }
  // What shows the glyph: the character set's character for it when it has
  // one of a single byte (or any, in UTF-8), otherwise its ASCII stand-in; so
  // every glyph takes one column whatever the terminal.
  const std::string& Glyph(uint8_t ch) const { return glyphs_[ch]; }
  // How typed bytes beyond ASCII are read: nullptr for UTF-8.
  const ByteCharset* Keys() const { return utf8_ ? nullptr : &keys_; }

 private:
  bool utf8_ = false;
  std::array<std::string, 256> glyphs_;
  ByteCharset keys_{};
};
