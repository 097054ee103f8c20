// The companion ends every error with its words and exit status 1, whatever
// was thrown: out of memory too, as the program does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "companion/tool.h"
#include "support/tool_fixture.h"

TEST_F(ToolTest, RunToolEndsOutOfMemoryWithItsWords) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "skipped: AddressSanitizer cannot run under a limit of address space";
#endif
  WriteEntries("2026PWL.DAT", std::vector<LedgerEntry>(20000, Entry("12-01-26", "FO", -100, "entry")));
  // In a child that may map no more memory and has 32 KiB of its heap left:
  // the check's first block of entries does not fit.
  auto outOfMemory = [] {
    int error[2];
    if (pipe(error) != 0) std::_Exit(3);
    const int null = open("/dev/null", O_WRONLY);
    const std::vector<std::string> args = {"check", "--year", "2026"};
    mallopt(M_MMAP_THRESHOLD, 16 << 10);
    void* left[4];
    for (void*& block : left) block = std::malloc(8 << 10);
    const struct rlimit none {0, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &none) != 0) std::_Exit(3);
    for (size_t size = 1 << 20; size >= 16; size /= 2)
      while (void* taken = std::malloc(size)) *static_cast<void**>(taken) = nullptr;  // kept to the end
    for (void* block : left) std::free(block);
    const int status = RunTool(args, null, error[1]);
    close(error[1]);
    char text[128];
    const ssize_t n = read(error[0], text, sizeof text);
    const std::string_view said(text, n > 0 ? static_cast<size_t>(n) : 0);
    std::_Exit(status == kToolDataError && said == "purseworth-tool: Out of memory\n" ? 0 : 4);
  };
  EXPECT_EXIT(outOfMemory(), ::testing::ExitedWithCode(0), "");
}
