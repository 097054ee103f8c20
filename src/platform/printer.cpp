/*
 * Settles where a printer port's text goes and sends it there through a file descriptor: a device
 * opened for appending, or the write end of a pipe to a shell command in a child process.
 * OpenPrinterPort picks the destination and hands it to one of the two openers, whose object then
 * owns the descriptor, and the child if there is one. Failures are thrown under the port's name.
 * Those that show only at the end need a call to Close, since the destructors drop them.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/errors.h"
#include "platform/process.h"

namespace {

// Writes all bytes to `fd`; errno on failure, 0 on success. A reader that
// has gone (EPIPE) must not end the program by SIGPIPE.
int WriteAllTo(int fd, std::string_view bytes) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  int error = 0;
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    // One write may take only part: if 600 of 1000 bytes go, the next turn offers the other 400.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // The signal's handling belongs to the whole process, so the earlier one returns after the last
  // write, failed or not.
  sigaction(SIGPIPE, &old, nullptr);
  return error;
}

class DevicePrinter : public PrinterPort {
 public:
  DevicePrinter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) close(fd_);
  }
  void Write(std::string_view bytes) override {
    if (int error = WriteAllTo(fd_, bytes)) throw FileError(error, name_);
  }
  void Close() override {
    int fd = fd_;
    // Forgotten before the close is tried, so the destructor cannot close the same number again
    // when this throws.
    fd_ = -1;
    if (fd >= 0 && close(fd) != 0) ThrowErrno(name_);
  }

 private:
  int fd_;
  std::string name_;
};

class CommandPrinter : public PrinterPort {
 public:
  CommandPrinter(pid_t pid, int fd, std::string name) : pid_(pid), fd_(fd), name_(std::move(name)) {}
  ~CommandPrinter() override { End(); }
  void Write(std::string_view bytes) override {
    if (WriteAllTo(fd_, bytes) != 0) {
      End();
      throw FileError(ENODEV, name_);
    }
  }
  void Close() override {
    if (!End()) throw FileError(ENODEV, name_);
  }

 private:
  // Ends the input and waits for the command; whether it ended with status 0.
  bool End() {
    // Closing comes before waiting: a command that reads to the end of its input would otherwise
    // never finish, nor would waitpid.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Already waited for, as after a failed Write: a later Close throws again.
    if (pid_ <= 0) return false;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  pid_t pid_;
  int fd_;
  std::string name_;
};

// The printers CUPS knows, in the order `lpstat -e` lists them.
std::vector<std::string> CupsPrinters() {
  std::vector<std::string> names;
  FILE* list = popen("lpstat -e 2>/dev/null", "r");
  if (!list) return names;
  char line[512];
  while (std::fgets(line, sizeof line, list)) {
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  pclose(list);
  return names;
}

}  // namespace

std::unique_ptr<PrinterPort> OpenPrinterPort(int port) {
  const std::string name = "LPT" + std::to_string(port);
  const char* given = std::getenv(("PURSEWORTH_" + name).c_str());
  std::string destination = given ? given : "";
  if (destination.empty()) {
    destination = "/dev/lp" + std::to_string(port - 1);
    if (access(destination.c_str(), F_OK) != 0) {
      if (port == 1) {
        destination = "|lp";
      } else {
        std::vector<std::string> printers = CupsPrinters();
        // Port 2 needs two names at least and takes printers[1].
        if (printers.size() < static_cast<size_t>(port)) throw FileError(ENODEV, name);
        destination = "|lp -d " + ShellQuote(printers[static_cast<size_t>(port - 1)]);
      }
    }
  }
  if (destination[0] == '|') return OpenCommandPrinter(destination.substr(1), name);
  return OpenDevicePrinter(destination, name);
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

std::unique_ptr<PrinterPort> OpenCommandPrinter(const std::string& command, const std::string& name) {
  int input[2];
  // Close-on-exec keeps the command from holding its own input's write end open, which would hide
  // the end of the text; the dup2 copies lack the flag and survive.
  if (pipe2(input, O_CLOEXEC) != 0) ThrowErrno(name);
  pid_t pid = fork();
  if (pid == 0) {
    int nothing = open("/dev/null", O_WRONLY);
    dup2(input[0], STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    // An ignored signal stays ignored across exec, so the defaults are set again for the command.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when the shell cannot start; 127 makes End return false.
    _exit(127);
  }
  close(input[0]);
  if (pid < 0) {
    int error = errno;
    close(input[1]);
    throw FileError(error, name);
  }
  return std::make_unique<CommandPrinter>(pid, input[1], name);
}
