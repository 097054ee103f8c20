// Kept apart: <term.h> defines many short macros (lines, columns, bell ...).
#include "platform/terminfo.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <curses.h>
#include <term.h>

TerminalAbilities AbilitiesOf(const char* term) {
  TerminalAbilities abilities;
  const char* name = term ? term : std::getenv("TERM");
  if (name && std::strcmp(name, "dumb") == 0) abilities.movesCursor = false;
  int err = 0;
  // Given err, setupterm returns on failure instead of ending the program; the defaults then
  // stand, apart from the "dumb" answer set above.
  if (setupterm(term, STDOUT_FILENO, &err) != OK) return abilities;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  abilities.movesCursor = abilities.movesCursor && cup != nullptr && cup != reinterpret_cast<char*>(-1);
  const int colors = tigetnum(const_cast<char*>("colors"));
  // A missing number comes back negative and counts as no colours.
  abilities.colors = colors > 0 ? colors : 0;
  // Frees what setupterm allocated, so it comes after the last query.
  del_curterm(cur_term);
  return abilities;
}

int ColorModeFor(const TerminalAbilities& terminal, const std::string& colorterm) {
  // Tested first, so COLORTERM cannot give colours to a terminal with fewer than 8; 256 colours
  // without COLORTERM give 16.
  if (terminal.colors < 8) return 0;
  if (colorterm.find("truecolor") != std::string::npos || colorterm.find("24bit") != std::string::npos) return 24;
  return terminal.colors >= 16 ? 16 : 8;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }
