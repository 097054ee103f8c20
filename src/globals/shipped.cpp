/*
 * Finds a shipped file, preferring the ledger folder's copy to the one in pw.shippedFolder, and
 * copies it only when the source is not the folder's own.
 */
#include "globals/shipped.h"

#include "globals/globals.h"
#include "store/changes.h"
#include "store/fileio.h"

std::string ShippedFile(const std::string& name) {
  const std::string own = DosName(name);
  if (FileExists(own) || pw.shippedFolder.empty()) return own;
  const std::string installed = pw.shippedFolder + "/" + name;
  return FileExists(installed) ? installed : name;
}

void CopyShippedFile(const std::string& name) {
  const std::string source = ShippedFile(name);
  if (source != DosName(name)) CopyFileBytes(source, name);
}
