// Files no one else may read: a scratch file has the mode of the file it
// replaces from its first byte on, a file the program or the companion makes
// anew has 0600, whatever the umask, and a file there already keeps its mode.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "companion/tool.h"
#include "store/changes.h"
#include "store/fileio.h"
#include "globals/globals.h"
#include "store/lock.h"
#include "store/date_order.h"
#include "store/settings.h"
#include "support/tool_fixture.h"

namespace fs = std::filesystem;

namespace {

// Modes here have at most four octal digits, so with the ending null they fit the buffer, and a
// failed comparison prints them as chmod takes them.
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// A name that cannot be looked up gives "missing", which equals no octal text, so a file that
// should have been made and was not fails the same comparison as a wrong mode.
std::string ModeOf(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 ? Octal(st.st_mode & 07777) : "missing";
}

// The modes are set by a chmod after the writing. The umask narrows only what is created, so the
// files start with exactly the mode asked for under each mask.
void YearWithMode(mode_t mode) {
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  WriteEntries("2026PWL.DAT", {Entry("12-01-26", "AB", -10000, "one"), Entry("11-01-26", "AB", 20000, "two")});
  for (const char* name : {"2026CATS.DAT", "2026PWL.DAT"}) fs::permissions(name, fs::perms(mode));
}

}  // namespace

// The cases' lambdas reach these members through a ModeTest reference, and a derived test may not
// use protected members of its base that way, so they are made public here.
class ModeTest : public ToolTest {
 public:
  using ToolTest::err;
  using ToolTest::Tool;
};

TEST_F(ModeTest, EachKindOfFileHasItsModeFromItsFirstByte) {
  struct Case {
    const char* what;
    std::function<void(ModeTest&)> make;
    std::map<std::string, mode_t> modes;  // the folder's files after, by name
  } cases[] = {
      {"a data file replaced, its copy", [](ModeTest&) {
         YearWithMode(0660);  // what a umask of 022 would narrow
         InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
       },
       {{"2026PWL.DAT", 0660}, {kLockFileName, 0600}}},
      {"a new year's pair and the intent record", [](ModeTest&) {
         YearWithMode(0644);
         // The new year's files are expected at 0600 although the category file they start from
         // has 0644: the source's mode is not carried over to a new file.
         MakeYearFiles("2026CATS.DAT", "2027CATS.DAT", "2027PWL.DAT");
       },
       {{"2026CATS.DAT", 0644}, {"2027CATS.DAT", 0600}, {"2027PWL.DAT", 0600}}},
      {"the settings at the first start", [](ModeTest&) { LoadSettings(); },
       {{"PERSONAL.DAT", 0600}, {kLockFileName, 0600}}},
      {"a ledger folder made by init", [](ModeTest& t) {
         pw.shippedFolder = std::string(PW_CASES_DIR) + "/../../share";
         ASSERT_EQ(t.Tool({"init", "--year", "2026"}), kToolOk) << t.err;
       },
       {{"2026CATS.DAT", 0600}, {"2026PWL.DAT", 0600}, {"pwl.man", 0600}, {"aboutpwl.txt", 0600},
        {"template.mcr", 0600}, {"standard.mcr", 0600}, {kLockFileName, 0600}}},
      {"the session's lock", [](ModeTest&) { const SessionLock session; }, {{kSessionFileName, 0600}}},
      {"an export and a report to new files", [](ModeTest& t) {
         YearWithMode(0644);
         ASSERT_EQ(t.Tool({"export", "--year", "2026", "--format", "csv", "-o", "out.csv"}), kToolOk) << t.err;
         ASSERT_EQ(t.Tool({"report", "--year", "2026", "--kind", "full", "-o", "out.txt"}), kToolOk) << t.err;
       },
       {{"out.csv", 0600}, {"out.txt", 0600}}},
      {"files there already", [](ModeTest& t) {
         YearWithMode(0640);
         WriteFileBytes("out.txt", "");
         WriteFileBytes(kLockFileName, "");
         // 0664 is neither the mode of a new file nor what a umask of 022 would leave (0644), so
         // finding it afterwards shows that the mode there before was kept.
         for (const char* name : {"out.txt", kLockFileName}) fs::permissions(name, fs::perms(0664));
         ASSERT_EQ(t.Tool({"report", "--year", "2026", "--kind", "full", "-o", "out.txt"}), kToolOk) << t.err;
         InsertEntry("2026PWL.DAT", Entry("12-22-26", "AB", 1, "new"));
       },
       {{"out.txt", 0664}, {kLockFileName, 0664}, {"2026PWL.DAT", 0640}, {"2026CATS.DAT", 0640}}},
  };
  // Each mask shows a different slip: 0 lets too wide a creation mode through, 022 turns 0660 into
  // 0640, and 0277 turns even 0600 into 0400, so a mode left to the umask comes out wrong under
  // one of them.
  for (const mode_t mask : {022, 0, 0277}) {
    const mode_t previous = umask(mask);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", umask " + Octal(mask));
      EmptyFolder();
      ResetProgramWide();
      // every file the door makes, with the modes it had as it was made and at each write
      std::map<std::pair<uint64_t, uint64_t>, std::set<std::string>> seen;
      TraceFileCalls([&](const FileCall& call) {
        struct stat st {};
        // Writes count just for files whose creation was seen. A file created 0600 and widened to
        // 0660 before a write gathers two modes and fails below, even if its last mode is right.
        if ((call.kind == FileCall::kCreate || (call.kind == FileCall::kWrite && seen.count({call.device, call.inode}))) &&
            fstat(call.fd, &st) == 0)
          seen[{call.device, call.inode}].insert(Octal(st.st_mode & 07777));
      });
      c.make(*this);
      // The hook holds a reference to `seen`, so it must be gone before this round's map is.
      TraceFileCalls(nullptr);
      // Without this, a case that traced no file would pass the loop below with nothing compared.
      ASSERT_FALSE(seen.empty());
      std::map<std::pair<uint64_t, uint64_t>, mode_t> kept;  // the files made that are still there, with their modes
      for (const auto& entry : fs::directory_iterator(".")) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) == 0) kept[{st.st_dev, st.st_ino}] = st.st_mode & 07777;
      }
      for (const auto& [file, modes] : seen) {
        // A file no longer in the folder has no last mode to compare with, so it is held to the
        // mode of a new file.
        const mode_t final = kept.count(file) ? kept[file] : kNewFileMode;  // a scratch file gone
        EXPECT_EQ(modes, std::set<std::string>{Octal(final)}) << "a file had another mode before its last";
      }
      for (const auto& [name, mode] : c.modes) EXPECT_EQ(ModeOf(name), Octal(mode)) << name;
    }
    umask(previous);
  }
}

