#include "store/globals.h"

ProgramWide pw;

void ResetProgramWide() { pw = ProgramWide{}; }
