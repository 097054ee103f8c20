#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include "platform/terminal_console.h"

TEST(Terminfo, WhatEachTerminalCanDo) {
  struct {
    const char* term;
    const char* colorterm;
    bool movesCursor;
    int colorMode;
  } cases[] = {
      {"dumb", "", false, 0},
      {"vt100", "", true, 0},  // no colours: reverse video instead
      {"vt100", "truecolor", true, 0},
      {"xterm-mono", "", true, 0},
      {"xterm", "", true, 8},
      {"linux", "", true, 8},
      {"xterm-256color", "", true, 16},
      {"tmux-256color", "24bit", true, 24},
      {"no-such-terminal", "", true, 8},  // terminfo does not know it: an ANSI terminal is assumed, as ever
  };
  for (const auto& c : cases) {
    const TerminalAbilities t = AbilitiesOf(c.term);
    EXPECT_EQ(t.movesCursor, c.movesCursor) << c.term;
    EXPECT_EQ(ColorModeFor(t, c.colorterm), c.colorMode) << c.term << " " << c.colorterm;
  }
}
