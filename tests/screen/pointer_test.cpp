#include "screen/pointer.h"

#include <gtest/gtest.h>

#include "support/harness.h"

using PointerTest = ScreenTest;

TEST_F(PointerTest, ResultCodesOfEveryKey) {
  struct {
    const char* keys;
    int result;
  } cases[] = {
      {"<ENTER>", 3},       {"<DOWN><ENTER>", 4},  {"<UP><ENTER>", 22},      {"<DOWN><UP><ENTER>", 3},
      {"<PGDN>", 100},      {"<PGUP>", 200},       {"<RIGHT>", 300},         {"<INS>", 302},
      {"<DEL>", 303},       {"<END>", 500},        {"<F1>", 601},            {"<F10>", 610},
      {"<HOME>", 800},      {"<ESC>", 900},        {"<LEFT>", 900},          {"<TAB>", 999},
      {" ", 1000},          {"h", 10000},          {"H", 10000},
      // ignored keys: the pointer waits on
      {"x5<BS><F11><F12><SHIFT-F1><SCAN115><ENTER>", 3},
  };
  for (auto c : cases) {
    console->AddKeys(c.keys);
    int result = -1;
    PointerSelect(3, 3, 22, 14, 1, result);
    EXPECT_EQ(result, c.result) << c.keys;
    EXPECT_EQ(console->KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(PointerTest, ThePointerMovesAndWraps) {
  console->AddKeys("<UP>");
  int result = 0;
  RunUntilWaiting([&] { PointerSelect(3, 3, 22, 14, 1, result); });
  EXPECT_TRUE(waiting);
  EXPECT_EQ(Cols(22, 3, 3), "\x10");
  EXPECT_EQ(Cols(3, 3, 3), std::string(1, '\0'));
  EXPECT_EQ(console->Fg(22, 3), 14);
  EXPECT_EQ(console->Bg(22, 3), 1);
  // one row: Up and Down leave it
  console->AddKeys("<UP><DOWN><ENTER>");
  PointerSelect(1, 1, 1, 7, 7, result);
  EXPECT_EQ(result, 1);
}
