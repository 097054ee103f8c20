// Every change the program makes to a data file, made from its keys, with a
// full disk at each of its steps of writing in turn: the program ends with
// the error (or, where the screen handles errors itself, shows it), and once
// it has started again every file is byte for byte as before or as after the
// change, a year's two files both as before or both as after.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/errors.h"
#include "store/fileio.h"
#include "store/intent.h"
#include "store/settings.h"
#include "support/harness.h"

namespace {

using Files = std::map<std::string, std::string>;

Files FolderBytes() {
  Files files;
  for (auto& entry : std::filesystem::directory_iterator("."))
    if (!IsFolderMachinery(entry.path().filename().string()))
      files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// A year of 3,000 entries out of date order, three categories, a macro file.
void Fixture() {
  for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
  PersonalSettings s = DefaultSettings();
  s.reminderMode = 1;
  SaveSettings(s);
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}, {"CD", "Charlie"}, {"EF", "Echo"}});
  std::vector<LedgerEntry> entries;
  const char* codes[] = {"AB", "CD", "EF"};
  for (int i = 0; i < 3000; ++i) {
    std::string day = std::to_string(1 + (i * 7) % 28);
    entries.push_back(Entry("11-" + (day.size() < 2 ? "0" + day : day) + "-26", codes[i % 3], (i - 1500) * 100,
                            "note " + std::to_string(i)));
  }
  WriteEntries("2026PWL.DAT", entries);
  // one entry: each entry of a play is a change of its own (a play of more
  // keeps those already posted when it fails)
  WriteFileBytes("standard.mcr", "' a bill\r\nUT\r\n-62.5\r\npower\r\n");
}

// A year's category and entry file; a missing one counts as empty, as the
// program makes it when it opens the year.
std::pair<std::string, std::string> YearFiles(const Files& files, const std::string& year) {
  auto bytes = [&](const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
  };
  return {bytes(year + "CATS.DAT"), bytes(year + "PWL.DAT")};
}

struct Operation {
  const char* name;
  const char* keys;
  int pollGap = 0;            // polls without a key before the keys after `|`
  bool handlesErrors = false;  // the screen shows the error and goes on
};

}  // namespace

class ProgramFaultTest : public ScreenTest {
 protected:
  // Runs the program on a fresh fixture with the keys, its `failAt`-th step
  // of writing failing (0: none); the error, if one ended it.
  std::optional<FileError> Run(const Operation& op, int failAt) {
    Fixture();
    FailStepAt(failAt, ENOSPC);
    console.reset();
    console = std::make_unique<HeadlessConsole>();
    console->date = "12-22-2026";
    std::string keys = op.keys;
    size_t bar = keys.find('|');
    console->AddKeys(keys.substr(0, bar));
    if (bar != std::string::npos) {
      console->AddPollGap(op.pollGap);
      console->AddKeys(keys.substr(bar + 1));
    }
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
  const Operation operations[] = {
      {"new entry", "<INS>e<ENTER><ENTER>12<ENTER><ENTER><ENTER>"},
      {"entry edited and saved", "<ENTER><DOWN><DOWN><DOWN><ENTER>changed<ENTER><F2>"},
      {"entry deleted", "<ENTER><DEL>y"},
      {"re-sort", "<F5>"},
      {"re-sort stopped by ESC", "<F5>|<ESC>", 3},
      {"category added", "<RIGHT><INS>Zulu<ENTER>ZZ<ENTER>"},
      {"category edited and its entries recoded", "<RIGHT><F3><ENTER>Alpha two<ENTER>XY<ENTER>"},
      {"category removed with its entries", "<RIGHT><DEL><ENTER>yy"},
      {"year created", "<F9><UP><ENTER>y"},
      {"macro played", "<F3><ENTER><ENTER><ENTER><ENTER>", 0, true},
      {"user name set", "<F10><ENTER>Ann<ENTER><ESC>"},
      {"passcode set", "<F10><DOWN><DOWN><ENTER>1234<ENTER><ESC>"},
      {"currency set", "<F10><DOWN><DOWN><DOWN><ENTER>#<ENTER><ESC>"},
      {"colours saved", "<F10><DOWN><DOWN><DOWN><DOWN><ENTER><ENTER><UP><UP><ENTER><ESC>"},
      {"scratch path set", "<F10><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><ENTER>/tmp/<ENTER><ESC>"},
      {"reminder mode stepped", "<F10><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><UP><ENTER><ESC>"},
      {"reminder set", "<F10><UP><ENTER>01-01-2027<ENTER>new year<ENTER><ESC>"},
  };
  // The sign-in stamps the start-up date before any key: a change of its own.
  const Operation signIn = {"sign-in", ""};
  ASSERT_FALSE(Run(signIn, 0).has_value());
  const Files signedIn = FolderBytes();
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    Fixture();
    const Files fixture = FolderBytes();
    ASSERT_FALSE(Run(op, 0).has_value());
    ASSERT_TRUE(waiting);  // back on the main screen, waiting
    const int steps = steps_;
    const Files after = FolderBytes();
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
      const Files now = FolderBytes();
      for (const auto& [name, bytes] : now) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".$$$") == 0) continue;  // scratch files
        bool whole = false;
        for (const Files* state : {&fixture, &signedIn, &after}) {
          auto it = state->find(name);
          whole |= it != state->end() && it->second == bytes;
        }
        // a year looked at keeps an empty category file, as before its copy is made
        whole |= std::string(op.name) == "year created" && name == "2027CATS.DAT" && bytes.empty();
        EXPECT_TRUE(whole) << name << " after a failure at step " << k << " of " << steps;
      }
      // and a year's two files agree: both as before or both as after
      for (const char* year : {"2026", "2027"}) {
        const auto pair = [&](const Files& files) { return YearFiles(files, year); };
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
