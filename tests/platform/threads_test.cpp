/*
 * Checks that ForEachPart splits a range into parts without gap or overlap and passes on an error
 * thrown in a part.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

TEST(ForEachPart, ThePartsCoverTheRangeOnceAndTheFirstErrorIsThrown) {
  for (int parts : {1, 3, 8}) {
    std::vector<int> seen(1001, 0);
    ForEachPart(1001, parts, [&](int, int64_t from, int64_t to) {
      for (int64_t k = from; k < to; ++k) ++seen[static_cast<size_t>(k)];
    });
    EXPECT_EQ(seen, std::vector<int>(1001, 1)) << parts << " parts";
  }
  try {
    // Parts 2 and 3 both throw; the error of the lower part must be the one that arrives.
    ForEachPart(100, 4, [](int part, int64_t, int64_t) {
      if (part >= 2) throw std::runtime_error("part " + std::to_string(part));
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 2");
  }
}
