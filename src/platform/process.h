// What the program needs of the host to start other programs.
#pragma once
#include <string>

// The host's own text editor: $VISUAL, else $EDITOR, else `editor` when it is
// installed, else `vi`.
std::string HostEditor();

// A word quoted for /bin/sh, so that names such as "temp.$$$" stay as they are.
std::string ShellQuote(const std::string& word);

// This program's process number.
long ProcessId();

// Gives the memory let go back to the system, rather than leaving it with
// the allocator for the next that fits: after a long read of a year (a
// report's index of its entries), so that the program holds no more than
// before it.
void GiveFreedMemoryBack();
