// What the terminal says of itself: whether a descriptor is one, and through
// terminfo what it can show.
#pragma once
#include <string>

// What terminfo says a terminal can do.
struct TerminalAbilities {
  bool movesCursor = true;  // it can put the cursor anywhere (cup); assumed of one terminfo does not know
  int colors = 8;           // 0 for none; 8 assumed of one terminfo does not know
};

// The terminal TERM names (nullptr: the environment's TERM). "dumb" cannot
// move its cursor even where terminfo lacks its entry.
TerminalAbilities AbilitiesOf(const char* term);

// How colours are sent to such a terminal: 0 none (reverse video stands for
// them), 8 (bold for bright), 16, or 24 (bits: the exact CGA palette) where
// COLORTERM announces 24-bit colour.
int ColorModeFor(const TerminalAbilities& terminal, const std::string& colorterm);

// Whether a descriptor is a terminal (text for it is for people to read).
bool IsTerminal(int fd);
