// Backup: copies the data files, then the macro files, to a drive.
#pragma once
#include <string>

#include "store/backup.h"

// Asks for the drive letter and copies; drive X is the folder <mountRoot>/x.
void Backup(const std::string& mountRoot = kDriveMountRoot);
