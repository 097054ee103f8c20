// The printer ports as the environment names them, and CUPS's lp without it:
// stand-ins for lp and lpstat on PATH record what they are given.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/errors.h"
#include "support/harness.h"

namespace {

void WriteScript(const std::string& path, const std::string& body) {
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

}  // namespace

class PrinterTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directory("bin");
    // lp records its arguments and its input; lpstat lists three printers
    WriteScript("bin/lp", "{ echo \"lp $*\"; cat; } >> '" + folder + "/printed'\n");
    WriteScript("bin/lpstat", "[ \"$*\" = -e ] && printf 'office\\nhall\\nattic\\n'\n");
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (folder + "/bin:" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    for (const char* name : {"PURSEWORTH_LPT1", "PURSEWORTH_LPT2", "PURSEWORTH_LPT3"}) unsetenv(name);
    ScreenTest::TearDown();
  }

 private:
  std::string savedPath_;
};

TEST_F(PrinterTest, EachPortSendsItsTextWhereTheEnvironmentOrCupsSays) {
  struct {
    int port;
    const char* setting;  // PURSEWORTH_LPTn, nullptr: none
    const char* file;     // where the text arrives
    const char* arrived;  // what arrives there, nullptr: the port is unavailable
  } cases[] = {
      {1, nullptr, "printed", "lp \nline one\r\n\f\r\n"},
      {2, nullptr, "printed", "lp -d hall\nline one\r\n\f\r\n"},
      {3, nullptr, "printed", "lp -d attic\nline one\r\n\f\r\n"},
      {2, "|tr a-z A-Z > piped", "piped", "LINE ONE\r\n\f\r\n"},
      {3, "device", "device", "line one\r\n\f\r\n"},
      {1, "|cat > /dev/null; exit 3", "printed", nullptr},  // a command that fails
      {1, "nodir/lp0", "printed", nullptr},
  };
  for (auto c : cases) {
    const std::string name = "LPT" + std::to_string(c.port);
    SCOPED_TRACE(name + " " + (c.setting ? c.setting : "(none)"));
    if (!c.setting && access(("/dev/lp" + std::to_string(c.port - 1)).c_str(), F_OK) == 0) continue;  // a real port
    std::filesystem::remove(c.file);
    WriteFileBytes("device", "");  // a plain file stands in for a device
    if (c.setting) setenv(("PURSEWORTH_" + name).c_str(), c.setting, 1);
    try {
      std::unique_ptr<PrinterPort> printer = OpenPrinterPort(c.port);
      printer->Write("line one\r\n");
      printer->Write("\f\r\n");
      printer->Close();
      ASSERT_TRUE(c.arrived) << "the job went through";
      EXPECT_EQ(ReadFileBytes(c.file), c.arrived);
    } catch (const FileError& e) {
      EXPECT_FALSE(c.arrived) << e.what();
      EXPECT_EQ(std::string(e.what()), "Device unavailable: " + name);
    }
    unsetenv(("PURSEWORTH_" + name).c_str());
  }
}
