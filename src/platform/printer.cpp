#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/errors.h"

namespace {

class DevicePrinter : public PrinterPort {
 public:
  DevicePrinter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) close(fd_);
  }
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(name_);
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  void Close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && close(fd) != 0) ThrowErrno(name_);
  }

 private:
  int fd_;
  std::string name_;
};

}  // namespace

std::unique_ptr<PrinterPort> OpenPrinterPort(int port) {
  return OpenDevicePrinter("/dev/lp" + std::to_string(port - 1), "LPT" + std::to_string(port));
}

std::string LocalDate() {
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

std::unique_ptr<PrinterPort> OpenDevicePrinter(const std::string& path, const std::string& name) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno == ENOENT ? ENODEV : errno, name);
  return std::make_unique<DevicePrinter>(fd, name);
}
