#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

// A buffer let go is kept for the next that fits, not for a larger one, and
// holds all it was asked for. (Others' buffers kept meanwhile are smaller.)
TEST(BigBuffer, ALetGoBufferIsTakenAgainByTheNextThatFits) {
  const char* first = nullptr;
  {
    BigBuffer a(3 * 1024 * 1024);
    std::memset(a.data(), 'a', 3 * 1024 * 1024);
    first = a.data();
  }
  BigBuffer larger(5 * 1024 * 1024);
  EXPECT_NE(larger.data(), first);
  std::memset(larger.data(), 'b', 5 * 1024 * 1024);
  BigBuffer again(3 * 1024 * 1024 - 100);
  EXPECT_EQ(again.data(), first);
  BigBuffer moved(std::move(again));
  EXPECT_EQ(moved.data(), first);
  EXPECT_EQ(again.data(), nullptr);  // NOLINT: a moved-from buffer holds nothing
}
