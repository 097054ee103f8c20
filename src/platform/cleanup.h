// The scratch files that exist at this moment, so that a signal that ends the
// program removes them instead of leaving them behind: the one being written
// (a data file's copy) and those a screen reads back while it is shown (a
// viewed text, a report on the screen, a category's list).
#pragma once
#include <string>

void SetFileInProgress(const std::string& path);
void ClearFileInProgress();
// Removes the file in progress; safe inside a signal handler.
void RemoveFileInProgress();

// Names a scratch file that lives until ForgetScratchFile; returns what to
// forget it by (-1 when the table of them is full, and then only its owner removes it).
int KeepScratchFile(const std::string& path);
void ForgetScratchFile(int kept);
// Removes the file in progress and every scratch file kept; safe inside a signal handler.
void RemoveScratchFiles();

// For a program without a terminal to give back (the command-line tool):
// SIGINT, SIGTERM and SIGHUP remove the scratch files, then end the
// program as the signal would have. A write past the file-size limit
// (SIGXFSZ) fails with its error instead of ending the program.
void RemoveFileInProgressOnSignals();
