#include "support/faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "platform/errors.h"
#include "store/fileio.h"
#include "support/harness.h"

namespace {

std::map<std::string, std::string> FolderBytes() {
  std::map<std::string, std::string> files;
  for (auto& entry : std::filesystem::directory_iterator("."))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

void EmptyFolder() {
  for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
}

}  // namespace

void FailEachWrite(const std::function<void()>& setup, const std::function<void()>& operation) {
  EmptyFolder();
  setup();
  const auto before = FolderBytes();
  FailWriteAt(0, 0);
  operation();
  const int writes = WritesCounted();
  const auto after = FolderBytes();
  ASSERT_GT(writes, 0);
  ASSERT_NE(before, after);
  for (int k = 1; k <= writes; ++k) {
    EmptyFolder();
    setup();
    FailWriteAt(k, ENOSPC);
    try {
      operation();
      ADD_FAILURE() << "write " << k << " of " << writes << " did not fail";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Description(), "Disk full");
    }
    FailWriteAt(0, 0);
    const auto now = FolderBytes();
    EXPECT_TRUE(now == before || now == after) << "write " << k << " of " << writes;
  }
}
