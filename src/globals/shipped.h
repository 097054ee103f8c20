// The files the program ships for its users (the manual, the about text, the
// macro template): the ledger folder's own copy first, else the one installed
// with the program (in pw.shippedFolder).
#pragma once
#include <string>

// The file to open for the shipped file `name`: the ledger folder's own (in
// any letter case, see DosName) when it has one, else the installed copy when
// there is one, else `name` (which is then missing, and an error names it as
// the user knows it).
std::string ShippedFile(const std::string& name);

// Copies the installed file `name` into the ledger folder when the folder has
// none; a file the folder has is never written.
void CopyShippedFile(const std::string& name);
