#include "platform/keys.h"

#include <gtest/gtest.h>

namespace {

Key K(uint8_t ch) { return OrdinaryKey(ch); }
Key X(uint8_t scan) { return ExtendedKey(scan); }
Key T(uint8_t ch) { return TypedKey(ch); }

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<Key> keys;
};

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (Key k : keys) {
    s += k.Extended() ? "(0," : k.typed ? "(typed " : "(";
    s += std::to_string(k.Extended() ? k.scan : k.ch);
    s += ")";
  }
  return s;
}

}  // namespace

TEST(DecodeKeys, SequencesOfEveryTerminal) {
  const Case cases[] = {
      // xterm (normal and application cursor mode), VTE, tmux, screen
      {"xterm", "\x1b[A", {X(kScanUp)}},
      {"xterm", "\x1b[B", {X(kScanDown)}},
      {"xterm", "\x1b[C", {X(kScanRight)}},
      {"xterm", "\x1b[D", {X(kScanLeft)}},
      {"xterm", "\x1bOA", {X(kScanUp)}},
      {"xterm", "\x1bOD", {X(kScanLeft)}},
      {"xterm", "\x1b[H", {X(kScanHome)}},
      {"xterm", "\x1b[F", {X(kScanEnd)}},
      {"xterm", "\x1bOH", {X(kScanHome)}},
      {"xterm", "\x1bOF", {X(kScanEnd)}},
      {"xterm", "\x1bOP", {X(59)}},
      {"xterm", "\x1bOS", {X(62)}},
      {"xterm", "\x1b[15~", {X(63)}},
      {"xterm", "\x1b[17~", {X(64)}},
      {"xterm", "\x1b[21~", {X(68)}},
      {"xterm", "\x1b[23~", {X(kScanF11)}},
      {"xterm", "\x1b[24~", {X(kScanF12)}},
      {"xterm", "\x1b[2~", {X(kScanIns)}},
      {"xterm", "\x1b[3~", {X(kScanDel)}},
      {"xterm", "\x1b[5~", {X(kScanPgUp)}},
      {"xterm", "\x1b[6~", {X(kScanPgDn)}},
      {"xterm shift", "\x1b[1;2P", {X(84)}},
      {"xterm shift", "\x1b[15;2~", {X(88)}},
      {"xterm shift", "\x1b[21;2~", {X(93)}},
      {"xterm ctrl", "\x1b[1;5D", {X(kScanCtrlLeft)}},
      {"xterm ctrl", "\x1b[5;5~", {X(kScanCtrlPgUp)}},
      {"xterm shift", "\x1b[1;2A", {X(kScanUp)}},
      {"xterm alt", "\x1b[1;3B", {X(kScanAltDown)}},
      {"xterm", "\x1b[Z", {X(kScanShiftTab)}},
      {"xterm keypad", "\x1bOM", {K(13)}},
      {"xterm keypad", "\x1bOq", {K('1')}},
      // rxvt
      {"rxvt", "\x1b[7~", {X(kScanHome)}},
      {"rxvt", "\x1b[8~", {X(kScanEnd)}},
      {"rxvt", "\x1b[11~", {X(59)}},
      {"rxvt", "\x1b[14~", {X(62)}},
      {"rxvt", "\x1b[a", {X(kScanUp)}},
      {"rxvt", "\x1bOd", {X(kScanCtrlLeft)}},
      {"rxvt", "\x1b[2$", {X(kScanIns)}},
      {"rxvt", "\x1b[5^", {X(kScanCtrlPgUp)}},
      {"rxvt shift-F3", "\x1b[25~", {X(86)}},
      {"rxvt shift-F10", "\x1b[34~", {X(93)}},
      // the Linux console
      {"linux", "\x1b[[A", {X(59)}},
      {"linux", "\x1b[[E", {X(63)}},
      {"linux", "\x1b[1~", {X(kScanHome)}},
      {"linux", "\x1b[4~", {X(kScanEnd)}},
      // tmux and screen (TERM=screen, tmux-256color)
      {"tmux", "\x1b[1~", {X(kScanHome)}},
      {"tmux", "\x1b[4~", {X(kScanEnd)}},
      {"tmux", "\x1bOP", {X(59)}},
      {"tmux", "\x1b[24~", {X(kScanF12)}},
      {"tmux", "\x1b[1;5C", {X(kScanCtrlRight)}},
      {"screen", "\x1bOA", {X(kScanUp)}},
      {"screen", "\x1b[2~", {X(kScanIns)}},
      {"screen", "\x1b[6~", {X(kScanPgDn)}},
      // ordinary keys
      {"any", "a", {K('a')}},
      {"any", "\r", {K(13)}},
      {"any", "\n", {K(13)}},
      {"any", "\x7f", {K(8)}},
      {"any", "\x08", {K(8)}},
      {"any", "\t", {K(9)}},
      {"any", "\x03", {K(3)}},
      {"any", "\x1a", {K(26)}},
      {"any", " ", {K(' ')}},
      // typed characters code page 437 has arrive as their codes, typed; others are dropped
      {"utf-8", "\xc3\xa9", {T(130)}},
      {"utf-8", "\xc2\xa3", {T(156)}},
      {"utf-8", "\xc3\xbc", {T(129)}},
      {"utf-8", "\xe2\x82\xac", {}},
      {"utf-8", "\xff" "a", {K('a')}},
      {"utf-8 overlong", "\xe0\x80\xa0" "a", {K('a')}},
      // ... those whose code is a control key's too: never that key
      {"utf-8 §", "\xc2\xa7", {T(21)}},
      {"utf-8 ¶", "\xc2\xb6", {T(20)}},
      {"utf-8 ←", "\xe2\x86\x90", {T(27)}},
      {"utf-8 ♪", "\xe2\x99\xaa", {T(13)}},
      {"utf-8 ◘", "\xe2\x97\x98", {T(8)}},
      {"utf-8 ○", "\xe2\x97\x8b", {T(9)}},
      {"utf-8 ▬", "\xe2\x96\xac", {T(22)}},
      {"utf-8 ☺", "\xe2\x98\xba", {T(1)}},
      // ESC and the key typed after it, sent together: ESC, then that key
      {"esc letter", "\x1by", {K(27), K('y')}},
      {"esc capital", "\x1bQ", {K(27), K('Q')}},
      {"esc digit", "\x1b" "7", {K(27), K('7')}},
      {"esc punctuation", "\x1b!a", {K(27), K('!'), K('a')}},
      {"esc blank", "\x1b ", {K(27), K(' ')}},
      {"esc enter", "\x1b\r", {K(27), K(13)}},
      {"esc tab", "\x1b\t", {K(27), K(9)}},
      {"esc backspace", "\x1b\x7f", {K(27), K(8)}},
      {"esc esc", "\x1b\x1b", {K(27), K(27)}},
      {"esc utf-8", "\x1b\xc3\xa9", {K(27), T(130)}},
      {"esc utf-8 ←", "\x1b\xe2\x86\x90", {K(27), T(27)}},
      {"esc arrow", "\x1b\x1b[A", {K(27), X(kScanUp)}},
      {"esc function key", "\x1b\x1b[15~", {K(27), X(63)}},
      {"esc ss3 key", "\x1b\x1bOP", {K(27), X(59)}},
      {"esc linux F1", "\x1b\x1b[[A", {K(27), X(59)}},
      {"esc [ and no more", "\x1b[", {K(27), K('[')}},
      {"esc O and no more", "\x1bO", {K(27), K('O')}},
      {"key esc", "y\x1b", {K('y'), K(27)}},
      {"F5 esc", "\x1b[15~\x1b", {X(63), K(27)}},
      // several keys in one read
      {"xterm", "ab\x1b[A\r", {K('a'), K('b'), X(kScanUp), K(13)}},
      {"xterm", "\x1b[6~\x1b[6~", {X(kScanPgDn), X(kScanPgDn)}},
      // unknown sequences are swallowed whole
      {"xterm", "\x1b[99~x", {K('x')}},
      {"xterm focus", "\x1b[Ix", {K('x')}},
  };
  for (const Case& c : cases) {
    DecodedKeys d = DecodeKeys(c.bytes, true);
    EXPECT_EQ(Show(d.keys), Show(c.keys)) << c.terminal;
    EXPECT_EQ(d.consumed, c.bytes.size()) << c.terminal;
  }
}

