#include "platform/cleanup.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {
char inProgress[4096];
volatile sig_atomic_t haveInProgress = 0;
}  // namespace

void SetFileInProgress(const std::string& path) {
  haveInProgress = 0;
  size_t n = std::min(path.size(), sizeof(inProgress) - 1);
  std::memcpy(inProgress, path.data(), n);
  inProgress[n] = '\0';
  haveInProgress = n == path.size() ? 1 : 0;
}

void ClearFileInProgress() { haveInProgress = 0; }

void RemoveFileInProgress() {
  if (haveInProgress) unlink(inProgress);
  haveInProgress = 0;
}

namespace {

void OnSignal(int sig) {
  RemoveFileInProgress();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void RemoveFileInProgressOnSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}
