// A change of two files cut off at any step is completed by the next start,
// of the companion as of the program, before either reads the files; a
// damaged intent record stops both, naming it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/program.h"
#include "companion/init.h"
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

TEST_F(IntentTest, ANewLedgerFolderCutOffAtAnyStepHasBothYearFilesOrNeither) {
  for (const std::string& name : kStarterFiles) WriteFileBytes(name, name);  // nothing to copy
  InitLedgerFolder("2026");
  const int steps = StepsCounted();
  const auto after = std::make_pair(ReadFileBytes("2026CATS.DAT"), ReadFileBytes("2026PWL.DAT"));
  for (int k = 1; k <= steps; ++k) {
    RemoveFile("2026CATS.DAT");
    RemoveFile("2026PWL.DAT");
    FailStepAt(k, ENOSPC);
    EXPECT_THROW(InitLedgerFolder("2026"), FileError) << "step " << k;
    FailStepAt(0, 0);
    int status = 0;
    ToolError({"check", "--year", "2026"}, status);
    const bool made = FileExists("2026CATS.DAT");
    EXPECT_EQ(FileExists("2026PWL.DAT"), made) << "one year file without the other after a failure at step " << k;
    if (made) {
      EXPECT_EQ(std::make_pair(ReadFileBytes("2026CATS.DAT"), ReadFileBytes("2026PWL.DAT")), after) << k;
    }
  }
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

// A record that names a file by a path (outside the folder, or in a folder
// within it), or whose flag byte is neither 0 nor 1, is damaged: the start
// stops on it and writes nothing, wherever the names point.
TEST_F(IntentTest, ARecordNamingAPathOrWithABadFlagIsDamaged) {
  auto number = [](uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  // a recode of AB to XY that also writes the category file
  auto record = [&](const std::string& categoryFile, const std::string& entryFile, char given) {
    const std::string categories = "XYAlpha           ";
    return std::string("PWINTENT1\x01" "ABXY") + number(categoryFile.size(), 2) + categoryFile +
           number(entryFile.size(), 2) + entryFile + given + number(categories.size(), 4) + categories;
  };
  const struct {
    const char* categoryFile;
    const char* entryFile;
    char given;
    bool damaged;
  } cases[] = {
      {"2026CATS.DAT", "2026PWL.DAT", 1, false},  // a whole record, completed
      {"../2026CATS.DAT", "2026PWL.DAT", 1, true},
      {"2026CATS.DAT", "../2026PWL.DAT", 1, true},
      {"ledger/2026CATS.DAT", "2026PWL.DAT", 1, true},
      {"..", "2026PWL.DAT", 1, true},
      {".", "2026PWL.DAT", 1, true},
      {"", "2026PWL.DAT", 1, true},
      {"2026CATS.DAT", "2026PWL.DAT", 2, true},
      {"2026CATS.DAT", "2026PWL.DAT", '\xFF', true},
  };
  std::filesystem::create_directory("ledger");
  const std::string top = std::filesystem::current_path().string();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.categoryFile) + " " + c.entryFile + " " + std::to_string(static_cast<uint8_t>(c.given)));
    // the ledger in a folder of its own, with a year outside it too
    std::filesystem::current_path(top);
    Year();
    std::filesystem::current_path(top + "/ledger");
    Year();
    WriteFileBytes(kIntentFileName, record(c.categoryFile, c.entryFile, c.given));
    const std::string outside = ReadFileBytes("../2026CATS.DAT") + ReadFileBytes("../2026PWL.DAT");
    const std::string inside = ReadFileBytes("2026CATS.DAT") + ReadFileBytes("2026PWL.DAT");
    int status = 0;
    const std::string error = ToolError({"check", "--year", "2026"}, status);
    EXPECT_EQ(ReadFileBytes("../2026CATS.DAT") + ReadFileBytes("../2026PWL.DAT"), outside);
    if (c.damaged) {
      EXPECT_EQ(error, "purseworth-tool: Damaged file: purseworth.intent\n");
      EXPECT_EQ(ReadFileBytes("2026CATS.DAT") + ReadFileBytes("2026PWL.DAT"), inside);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(ReadFileBytes("2026CATS.DAT"), "XYAlpha           ");
      EXPECT_FALSE(FileExists(kIntentFileName));
    }
  }
}