namespace {

// A watcher run as another user: it opens every file of the folder for
// reading, over and over, and writes to `out` "opened NAME" for each it could
// open and "refused NAME" the first time a scratch file or the intent record
// was there to refuse it. Only system calls: it runs in a child of a fork.
[[noreturn]] void Watch(int out) {
  // Names already reported as refused: up to 64, each at most 63 characters and its null. Fixed
  // arrays avoid the heap, which is not to be relied on in the child of a fork.
  char seen[64][64] = {};
  int seenCount = 0;
  // The line is built whole and sent in one write. The limits leave room for the newline: at most
  // 298 characters before it, in a buffer of 300.
  auto say = [&](const char* what, const char* name) {
    char line[300];
    size_t n = 0;
    for (const char* p = what; *p && n < 100; ++p) line[n++] = *p;
    for (const char* p = name; *p && n < 298; ++p) line[n++] = *p;
    line[n++] = '\n';
    if (write(out, line, n) < 0) _exit(1);
  };
  for (;;) {
    // Opened anew on each pass, so that the listing starts from the beginning and shows files made
    // since.
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) _exit(2);
    alignas(8) char buffer[8192];
    for (long n; (n = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0;) {
      for (long at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        // Moves on before the checks, since several of them continue to the next entry; records
        // differ in length.
        at += entry->d_reclen;
        const char* name = entry->d_name;
        // The folder itself can be read by the watcher, so opening "." would be reported as a file
        // opened.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        const int fd = openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
          say("opened ", name);
          close(fd);
          continue;
        }
        const size_t length = std::strlen(name);
        const bool ofTheChange = (length > 4 && std::strcmp(name + length - 4, ".$$$") == 0) ||
                                 std::strcmp(name, "purseworth.intent") == 0;
        // A file may vanish between the listing and the open, which gives another error; only
        // EACCES shows that it was there and its mode kept the watcher out.
        if (errno != EACCES || !ofTheChange || length >= 64) continue;
        bool before = false;
        for (int i = 0; i < seenCount; ++i) before |= std::strcmp(seen[i], name) == 0;
        if (before || seenCount == 64) continue;
        std::memcpy(seen[seenCount++], name, length + 1);
        say("refused ", name);
      }
    }
    close(dir);
  }
}

}  // namespace

