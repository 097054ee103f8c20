/*
 * Picks an editor from the environment or a PATH search, quotes shell words, and wraps two C
 * library calls.
 */
#include "platform/process.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace

std::string HostEditor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    // A variable set but empty counts as unset.
    if (value && *value) return value;
  }
  return OnPath("editor") ? "editor" : "vi";
}

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    // Nothing escapes a quote inside single quotes, so the string is closed, \' added and the
    // string reopened: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

long ProcessId() { return static_cast<long>(getpid()); }

// The 0 leaves no spare room at the heap's top.
void GiveFreedMemoryBack() { malloc_trim(0); }
