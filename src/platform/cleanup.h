// The scratch file being written at this moment, so that a signal that ends
// the program removes it instead of leaving a half-written file behind.
#pragma once
#include <string>

void SetFileInProgress(const std::string& path);
void ClearFileInProgress();
// Removes the file in progress; safe inside a signal handler.
void RemoveFileInProgress();
// For a program without a terminal to give back (the command-line tool):
// SIGINT, SIGTERM and SIGHUP remove the file in progress, then end the
// program as the signal would have. A write past the file-size limit
// (SIGXFSZ) fails with its error instead of ending the program.
void RemoveFileInProgressOnSignals();
