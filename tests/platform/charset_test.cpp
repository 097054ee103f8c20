#include "platform/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// A glyph of code page 437 and the bytes a terminal of the character set is sent for it.
struct Shown {
  uint8_t glyph;
  const char* bytes;
};

// A byte typed on a terminal of the character set and the code page 437 character it is (-1: none).
struct Typed {
  uint8_t byte;
  int cp437;
};

struct Case {
  const char* charset;
  std::vector<Shown> shown;
  std::vector<Typed> typed;
};

}  // namespace

TEST(TerminalCharset, GlyphsInTheCharacterSetOrTheirAsciiStandIns) {
  const Case cases[] = {
      {"UTF-8", {{201, "╔"}, {130, "é"}, {176, "░"}, {0, " "}}, {}},
      {"ISO-8859-1",
       {{130, "\xE9"}, {156, "\xA3"}, {21, "\xA7"}, {241, "\xB1"}, {255, "\xA0"},  // é £ § ± and a hard space
        {201, "+"}, {187, "+"}, {218, "+"}, {196, "-"}, {205, "-"}, {179, "|"}, {186, "|"}, {197, "+"},
        {176, "#"}, {177, "#"}, {219, "#"}, {223, "#"}, {16, ">"}, {17, "<"}, {24, "^"}, {25, "v"},
        {26, ">"}, {27, "<"}, {4, "+"}, {0, " "}, {'A', "A"}, {'~', "~"}},
       {{0xE9, 130}, {0xA7, 21}, {0xC4, 142}, {0xFF, 152}, {0x80, -1}, {0xA4, -1}}},  // é § Ä ÿ; a C1 control, ¤
      {"ANSI_X3.4-1968", {{130, "e"}, {142, "A"}, {156, "f"}, {201, "+"}, {177, "#"}, {'x', "x"}},
       {{0xE9, -1}, {0x80, -1}}},
      // KOI8-R has the box lines and shades: they are sent as its own
      {"KOI8-R", {{196, "\x80"}, {179, "\x81"}, {218, "\x82"}, {176, "\x90"}, {219, "\x8D"}, {130, "e"}},
       {{0x80, 196}, {0x90, 176}, {0xC1, -1}}},  // the Cyrillic а is no code page 437 character
      // a character of two bytes may take two columns: the stand-in instead
      {"EUC-JP", {{196, "-"}, {179, "|"}, {130, "e"}}, {{0xA8, -1}}},
      {"NO-SUCH-CHARSET", {{201, "+"}, {130, "e"}, {'A', "A"}}, {{0xE9, -1}}},
  };
  for (const Case& c : cases) {
    const TerminalCharset charset(c.charset);
    for (const Shown& s : c.shown) EXPECT_EQ(charset.Glyph(s.glyph), s.bytes) << c.charset << " glyph " << int(s.glyph);
    if (charset.IsUtf8()) {
      EXPECT_EQ(charset.Keys(), nullptr) << c.charset << ": typed keys are read as UTF-8";
      continue;
    }
    ASSERT_NE(charset.Keys(), nullptr) << c.charset;
    for (const Typed& t : c.typed)
      EXPECT_EQ((*charset.Keys())[t.byte], t.cp437) << c.charset << " byte " << int(t.byte);
    // one column each, whatever the glyph
    for (int g = 0; g < 256; ++g) EXPECT_EQ(charset.Glyph(static_cast<uint8_t>(g)).size(), 1u) << c.charset << " " << g;
  }
}

namespace {

// Sets or unsets an environment variable for the life of the object.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Environment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(LocaleCharset, TheLocaleOfTheEnvironment) {
  struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* charset;
  } cases[] = {
      {"C", nullptr, nullptr, "ANSI_X3.4-1968"},
      {"POSIX", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},
      {"C.UTF-8", nullptr, nullptr, "UTF-8"},
      {"C.utf8", nullptr, nullptr, "UTF-8"},  // as nl_langinfo names it
      {nullptr, "C.UTF-8", "C", "UTF-8"},
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      // not installed here: taken at the name's word
      {"xx_YY.ISO-8859-15", nullptr, nullptr, "ISO-8859-15"},
      {nullptr, nullptr, "xx_YY.UTF-8@euro", "UTF-8"},
      {"xx_YY", nullptr, nullptr, "ANSI_X3.4-1968"},
  };
  for (const auto& c : cases) {
    Environment all("LC_ALL", c.lcAll), ctype("LC_CTYPE", c.lcCtype), lang("LANG", c.lang);
    const std::string charset = LocaleCharset();
    EXPECT_EQ(charset, c.charset) << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
                                  << (c.lang ? c.lang : "-");
  }
}
