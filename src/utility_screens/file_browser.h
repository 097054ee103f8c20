// The text file browser: a file a page at a time, its first line as the
// heading; prints it on a printer port or opens it in the external editor.
#pragma once
#include <string>

void BrowseFile(const std::string& fileName, int pageLength);
