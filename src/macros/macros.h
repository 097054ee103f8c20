// The macro menu (play, edit, make new) and the player that posts a macro
// file's entries under one date.
#pragma once
#include <string>

// The menu of F3 on the main screen; the caller redraws afterwards.
void MacroMenu();

// Asks for the date and the go-ahead, then posts every complete group of the
// macro file (named as the file system has it) into the entry file in date order.
void PlayMacro(const std::string& fileName);
