#include "platform/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kSmallUnit = 64 * 1024;  // what less than a huge page is counted in
constexpr size_t kMostKept = 64 * 1024 * 1024;  // in all: beyond it, those let go longest ago go back

struct Kept {
  char* data;
  size_t capacity;
};
std::mutex keptMutex;
std::vector<Kept> kept;
size_t keptBytes = 0;

// A mapping of whole huge pages that begins at one, so that the system can
// give it huge pages.
char* MapAligned(size_t capacity) {
  void* p = mmap(nullptr, capacity + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto begins = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (begins + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > begins) munmap(p, aligned - begins);
  munmap(reinterpret_cast<void*>(aligned + capacity), begins + kHugePage - aligned);
  madvise(reinterpret_cast<void*>(aligned), capacity, MADV_HUGEPAGE);  // a hint: without it, small pages
  return reinterpret_cast<char*>(aligned);
}

char* MapSmall(size_t capacity) {
  void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

}  // namespace

BigBuffer::BigBuffer(size_t size) {
  // Huge pages for what fills one at least: one is cleared whole as it is
  // first touched, which for less costs more than small pages' faults.
  const size_t unit = size >= kHugePage ? kHugePage : kSmallUnit;
  const size_t capacity = std::max<size_t>((size + unit - 1) / unit, 1) * unit;
  {
    // the smallest kept that is large enough
    std::lock_guard<std::mutex> lock(keptMutex);
    auto best = kept.end();
    for (auto k = kept.begin(); k != kept.end(); ++k)
      if (k->capacity >= capacity && (best == kept.end() || k->capacity < best->capacity)) best = k;
    if (best != kept.end()) {
      data_ = best->data;
      capacity_ = best->capacity;
      keptBytes -= capacity_;
      kept.erase(best);
      return;
    }
  }
  data_ = capacity >= kHugePage ? MapAligned(capacity) : MapSmall(capacity);
  capacity_ = capacity;
}

BigBuffer::~BigBuffer() { Release(); }

BigBuffer::BigBuffer(BigBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

BigBuffer& BigBuffer::operator=(BigBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void BigBuffer::Release() {
  if (data_ == nullptr) return;
  std::lock_guard<std::mutex> lock(keptMutex);
  try {
    kept.push_back({data_, capacity_});
    keptBytes += capacity_;
  } catch (const std::bad_alloc&) {
    munmap(data_, capacity_);
  }
  data_ = nullptr;
  size_t oldest = 0;
  for (; keptBytes > kMostKept; ++oldest) {
    munmap(kept[oldest].data, kept[oldest].capacity);
    keptBytes -= kept[oldest].capacity;
  }
  kept.erase(kept.begin(), kept.begin() + static_cast<ptrdiff_t>(oldest));
}
