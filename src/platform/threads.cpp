#include "platform/threads.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A thread with every signal blocked.
std::thread StartQuietThread(std::function<void()> work) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

// Starts task() on up to n threads of their own; as many as could be started.
std::vector<std::thread> StartThreads(int n, const std::function<void()>& task) {
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(std::max(n, 0)));
  try {
    for (int i = 0; i < n; ++i) threads.push_back(StartQuietThread(task));
  } catch (...) {
    // the work goes to those there are
  }
  return threads;
}

// The rooms blocks were made in, kept for the next text: a fresh room's
// pages are each faulted in and cleared by the kernel as they are first
// written, which costs a long report as much as a tenth of its time.
std::mutex keptMutex;
std::vector<std::unique_ptr<char[]>> keptRooms;
size_t keptSize = 0;
constexpr size_t kMostKept = 16;

std::unique_ptr<char[]> TakeRoom(size_t size) {
  {
    std::lock_guard<std::mutex> lock(keptMutex);
    if (keptSize == size && !keptRooms.empty()) {
      std::unique_ptr<char[]> room = std::move(keptRooms.back());
      keptRooms.pop_back();
      return room;
    }
  }
  return std::make_unique_for_overwrite<char[]>(size);
}

void KeepRoom(std::unique_ptr<char[]> room, size_t size) {
  std::lock_guard<std::mutex> lock(keptMutex);
  if (keptSize != size) {
    keptRooms.clear();
    keptSize = size;
  }
  if (keptRooms.size() < kMostKept) keptRooms.push_back(std::move(room));
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& t : threads) t.join();
  threads.clear();
}

}  // namespace

int PartsFor(int64_t count, int64_t least, int most) {
  const int64_t threads = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::clamp<int64_t>(count / std::max<int64_t>(least, 1), 1, std::min<int64_t>(most, threads)));
}

void ForEachPart(int64_t count, int parts, const std::function<void(int, int64_t, int64_t)>& work) {
  parts = std::max(parts, 1);
  std::vector<std::exception_ptr> failed(static_cast<size_t>(parts));
  std::atomic<int> next{0};
  // the parts are taken in turn by the caller and the threads
  auto take = [&] {
    for (int part; (part = next.fetch_add(1)) < parts;) {
      try {
        work(part, count * part / parts, count * (part + 1) / parts);
      } catch (...) {
        failed[static_cast<size_t>(part)] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads = StartThreads(parts - 1, take);
  take();
  JoinAll(threads);
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

void MakeInOrder(size_t count, int makers, size_t roomSize, size_t ahead,
                 const std::function<std::span<const char>(size_t, char*)>& make,
                 const std::function<void(std::span<const char>)>& use, const std::function<void()>& made) {
  ahead = std::max<size_t>(ahead, 1);
  struct Slot {
    std::unique_ptr<char[]> room;
    size_t made = SIZE_MAX;  // the block it holds
    std::span<const char> bytes;
  };
  std::vector<Slot> slots(makers > 0 ? ahead : 1);
  for (Slot& slot : slots) slot.room = TakeRoom(roomSize);
  struct GiveBack {
    std::vector<Slot>& slots;
    size_t size;
    ~GiveBack() {
      for (Slot& slot : slots) KeepRoom(std::move(slot.room), size);
    }
  } giveBack{slots, roomSize};
  auto alone = [&] {
    for (size_t i = 0; i < count; ++i) {
      const std::span<const char> bytes = make(i, slots[0].room.get());
      if (i + 1 == count && made) made();
      use(bytes);
    }
  };
  std::mutex mutex;
  std::condition_variable madeOne, usedOne;
  size_t next = 0, used = 0, done = 0;  // the next block to make; how many are used; how many made
  bool stop = false;
  std::exception_ptr failure;

  auto maker = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // block i goes to slot i % ahead once block i - ahead is used
      usedOne.wait(lock, [&] { return stop || next >= count || next < used + ahead; });
      if (stop || next >= count) return;
      const size_t i = next++;
      Slot& slot = slots[i % ahead];
      lock.unlock();
      std::span<const char> bytes;
      std::exception_ptr failed;
      try {
        bytes = make(i, slot.room.get());
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && !failure) failure = failed;
      slot.bytes = bytes;
      slot.made = i;
      madeOne.notify_all();
      if (++done == count && made && !failure) {
        lock.unlock();
        made();
        lock.lock();
      }
    }
  };
  if (makers < 1) return alone();
  std::vector<std::thread> threads = StartThreads(makers, maker);
  if (threads.empty()) return alone();
  auto stopMakers = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    usedOne.notify_all();
    JoinAll(threads);
  };
  try {
    for (size_t i = 0; i < count; ++i) {
      std::unique_lock<std::mutex> lock(mutex);
      Slot& slot = slots[i % ahead];
      madeOne.wait(lock, [&] { return slot.made == i || failure; });
      if (failure) break;
      lock.unlock();
      use(slot.bytes);
      lock.lock();
      ++used;
      lock.unlock();
      usedOne.notify_all();
    }
  } catch (...) {
    stopMakers();
    throw;
  }
  stopMakers();
  if (failure) std::rethrow_exception(failure);
}
