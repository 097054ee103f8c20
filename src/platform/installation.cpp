/*
 * Derives the folder from the running program's path: with bin and share as the configured names,
 * /opt/x/bin/purseworth gives /opt/x/share/purseworth.
 */
#include "platform/installation.h"

#include <unistd.h>

#include <climits>

std::string ShippedFilesFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  // A result that fills the buffer may have been cut short.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof path)) return PW_INSTALLED_SHIPPED_FOLDER;
  std::string program(path, static_cast<size_t>(n));
  const std::string bin = "/" PW_INSTALL_BINDIR "/";
  size_t at = program.rfind('/');
  if (at == std::string::npos || at + 1 < bin.size() || program.compare(at + 1 - bin.size(), bin.size(), bin) != 0)
    return "";
  return program.substr(0, at + 1 - bin.size()) + "/" PW_INSTALL_DATADIR "/purseworth";
}
