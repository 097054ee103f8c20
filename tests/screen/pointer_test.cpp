/*
 * Feeds scripted keys to PointerSelect and checks both its answer and the pointer it draws. A
 * choice is either a row, with command 0, or a command, with row 0. The second test stops the call
 * while it waits for a key, because the pointer has to be looked at before a choice ends it.
 */
#include "screen/pointer.h"

#include <gtest/gtest.h>

#include "support/harness.h"

using PointerTest = ScreenTest;

TEST_F(PointerTest, ResultCodesOfEveryKey) {
  struct {
    const char* keys;
    int command, row;
  } cases[] = {
      {"<ENTER>", 0, 3},       {"<DOWN><ENTER>", 0, 4},  {"<UP><ENTER>", 0, 22},      {"<DOWN><UP><ENTER>", 0, 3},
      {"<PGDN>", 100, 0},      {"<PGUP>", 200, 0},       {"<RIGHT>", 300, 0},         {"<INS>", 302, 0},
      {"<DEL>", 303, 0},       {"<END>", 500, 0},        {"<F1>", 601, 0},            {"<F10>", 610, 0},
      {"<HOME>", 800, 0},      {"<ESC>", 900, 0},        {"<LEFT>", 900, 0},          {"<TAB>", 999, 0},
      {" ", 1000, 0},          {"h", 10000, 0},          {"H", 10000, 0},
      // ignored keys: the pointer waits on
      {"x5<BS><F11><F12><SHIFT-F1><SCAN115><ENTER>", 0, 3},
  };
  for (auto c : cases) {
    console->AddKeys(c.keys);
    const PointerChoice choice = PointerSelect(3, 3, 22, 14, 1);
    // Function keys give 600 plus their number, so F1 is 601 and F10 is 610.
    EXPECT_EQ(choice.command, c.command) << c.keys;
    EXPECT_EQ(choice.row, c.row) << c.keys;
    EXPECT_EQ(choice.IsRow(), c.command == 0) << c.keys;
    // A key that ended the call too early would leave the rest of its script unread.
    EXPECT_EQ(console->KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(PointerTest, ThePointerMovesAndWraps) {
  console->AddKeys("<UP>");
  RunUntilWaiting([&] { PointerSelect(3, 3, 22, 14, 1); });
  EXPECT_TRUE(waiting);
  EXPECT_EQ(Cols(22, 3, 3), "\x10");
  // The row the pointer left is overwritten with character 0, not with a space.
  EXPECT_EQ(Cols(3, 3, 3), std::string(1, '\0'));
  EXPECT_EQ(console->Fg(22, 3), 14);
  EXPECT_EQ(console->Bg(22, 3), 1);
  // one row: Up and Down leave it
  console->AddKeys("<UP><DOWN><ENTER>");
  EXPECT_EQ(PointerSelect(1, 1, 1, 7, 7).row, 1);
}