TEST_F(ModeTest, AnotherUserOpensNoFileOfAChangeAtAnyMoment) {
  if (geteuid() != 0) GTEST_SKIP() << "skipped: it needs root, to watch the folder as another user (nobody)";
  const mode_t previous = umask(022);
  // The watcher must be able to list and enter the folder, so that a refusal comes from a file's
  // own mode.
  fs::permissions(folder, fs::perms(0755));
  EmptyFolder();
  WriteCategories("2026CATS.DAT", {{"AB", "Alpha"}});
  std::vector<LedgerEntry> entries;
  // A long ledger takes longer to rewrite, which gives the watcher more time to come upon the
  // scratch file.
  for (int i = 0; i < 20000; ++i) entries.push_back(Entry("12-01-26", "AB", i, "entry " + std::to_string(i)));
  WriteEntries("2026PWL.DAT", entries);
  WriteFileBytes("bank.csv", "12/01/2026,-12.50,market\n");
  WriteFileBytes("j.csv", "");
  SaveSettings(DefaultSettings());
  for (const auto& entry : fs::directory_iterator(".")) fs::permissions(entry.path(), fs::perms(0600));

  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const pid_t watcher = fork();
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    close(pipeFds[0]);
    // The user is changed last: once root is given up, the groups could no longer be changed.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    Watch(pipeFds[1]);
  }
  close(pipeFds[1]);
  // Reading must not wait for the watcher: an empty pipe ends the draining loop and the next round
  // goes on.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  std::string said;
  // whether the watcher came upon a file while it was there
  auto met = [&](const std::string& name) {
    // An opened file counts as met too, so the rounds can end early; the check after them then
    // fails on it.
    return said.find("refused " + name + "\n") != std::string::npos ||
           said.find("opened " + name + "\n") != std::string::npos;
  };
  const char* wanted[] = {"2026PWL.$$$", "2026CATS.$$$", "purseworth.intent", "j.$$$"};
  // the changes again and again, until the watcher has met each of their files
  CategoryRecord now = {"AB", "Alpha"};
  for (int round = 0; round < 500; ++round) {
    ASSERT_EQ(Tool({"import", "--year", "2026", "--csv", "bank.csv", "--date-column", "1", "--amount-column", "2",
                    "--note-column", "3", "--code", now.code, "--date-format", "MM/DD/YYYY", "--allow-duplicates"}),
              kToolOk)
        << err;
    // The code swaps between AB and XY, so each round has a real recode to do, and the next import
    // uses the code now in the category file.
    const CategoryRecord next = {now.code == "AB" ? "XY" : "AB", "Alpha"};
    ASSERT_TRUE(RecodeCategory("2026CATS.DAT", 1, now, next, "2026PWL.DAT"));
    now = next;
    ASSERT_EQ(Tool({"export", "--year", "2026", "--format", "csv", "-o", "j.csv"}), kToolOk) << err;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    bool all = true;
    for (const char* name : wanted) all &= met(name);
    if (all) break;
  }
  kill(watcher, SIGKILL);
  // The watcher never ends by itself. Once it is waited for, nothing more can enter the pipe, and
  // the last read gets all that it said.
  waitpid(watcher, nullptr, 0);
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  umask(previous);
  // Finding nothing opened proves something only if the watcher was there while each of these
  // files existed.
  for (const char* name : wanted) EXPECT_TRUE(met(name)) << "the watcher never came upon " << name;
  EXPECT_EQ(said.find("opened "), std::string::npos) << said.substr(0, 2000);
  for (const auto& entry : fs::directory_iterator(".")) EXPECT_EQ(ModeOf(entry.path()), "0600") << entry.path();
}
