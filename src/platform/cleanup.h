// The scratch file being written at this moment, so that a signal that ends
// the program removes it instead of leaving a half-written file behind.
#pragma once
#include <string>

void SetFileInProgress(const std::string& path);
void ClearFileInProgress();
// Removes the file in progress; safe inside a signal handler.
void RemoveFileInProgress();
