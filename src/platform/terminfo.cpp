// Kept apart: <term.h> defines many short macros (lines, columns, bell ...).
#include "platform/terminfo.h"

#include <unistd.h>

#include <curses.h>
#include <term.h>

int TerminalColorCount(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return 8;
  int colors = tigetnum(const_cast<char*>("colors"));
  return colors > 0 ? colors : 8;
}

bool IsTerminal(int fd) { return isatty(fd) == 1; }
