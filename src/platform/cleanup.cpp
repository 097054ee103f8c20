#include "platform/cleanup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

// A path a signal handler may read: it is whole whenever `set` is 1.
struct SignalSafePath {
  char path[4096];
  volatile sig_atomic_t set = 0;

  // false when the path is too long to hold
  bool Hold(const std::string& p) {
    set = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (p.size() >= sizeof path) return false;
    std::memcpy(path, p.data(), p.size());
    path[p.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    set = 1;
    return true;
  }
  void Remove() {
    if (set) unlink(path);
    set = 0;
  }
};

SignalSafePath inProgress;
// at most four live at once (a macro playing a report on the screen of chosen categories)
SignalSafePath kept[8];

}  // namespace

void SetFileInProgress(const std::string& path) { inProgress.Hold(path); }

void ClearFileInProgress() { inProgress.set = 0; }

void RemoveFileInProgress() { inProgress.Remove(); }

int KeepScratchFile(const std::string& path) {
  for (int i = 0; i < static_cast<int>(std::size(kept)); ++i)
    if (!kept[i].set) return kept[i].Hold(path) ? i : -1;
  return -1;
}

void ForgetScratchFile(int k) {
  if (k >= 0) kept[k].set = 0;
}

void RemoveScratchFiles() {
  RemoveFileInProgress();
  for (SignalSafePath& p : kept) p.Remove();
}

namespace {

void OnSignal(int sig) {
  RemoveScratchFiles();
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
