// Backup copies: the data and macro files of the current directory copied
// into a folder that stands for a drive.
#pragma once
#include <string>
#include <vector>

// Where drive letters are mounted: drive X is <root>/x.
constexpr const char* kDriveMountRoot = "/mnt";

// The folder that drive `letter` (A to Z, either case) stands for.
std::string DriveFolder(char letter, const std::string& mountRoot);

// Whether `folder` exists and is a directory.
bool IsFolder(const std::string& folder);

// The regular files of the current directory whose names end in `extension`
// (".dat"), matched without regard to case, in name order.
std::vector<std::string> FilesEnding(const std::string& extension);

// Copies a file of the current directory into `folder` under its own name,
// replacing a copy there in one step, so that a failed copy leaves the older
// copy as it was. Throws FileError.
void CopyIntoFolder(const std::string& fileName, const std::string& folder);