TEST(DecodeKeys, LoneEscIsToldFromASequence) {
  // While more bytes may come, an ESC or a sequence begun is kept back.
  for (std::string begun : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\xc3"}) {
    DecodedKeys d = DecodeKeys("a" + begun, false);
    EXPECT_EQ(Show(d.keys), Show({K('a')}));
    EXPECT_EQ(d.consumed, 1u);
  }
  // When no more came, ESC is the ESC key.
  EXPECT_EQ(Show(DecodeKeys("\x1b", true).keys), Show({K(27)}));
  // ESC before what begins no sequence needs no wait: ESC, then the key
  DecodedKeys d = DecodeKeys("\x1by\x1b", false);
  EXPECT_EQ(Show(d.keys), Show({K(27), K('y')}));
  EXPECT_EQ(d.consumed, 2u);
}

TEST(KeyBuffer, KeysStayInOrderAndALoneEscIsAKeyPressed) {
  KeyBuffer input;
  input.Add("\x1b[15~\x1b");  // F5, then ESC typed ahead
  ASSERT_TRUE(input.HasKey());
  EXPECT_EQ(Show({input.Take()}), Show({X(63)}));
  EXPECT_FALSE(input.HasKey());
  EXPECT_TRUE(input.Pressed());  // the ESC is there, waiting to be told from a sequence
  input.Add("[B");               // it was one
  EXPECT_EQ(Show({input.Take()}), Show({X(kScanDown)}));
  input.Add("\x1b");
  input.Settle();  // nothing more came: the ESC key
  EXPECT_EQ(Show({input.Take()}), Show({K(27)}));
  EXPECT_FALSE(input.Pressed());
}

TEST(KeyScript, NamesAndText) {
  std::vector<Key> keys = ParseKeyScript("ab<ENTER><F10><SHIFT-F1><UP><LT>é<CHR7><SCAN133>");
  EXPECT_EQ(Show(keys), Show({K('a'), K('b'), K(13), X(68), X(84), X(72), K('<'), T(130), K(7), X(133)}));
  EXPECT_THROW(ParseKeyScript("<NOPE>"), std::invalid_argument);
}

TEST(DecodeKeys, BytesOfASingleByteCharacterSet) {
  ByteCharset latin1;
  latin1.fill(-1);
  latin1[0xE9] = 130;  // é
  latin1[0xA7] = 21;   // §, a control key's code, but typed
  DecodedKeys d = DecodeKeys("a\xE9\xA7\xA4\x1b[A\xC3\xA9", true, &latin1);
  // ¤ is no character of the code page; a UTF-8 é is two bytes of no character here
  EXPECT_EQ(Show(d.keys), Show({K('a'), T(130), T(21), X(kScanUp)}));
  EXPECT_EQ(d.consumed, 9u);
  KeyBuffer input;
  input.SetCharset(&latin1);
  input.Add("\xE9");  // whole at once: no byte of it waits for more
  ASSERT_TRUE(input.HasKey());
  EXPECT_EQ(Show({input.Take()}), Show({T(130)}));
}
