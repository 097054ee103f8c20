/*
 * Runs one change of files over and over, failing a different writing step each time, and compares
 * the whole folder with its two allowed states.
 */
#include "support/faults.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/errors.h"
#include "store/fileio.h"
#include "store/intent.h"
#include "support/harness.h"

void FailEachStep(const std::function<void()>& setup, const std::function<void()>& operation) {
  EmptyFolder();
  setup();
  const auto before = FolderBytes();
  // Step 0 sets no fault, but the steps are still counted, which gives the loop below its end.
  FailStepAt(0, 0);
  operation();
  const int steps = StepsCounted();
  const auto after = FolderBytes();
  // Without a step or a visible change the loop would prove nothing.
  ASSERT_GT(steps, 0);
  ASSERT_NE(before, after);
  for (int k = 1; k <= steps; ++k) {
    EmptyFolder();
    setup();
    FailStepAt(k, ENOSPC);
    try {
      operation();
      ADD_FAILURE() << "step " << k << " of " << steps << " did not fail";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Description(), "Disk full");
    }
    FailStepAt(0, 0);
    CompleteUnfinishedChange();
    const auto now = FolderBytes();
    EXPECT_TRUE(now == before || now == after) << "step " << k << " of " << steps;
  }
}
