/*
 * Defines the shared program-wide state and builds scratch names from it.
 */
#include "store/globals.h"

#include "store/fileio.h"

ProgramWide pw;

void ResetProgramWide() { pw = ProgramWide{}; }

// No separator is added between path and name.
std::string InScratchPath(const std::string& name) { return DiskName(pw.scratchPath) + name; }
