/*
 * Gives each test a new temporary folder as its current folder, a headless console with a fixed
 * date and freshly reset program-wide state, and removes the folder afterwards. Program code runs
 * through RunUntilWaiting, where the end of the scripted input arrives as an exception; the test
 * then compares screen cells or file bytes. The free functions build and read files by relative
 * name, so they act on whichever folder is current. That folder and the program-wide state belong
 * to the process, so fixture tests cannot run side by side in one process.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/program.h"
#include "globals/globals.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/lock.h"

namespace fs = std::filesystem;

void ScreenTest::SetUp() {
  previousFolder_ = fs::current_path().string();
  std::string pattern = (fs::temp_directory_path() / "pwtest.XXXXXX").string();
  // mkdtemp writes the folder's name over the X's in place, so it needs a buffer it may change.
  char* made = mkdtemp(pattern.data());
  ASSERT_NE(made, nullptr);
  folder = made;
  fs::current_path(folder);
  ResetProgramWide();
  FailStepAt(0, 0);
  console = std::make_unique<HeadlessConsole>();
  console->date = "12-22-2026";
}

void ScreenTest::TearDown() {
  console.reset();
  FailStepAt(0, 0);
  // Step out of the folder before it is removed, so that the next test starts from a current
  // folder that exists.
  fs::current_path(previousFolder_);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

int ScreenTest::RunProgram(const std::string& commandLine) {
  // Stays -1 when the script ends before Main returns.
  int status = -1;
  RunUntilWaiting([&] { status = Main(commandLine); });
  return status;
}

namespace {

// The scratch files (".$$$") in the folder and below, with their bytes.
std::map<std::string, std::string> ScratchFilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string path = it->path().string();
    // is_regular_file follows links, so links are ruled out separately.
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && path.size() > 4 && path.ends_with(".$$$"))
      files[path] = ReadFileBytes(path);
  }
  return files;
}

}  // namespace

void ScreenTest::RunUntilWaiting(const std::function<void()>& body) {
  waiting = false;
  // A program waits for ever where the script ends; here an exception stops
  // it instead, and on its way out the program removes the scratch files it
  // still has. They are put back as they were while it waited, as its screen is.
  std::map<std::string, std::string> scratch;
  // The hook refers to a local variable, so it is cleared on each way out of this function.
  console->onScriptEnd = [&] { scratch = ScratchFilesIn(folder); };
  try {
    body();
  } catch (const ScriptExhausted&) {
    waiting = true;
    for (const auto& [path, bytes] : scratch)
      if (!fs::exists(path)) WriteFileBytes(path, bytes);
  } catch (...) {
    console->onScriptEnd = nullptr;
    throw;
  }
  console->onScriptEnd = nullptr;
}

std::string ScreenTest::Cols(int row, int from, int to) const {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(HeadlessConsole::CellAt(row, c).ch);
  return text;
}

void ScreenTest::ExpectShown(const std::vector<Shown>& texts) const {
  for (const Shown& s : texts) {
    // Both ends of the range are included: 5 characters from column 10 cover columns 10 to 14.
    EXPECT_EQ(Cols(s.row, s.column, s.column + static_cast<int>(s.text.size()) - 1), s.text)
        << "row " << s.row << ", column " << s.column;
    // A negative colour is not checked; otherwise only the text's first cell is compared.
    if (s.fg >= 0) {
      EXPECT_EQ(HeadlessConsole::Fg(s.row, s.column), s.fg) << "row " << s.row << ", column " << s.column;
    }
    if (s.bg >= 0) {
      EXPECT_EQ(HeadlessConsole::Bg(s.row, s.column), s.bg) << "row " << s.row << ", column " << s.column;
    }
  }
}

LedgerEntry Entry(const std::string& date, const std::string& code, Money amount, const std::string& note) {
  LedgerEntry e;
  e.date = Fit(date, 8);
  e.code = Fit(code, 2);
  e.amount = amount;
  e.note = Fit(note, 40);
  return e;
}

void WriteEntries(const std::string& fileName, const std::vector<LedgerEntry>& entries) {
  std::string bytes(entries.size() * kEntrySize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], reinterpret_cast<uint8_t*>(&bytes[i * kEntrySize]));
  WriteFileBytes(fileName, bytes);
}

void WriteCategories(const std::string& fileName, const std::vector<CategoryRecord>& records) {
  std::string bytes(records.size() * kCategorySize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeCategory(records[i], reinterpret_cast<uint8_t*>(&bytes[i * kCategorySize]));
  WriteFileBytes(fileName, bytes);
}

std::vector<LedgerEntry> ReadAllEntries(const std::string& fileName) {
  // Record numbers start at 1, and CountEntries creates a missing file empty.
  return ReadEntries(fileName, 1, CountEntries(fileName));
}

// FolderBytes leaves these names out of its top-level listing, so they do not count when two
// states of a folder are compared.
bool IsFolderMachinery(const std::string& name) {
  return name == kLockFileName || name == kSessionFileName || name == kHistoryFolder;
}

FolderContents FolderBytes(bool withHistory) {
  FolderContents files;
  for (auto& entry : fs::directory_iterator("."))
    if (!IsFolderMachinery(entry.path().filename().string()))
      files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  if (withHistory && fs::is_directory(kHistoryFolder))
    for (auto& entry : fs::directory_iterator(kHistoryFolder))
      files[std::string(kHistoryFolder) + "/" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return files;
}

// Removes everything in the current folder, so it may run only while that is a test's own folder.
void EmptyFolder() {
  for (auto& entry : fs::directory_iterator(".")) fs::remove_all(entry);
}

std::string ReadFileBytes(const std::string& fileName) {
  // A file that cannot be opened reads as an empty string, just like an empty one; FileExists
  // tells them apart.
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
