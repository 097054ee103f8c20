// Every change the program makes to a data file, made from its keys, with a
// full disk at each of its steps of writing in turn: the program ends with
// the error (or, where the screen handles errors itself, shows it), and once
// it has started again every file is byte for byte as before or as after the
// change, a year's two files both as before or both as after.
#include <gtest/gtest.h>

#include <optional>

#include "platform/errors.h"
#include "store/fileio.h"
#include "store/intent.h"
#include "support/program_changes.h"

class ProgramFaultTest : public ScreenTest {
 protected:
  // Runs the program on a fresh fixture with the keys, its `failAt`-th step
  // of writing failing (0: none); the error, if one ended it.
  std::optional<FileError> Run(const KeyedChange& op, int failAt) {
    ChangesFixture(3000);
    FailStepAt(failAt, ENOSPC);
    console.reset();
    console = std::make_unique<HeadlessConsole>();
    console->date = "12-22-2026";
    AddChangeKeys(*console, op);
    std::optional<FileError> error;
    try {
      RunProgram();
    } catch (const FileError& e) {
      error = e;
    }
    steps_ = StepsCounted();
    FailStepAt(0, 0);
    return error;
  }
  // Starts the program again without a fault, up to its main screen.
  void Restart() {
    console.reset();
    console = std::make_unique<HeadlessConsole>();
    console->date = "12-22-2026";
    RunProgram();
    ASSERT_TRUE(waiting);
  }
  int steps_ = 0;
};

TEST_F(ProgramFaultTest, EveryChangeOfADataFileUnderAFullDisk) {
  // The sign-in stamps the start-up date before any key: a change of its own.
  const KeyedChange signIn = {"sign-in", ""};
  ASSERT_FALSE(Run(signIn, 0).has_value());
  const FolderContents signedIn = FolderBytes();
  for (const KeyedChange& op : KeyedChanges()) {
    SCOPED_TRACE(op.name);
    ChangesFixture(3000);
    const FolderContents fixture = FolderBytes();
    ASSERT_FALSE(Run(op, 0).has_value());
    ASSERT_TRUE(waiting);  // back on the main screen, waiting
    const int steps = steps_;
    const FolderContents after = FolderBytes();
    ASSERT_NE(signedIn, after);
    for (int k = 1; k <= steps; ++k) {
      std::optional<FileError> error = Run(op, k);
      if (op.handlesErrors && !error) {
        bool shown = false;
        for (const ScreenBuffer& s : console->pauseScreens) {
          Screen() = s;
          for (int r = 1; r <= 25; ++r) shown |= Row(r).find("Disk full") != std::string::npos;
        }
        EXPECT_TRUE(shown) << "step " << k << ": the error is shown";
      } else {
        ASSERT_TRUE(error.has_value()) << "step " << k << " of " << steps << " ended nothing";
        EXPECT_EQ(error->Description(), "Disk full") << "step " << k;
      }
      // started again, the program completes what a change of two files left to do
      Restart();
      EXPECT_FALSE(FileExists(kIntentFileName)) << "step " << k;
      const FolderContents now = FolderBytes();
      for (const auto& [name, bytes] : now) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) continue;  // scratch files
        bool whole = false;
        for (const FolderContents* state : {&fixture, &signedIn, &after}) {
          auto it = state->find(name);
          whole |= it != state->end() && it->second == bytes;
        }
        // a year looked at keeps an empty category file, as before its copy is made
        whole |= std::string(op.name) == "year created" && name == "2027CATS.DAT" && bytes.empty();
        EXPECT_TRUE(whole) << name << " after a failure at step " << k << " of " << steps;
      }
      // and a year's two files agree: both as before or both as after
      for (const char* year : {"2026", "2027"}) {
        const auto pair = [&](const FolderContents& files) { return YearFiles(files, year); };
        // a category goes before its entries are asked about: gone alone, it is as after an answer N
        const bool categoryAlone = std::string(op.name) == "category removed with its entries" &&
                                   pair(now) == std::make_pair(pair(after).first, pair(fixture).second);
        EXPECT_TRUE(pair(now) == pair(fixture) || pair(now) == pair(after) || categoryAlone)
            << year << "'s files disagree after a failure at step " << k << " of " << steps;
      }
      for (const auto& [name, bytes] : fixture) {
        if (name.find(".$$$") == std::string::npos) {
          EXPECT_TRUE(FileExists(name)) << name << " is missing after a failure at step " << k;
        }
      }
    }
  }
}
