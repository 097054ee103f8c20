#include "platform/threads.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Starts work() on a thread of its own with every signal blocked, and lets
// it end by itself.
void StartQuietThread(std::function<void()> work) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread(std::move(work)).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The parts of one ForEachPart, shared with its threads, which may outlive
// it a moment: once every part is taken they only find none left.
struct Parts {
  Parts(int64_t count, int parts, const std::function<void(int, int64_t, int64_t)>& work)
      : count(count), parts(parts), left(parts), work(&work), failed(static_cast<size_t>(parts)) {}
  const int64_t count;
  const int parts;
  std::atomic<int> next{0};  // the next part to take
  std::atomic<int> left;     // parts not yet done
  const std::function<void(int, int64_t, int64_t)>* work;
  std::vector<std::exception_ptr> failed;
};

// Takes parts until none is left.
void Take(Parts& p) {
  for (int part; (part = p.next.fetch_add(1)) < p.parts;) {
    try {
      (*p.work)(part, p.count * part / p.parts, p.count * (part + 1) / p.parts);
    } catch (...) {
      p.failed[static_cast<size_t>(part)] = std::current_exception();
    }
    if (p.left.fetch_sub(1, std::memory_order_acq_rel) == 1) p.left.notify_all();
  }
}

// Waits for every part to be done: awake for a while, as the last parts end
// about when the caller's does and a sleeping thread can take longer than
// that to wake; then asleep.
void AwaitAllDone(const Parts& p) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
  for (unsigned spins = 1; p.left.load(std::memory_order_acquire) != 0; ++spins) {
    if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) {
      for (int left; (left = p.left.load(std::memory_order_acquire)) != 0;) p.left.wait(left, std::memory_order_acquire);
      return;
    }
  }
}

}  // namespace

int PartsFor(int64_t count, int64_t least, int most) {
  const int64_t threads = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::clamp<int64_t>(count / std::max<int64_t>(least, 1), 1, std::min<int64_t>(most, threads)));
}

void ForEachPart(int64_t count, int parts, const std::function<void(int, int64_t, int64_t)>& work) {
  auto p = std::make_shared<Parts>(count, std::max(parts, 1), work);
  for (int t = 1; t < p->parts; ++t) {
    try {
      StartQuietThread([p] { Take(*p); });
    } catch (...) {
      break;  // the work goes to those there are
    }
  }
  Take(*p);
  AwaitAllDone(*p);
  for (const std::exception_ptr& e : p->failed)
    if (e) std::rethrow_exception(e);
}
