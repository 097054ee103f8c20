// Where an installed program finds the files it ships for its users.
#pragma once
#include <string>

// The folder of the shipped files: PREFIX/share/purseworth for a program
// installed as PREFIX/bin/purseworth, found from where the running program
// lies, so that a staged or moved installation finds its own files; the
// folder the build was configured to install them in when the program cannot
// tell where it lies; empty for a program that is not installed (one run from
// its build folder).
std::string ShippedFilesFolder();
