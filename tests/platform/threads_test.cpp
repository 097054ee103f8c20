#include "platform/threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Block i's text: its number, made after a random wait so that the makers finish out of turn.
std::span<const char> NumberBlock(size_t i, char* room) {
  thread_local std::mt19937 random(std::random_device{}());
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
  const std::string text = std::to_string(i) + ",";
  std::copy(text.begin(), text.end(), room);
  return {room, text.size()};
}

std::string Numbers(size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += std::to_string(i) + ",";
  return all;
}

}  // namespace

TEST(MakeInOrder, BlocksMadeOutOfTurnAreUsedInOrder) {
  for (int makers : {0, 1, 4}) {
    for (size_t ahead : {1u, 3u, 8u}) {
      std::string used;
      std::atomic<int> made{0};
      std::vector<int> madeWhenDone;  // how many blocks were made when each call said all were
      auto make = [&](size_t i, char* room) {
        ++made;
        return NumberBlock(i, room);
      };
      MakeInOrder(
          200, makers, 16, ahead, make, [&](std::span<const char> b) { used.append(b.data(), b.size()); },
          [&] { madeWhenDone.push_back(made); });
      EXPECT_EQ(used, Numbers(200)) << makers << " makers, " << ahead << " ahead";
      EXPECT_EQ(madeWhenDone, std::vector<int>{200}) << makers << " makers, " << ahead << " ahead";
    }
  }
}

TEST(MakeInOrder, AnErrorOfMakingOrUsingIsThrownOnceTheMakersStop) {
  for (int makers : {0, 3}) {
    std::string used;
    auto make = [](size_t i, char* room) {
      if (i == 57) throw std::runtime_error("no room");
      return NumberBlock(i, room);
    };
    EXPECT_THROW(MakeInOrder(200, makers, 16, 4, make, [&](std::span<const char> b) { used.append(b.data(), b.size()); }),
                 std::runtime_error);
    // nothing after the failed block is used
    EXPECT_EQ(Numbers(200).rfind(used, 0), 0u);
    EXPECT_LE(used.size(), Numbers(57).size());

    int uses = 0;
    auto use = [&](std::span<const char>) {
      if (++uses == 10) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(MakeInOrder(200, makers, 16, 4, NumberBlock, use), std::runtime_error);
    EXPECT_EQ(uses, 10);
  }
}

TEST(ForEachPart, ThePartsCoverTheRangeOnceAndTheFirstErrorIsThrown) {
  for (int parts : {1, 3, 8}) {
    std::vector<int> seen(1001, 0);
    ForEachPart(1001, parts, [&](int, int64_t from, int64_t to) {
      for (int64_t k = from; k < to; ++k) ++seen[static_cast<size_t>(k)];
    });
    EXPECT_EQ(seen, std::vector<int>(1001, 1)) << parts << " parts";
  }
  try {
    ForEachPart(100, 4, [](int part, int64_t, int64_t) {
      if (part >= 2) throw std::runtime_error("part " + std::to_string(part));
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 2");
  }
}
