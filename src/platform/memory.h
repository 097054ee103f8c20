// Memory for a long stretch of bytes that one task fills and lets go. A
// fresh page costs a fault as it is first touched, some microseconds in a
// virtual machine, so these are kept for the next that fits rather than
// given back (those let go longest ago go back beyond a limit in all), and
// one of a huge page or more comes in huge pages where the system gives them.
#pragma once
#include <cstddef>

class BigBuffer {
 public:
  BigBuffer() = default;
  // Room for `size` bytes, their contents undefined; std::bad_alloc when
  // there is none.
  explicit BigBuffer(size_t size);
  ~BigBuffer();
  BigBuffer(BigBuffer&& other) noexcept;
  BigBuffer& operator=(BigBuffer&& other) noexcept;
  BigBuffer(const BigBuffer&) = delete;
  BigBuffer& operator=(const BigBuffer&) = delete;
  char* data() const { return data_; }

 private:
  void Release();
  char* data_ = nullptr;
  size_t capacity_ = 0;  // as mapped: whole huge pages
};
