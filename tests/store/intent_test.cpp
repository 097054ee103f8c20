// A change of two files cut off at any step is completed by the next start,
// of the companion as of the program, before either reads the files; a
// damaged intent record stops both, naming it.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/program.h"
#include "companion/tool.h"
#include "platform/errors.h"
#include "store/changes.h"
#include "store/fileio.h"
#include "store/intent.h"
#include "support/harness.h"

namespace {

// The companion run in the folder; what it wrote to its standard error.
std::string ToolError(const std::vector<std::string>& args, int& status) {
  // Temporary files stand in for the two streams because RunTool writes to descriptors; they
  // vanish when closed.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  status = RunTool(args, fileno(out), fileno(err));
  std::string text(4096, '\0');
  // The rewind is needed because the reading starts at the end of what was written. At most 4096
  // bytes are kept.
  std::rewind(err);
  text.resize(std::fread(text.data(), 1, text.size(), err));
  std::fclose(out);
  std::fclose(err);
  return text;
}

// Of the 3000 entries, 1000 carry CD (i divisible by 3) and 2000 carry AB. AB is the second
// category, which the recode names as record 2.
void Year() {
  WriteCategories("2026CATS.DAT", {{"CD", "Charlie"}, {"AB", "Alpha"}});
  std::vector<LedgerEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back(Entry("12-01-26", i % 3 ? "AB" : "CD", i, std::to_string(i)));
  WriteEntries("2026PWL.DAT", entries);
}

}  // namespace

using IntentTest = ScreenTest;

TEST_F(IntentTest, ARecodeCutOffAtAnyStepIsCompletedBeforeTheCompanionReads) {
  auto recode = [] { RecodeCategory("2026CATS.DAT", 2, {"AB", "Alpha"}, {"XY", "Alpha"}, "2026PWL.DAT"); };
  Year();
  const auto before = std::make_pair(ReadFileBytes("2026CATS.DAT"), ReadFileBytes("2026PWL.DAT"));
  recode();
  // The count of an undisturbed run sets how many failures the loop tries.
  const int steps = StepsCounted();
  const auto after = std::make_pair(ReadFileBytes("2026CATS.DAT"), ReadFileBytes("2026PWL.DAT"));
  ASSERT_NE(before.second, after.second);
  bool completed = false;
  for (int k = 1; k <= steps; ++k) {
    Year();
    FailStepAt(k, ENOSPC);
    EXPECT_THROW(recode(), FileError) << "step " << k;
    // The fault is lifted before the companion runs, so that its own writing can succeed.
    FailStepAt(0, 0);
    // This is taken before the companion starts, since a completed change leaves no intent file
    // behind.
    const bool left = FileExists(kIntentFileName);
    int status = 0;
    ToolError({"check", "--year", "2026"}, status);
    const auto now = std::make_pair(ReadFileBytes("2026CATS.DAT"), ReadFileBytes("2026PWL.DAT"));
    // The files are compared as a pair: new categories beside old entries match neither state.
    EXPECT_TRUE(now == before || now == after) << "the files disagree after a failure at step " << k;
    EXPECT_FALSE(FileExists(kIntentFileName)) << "step " << k;
    // Without this flag the test would pass even if each failure merely left the old files.
    completed |= left && now == after;
  }
  EXPECT_TRUE(completed) << "some failure left a change for the start to complete";
}

TEST_F(IntentTest, ADamagedIntentRecordStopsTheCompanionAndTheProgram) {
  Year();
  WriteFileBytes(kIntentFileName, "PWINTENT1 and then anything");
  const std::string entries = ReadFileBytes("2026PWL.DAT");
  int status = 0;
  EXPECT_EQ(ToolError({"check"}, status), "purseworth-tool: Damaged file: purseworth.intent\n");
  EXPECT_EQ(status, kToolDataError);
  try {
    // RunProgram catches only the end of the script, so a FileError from the start reaches this
    // test.
    RunProgram();
    ADD_FAILURE() << "the program started";
  } catch (const FileError& e) {
    EXPECT_STREQ(e.what(), "Damaged file: purseworth.intent");
  }
  EXPECT_EQ(ReadFileBytes("2026PWL.DAT"), entries);
  EXPECT_TRUE(FileExists(kIntentFileName)) << "left for the user to look at";
}
