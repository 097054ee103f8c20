/*
 * Drives the file browser with queued keys and checks the screen, the printer output, the editor
 * command and the scratch file it leaves or removes. Most tests write view.txt, call Browse, which
 * stops when the browser wants a key that is not queued, and then read the rows. Tests of leaving
 * or of errors call BrowseFile directly, because it has to return by itself. The last tests turn
 * to the TextReader used for reading such files: line ends, end of file, long lines and the choice
 * between UTF-8 and code page 437.
 */
#include "utility_screens/file_browser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "globals/globals.h"
#include "macros/macros.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "store/fileio.h"
#include "store/settings.h"
#include "store/textfile.h"
#include "support/harness.h"

namespace {

// A file whose first line is its heading and whose body lines are "line 1" ...
void WriteText(const std::string& file, int bodyLines) {
  std::string text = "The Heading\r\n";
  for (int i = 1; i <= bodyLines; ++i) text += "line " + std::to_string(i) + "\r\n";
  WriteFileBytes(file, text);
}

// The body line a screen row shows, 0 for none.
int LineOnRow(int row) {
  // stoi stops at the blanks that fill the row. Body lines count from 1, so 0 is free to mean a
  // heading, a blank row or other text.
  std::string text = HeadlessConsole::RowText(row);
  return text.rfind("line ", 0) == 0 ? std::stoi(text.substr(5)) : 0;
}

}  // namespace

class FileBrowserTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
  }
  void Browse(const std::string& keys) {
    console->AddKeys(keys);
    // The browser is stopped while it waits for a key, so the screen and the scratch file can be
    // examined as they are during browsing.
    RunUntilWaiting([] { BrowseFile("view.txt", 22); });
  }
};

TEST_F(FileBrowserTest, TheWindowMovesAsItsKeysSay) {
  struct {
    int body;
    const char* keys;
    int first, last;  // body lines on rows 2 and 23
  } cases[] = {
      {0, "", 0, 0},
      {0, "<END>", 0, 0},
      {9, "", 1, 0},
      {9, "<PGDN>", 1, 0},
      {22, "<END>", 1, 22},
      {22, "<PGDN>", 1, 22},
      {22, "<DOWN>", 2, 0},
      {100, "<PGDN>", 23, 44},
      {100, "<END>", 79, 100},
      {100, "<END><PGUP>", 57, 78},
      {100, "<DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><DOWN><PGUP>", 1, 22},
      {100, "<DOWN><DOWN><UP>", 2, 23},
      {100, "<UP>", 1, 22},
      {100, "<PGDN><HOME>", 1, 22},
      {100, "xq<F5>", 1, 22},
  };
  for (auto c : cases) {
    WriteText("view.txt", c.body);
    Browse(c.keys);
    // The heading stays on row 1 wherever the window has moved.
    EXPECT_EQ(Cols(1, 1, 11), "The Heading") << c.body << c.keys;
    EXPECT_EQ(LineOnRow(2), c.first) << c.body << " " << c.keys;
    EXPECT_EQ(LineOnRow(23), c.last) << c.body << " " << c.keys;
  }
  // nine body lines: blanks below them
  WriteText("view.txt", 9);
  Browse("");
  EXPECT_EQ(LineOnRow(10), 9);
  EXPECT_EQ(Row(11), std::string(80, ' '));
  EXPECT_EQ(console->Fg(2, 1), 15);
  EXPECT_EQ(console->Bg(2, 1), 1);
  EXPECT_EQ(Cols(24, 1, 52), "                          Thistlegrange FILE BROWSER");
  EXPECT_EQ(Cols(25, 1, 70), "           PGUP - PGDN - ARROWS - HOME - END - ESC - P PRINT - E EDIT ");
  EXPECT_EQ(console->Fg(24, 30), 4);
  EXPECT_EQ(console->Bg(24, 30), 7);
  EXPECT_EQ(console->Bg(1, 60), 7);
}

TEST_F(FileBrowserTest, ALongLineIsCutOnTheScreenAndPrintedWhole) {
  std::string longLine(200000, 'x');  // longer than a block of reading
  // The mark near the end, far beyond column 80, shows that printing takes the line from the file
  // and not from what the screen kept.
  longLine.replace(199990, 4, "tail");
  WriteFileBytes("view.txt", "Heading\r\n" + longLine + "\r\nshort\n");
  // DOWN moves the port choice from the first printer to the second, hence printed[2] below.
  Browse("p<DOWN><ENTER>");
  EXPECT_EQ(Cols(2, 1, 80), std::string(80, 'x'));
  // The last line ends in a bare line feed in the file but is printed with CR LF like the others;
  // a form feed closes the printout.
  EXPECT_EQ(console->printed[2], "Heading\r\n" + longLine + "\r\nshort\r\n\f\r\n");
  EXPECT_EQ(Cols(2, 1, 80), std::string(80, 'x'));  // the page again, the window as it was
}

TEST_F(FileBrowserTest, LettersInEitherCaseAndLeaving) {
  WriteText("view.txt", 30);
  Browse("P<ESC><PGDN>");  // ESC at the port choice prints nothing
  EXPECT_TRUE(console->printed.empty());
  EXPECT_EQ(LineOnRow(2), 9);  // 23 to 44 cut back to the end: 9 to 30
  for (const char* leave : {"<ESC>", "<LEFT>"}) {
    console->AddKeys(leave);
    // Called without RunUntilWaiting: the key must make the browser return, and on its way out it
    // removes the scratch file and clears the screen.
    BrowseFile("view.txt", 22);
    EXPECT_FALSE(FileExists("temptext.$$$")) << leave;
    EXPECT_EQ(Row(2), std::string(80, ' '));
  }
}

TEST_F(FileBrowserTest, TheScratchFileGoesToTheScratchPath) {
  WriteText("view.txt", 3);
  std::filesystem::create_directory("ram");
  pw.scratchPath = "ram/";
  Browse("");
  // The scratch file holds each body line as 80 characters with no line end, so three lines make
  // 240 bytes. The heading is not in it.
  EXPECT_EQ(ReadFileBytes("ram/temptext.$$$").size(), 3u * 80);
}

TEST_F(FileBrowserTest, EditHandsTheFileToTheEditorAndReadsItAnew) {
  WriteText("view.txt", 3);
  pw.editorGiven = true;
  pw.editorCommand = "  myeditor  ";
  // Stands in for the editor: it rewrites the file while the command "runs", so the new heading
  // can appear only if the browser reads the file again afterwards.
  console->onCommand = [](const std::string&) {
    WriteFileBytes("view.txt", "New Heading\r\nedited\r\n");
    return 0;
  };
  Browse("e");
  // The blanks around the configured command are passed on as they are; only the message on the
  // screen drops them.
  EXPECT_EQ(console->commands, std::vector<std::string>{"  myeditor   'view.txt'"});
  EXPECT_EQ(Cols(1, 1, 11), "New Heading");
  EXPECT_EQ(Cols(2, 1, 6), "edited");
  ASSERT_GE(console->pauseScreens.size(), 1u);
  // Puts back the screen kept at the first pause so that Cols can read the message. This
  // overwrites the final screen, so the checks on that come first.
  Screen() = console->pauseScreens[0];
  EXPECT_EQ(Cols(12, 20, 56), "starting external editor myeditor ...");
}

// A first character of - or + would make an editor take the name as an option or a command, so
// "./" goes before it; a hyphen further on needs nothing. The single quotes keep the shell from
// acting on the blank and the semicolon.
TEST_F(FileBrowserTest, ANameThatLooksLikeAnOptionReachesTheEditorAsAPath) {
  pw.editorGiven = true;
  pw.editorCommand = "vi";
  struct {
    const char* name;
    const char* command;
  } cases[] = {
      {"-view.txt", "vi './-view.txt'"},
      {"+!touch x;temp.$$$", "vi './+!touch x;temp.$$$'"},  // a report to the screen under that scratch path
      {"a-view.txt", "vi 'a-view.txt'"},
  };
  for (auto c : cases) {
    WriteText(c.name, 1);
    // Emptied for each case, since the comparison expects exactly one command.
    console->commands.clear();
    console->AddKeys("e");
    RunUntilWaiting([&] { BrowseFile(c.name, 22); });
    EXPECT_EQ(console->commands, std::vector<std::string>{c.command});
  }
}

TEST_F(FileBrowserTest, ErrorsGiveTheirLineAndReturn) {
  // An empty file fails because there is not even a heading to read. The printer case opens the
  // file and fails only when the port is chosen.
  struct {
    const char* content;  // nullptr: no file
    int printerError;
    const char* keys;
    const char* message;
  } cases[] = {
      {nullptr, 0, "", "File not found: view.txt"},
      {"", 0, "", "Input past end of file: view.txt"},
      {"H\r\nx\r\n", ENODEV, "p<ENTER>", "Device unavailable: view.txt"},
  };
  for (auto c : cases) {
    std::filesystem::remove("view.txt");
    if (c.content) WriteFileBytes("view.txt", c.content);
    // The printer error, beeps and pauses outlast a case, so they are cleared before the next one.
    console->printerOpenError.clear();
    if (c.printerError) console->printerOpenError[1] = c.printerError;
    console->beeps = 0;
    console->pauses.clear();
    console->AddKeys(c.keys);
    BrowseFile("view.txt", 22);  // returns to the caller
    EXPECT_EQ(Cols(12, 20, 19 + static_cast<int>(std::string(c.message).size())), c.message);
    EXPECT_EQ(console->beeps, 1);
    EXPECT_EQ(console->pauses, std::vector<int>{2});
  }
  pw.scratchPath = "nowhere/";
  WriteText("view.txt", 1);
  BrowseFile("view.txt", 22);
  // The message names the file being viewed, although it is the scratch folder that is missing.
  EXPECT_EQ(Cols(12, 20, 43), "Path not found: view.txt");
}

TEST_F(FileBrowserTest, APrinterDeviceReceivesTheLines) {
  // a plain file stands in for /dev/lp0
  WriteFileBytes("lp0", "");
  auto port = OpenDevicePrinter("lp0", "LPT1");
  port->Write("a line\r\n");
  port->Close();
  EXPECT_EQ(ReadFileBytes("lp0"), "a line\r\n");
  try {
    OpenDevicePrinter("no-such-device", "LPT2");
    FAIL();
  } catch (const FileError& e) {
    // The error gives the port's name, the second argument, and not the device path.
    EXPECT_EQ(std::string(e.what()), "Device unavailable: LPT2");
  }
}

TEST_F(FileBrowserTest, ALineOfTwoGigabytesIsShownAndPlayedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under a limit of address space";
#endif
  // Heading, a sparse line of 2 GiB of character 0 ending in "tail", a last line.
  const std::string head = "Heading\r\n", tail = "tail\r\nlast\r\n";
  // The shift is done in off_t because 2 << 30 does not fit in a 32-bit int.
  const off_t longLine = off_t{2} << 30;
  for (const char* name : {"view.txt", "big.mcr"}) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Writing beyond the end leaves a hole that reads as zero bytes, so the 2 GiB line need not be
    // stored on disk.
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(head.size()) + longLine),
              static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  SetDefaultColors();
  MakeYearFileNames("2026");
  // The readers run in a child whose address space may grow by 256 MiB only: a
  // line held whole would need eight times that.
  auto bounded = [](const std::function<bool()>& body) {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    // The first number in statm is the size of the address space in pages. Times the page size,
    // plus 256 << 20 bytes, it gives the limit.
    statm >> pages;
    const rlim_t limit = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
    const struct rlimit r {limit, limit};
    if (setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(3);
    std::_Exit(body() ? 0 : 1);
  };
  EXPECT_EXIT(bounded([&] {
                Browse("");
                // Row 2 is blank because the first 80 characters of the long line are zeros;
                // "last" on row 3 shows that the reader got past all of it.
                return Cols(1, 1, 7) == "Heading" && Row(2) == std::string(80, ' ') && Cols(3, 1, 4) == "last";
              }),
              ::testing::ExitedWithCode(0), "")
      << "the browser";
  EXPECT_EXIT(bounded([&] {
                console->AddKeys("<ENTER>y");
                RunUntilWaiting([] { PlayMacro("big.mcr"); });
                // three content lines, one entry: HE, an amount of character 0s (0), the note "last"
                std::vector<LedgerEntry> entries = ReadAllEntries("2026PWL.DAT");
                return entries.size() == 1 && entries[0].code == "HE" && entries[0].amount == 0 &&
                       entries[0].note == Fit("last", 40);
              }),
              ::testing::ExitedWithCode(0), "")
      << "the macro player";
}

// A line ends at LF, and one CR just before it goes too: "a\r\r\n" keeps its first CR. A CR at the
// very end or before Ctrl+Z is also dropped, while one inside a line stays. The 65535-byte cases
// make the reader decide about a CR before it has seen the next byte.
TEST(TextReader, LineEndsAndTheDosEndOfFile) {
  std::string folder = (std::filesystem::temp_directory_path() / "pwtext.XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string file = std::string(folder) + "/t.txt";
  const std::string block(65535, 'y');  // a CR right after it is the last byte of the reader's first block
  struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\n\r\nc", {"a", "", "c"}},
      {"a\r\r\nb\r", {"a\r", "b"}},
      {"a\r\nb\x1a" "after", {"a", "b"}},
      {"a\r\n\x1a", {"a"}},
      {std::string(100000, 'y') + "\r\nz", {std::string(100000, 'y'), "z"}},
      {block + "\r\nz", {block, "z"}},
      {block + "\rz\r", {block + "\rz"}},
      {block + "\r\x1a", {block}},
  };
  // Taken by reference because the expected lines are cut in place further down, after the whole
  // lines have been compared.
  for (auto& c : cases) {
    WriteFileBytes(file, c.bytes);
    errno = EINTR;  // as a call that a signal cut short left it: the reads are not taken as cut short
    // whole, as printing streams a line
    TextReader reader(file);
    std::vector<std::string> lines;
    std::string line;
    // A line may come in several pieces, so they are joined here, and the string is emptied before
    // the next line.
    while (reader.StreamLine([&](std::string_view piece) { line += piece; })) {
      lines.push_back(line);
      line.clear();
    }
    EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 20);
    // cut to 80, as the browser and the macro player keep a line
    TextReader cut(file);
    std::vector<std::string> cutLines;
    while (cut.ReadLine(line, 80)) cutLines.push_back(line);
    for (std::string& expected : c.lines) expected = expected.substr(0, 80);
    EXPECT_EQ(cutLines, c.lines) << c.bytes.substr(0, 20);
  }
  EXPECT_THROW(TextReader(std::string(folder) + "/missing"), FileError);
  std::filesystem::remove_all(folder);
}

// One invalid byte before Ctrl+Z makes the whole file count as plain bytes, even if it lies past
// the first block; bytes after Ctrl+Z do not matter. In UTF-8, c3 a9 becomes the single byte 82,
// and a character that code page 437 lacks becomes "?". Line ends and Ctrl+Z are recognised before
// the conversion, so an arrow that turns into 1a does not end the file.
TEST(TextReader, AUtf8FileIsReadAsCodePage437AndAnyOtherAsItsBytes) {
  std::string folder = (std::filesystem::temp_directory_path() / "pwtext.XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string file = std::string(folder) + "/t.txt";
  const std::string block(64 * 1024 - 1, 'x');  // a character after it is cut by the reader's first block
  struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"utf-8", "Caf\xc3\xa9\r\n\xe2\x82\xac 5\r\n", {"Caf\x82", "? 5"}},
      {"code page 437", "Caf\x82\r\n", {"Caf\x82"}},
      {"ascii", "plain\r\n", {"plain"}},
      // characters whose codes are a line end's or Ctrl+Z's stay inside their line
      {"utf-8 ◙ →", "a\xe2\x97\x99" "b\xe2\x86\x92" "c\r\nd", {"a\x0a" "b\x1a" "c", "d"}},
      {"utf-8 to Ctrl+Z", "\xc3\xa9\r\n\x1a\xff", {"\x82"}},
      {"utf-8 cut short", "\xc3\xa9\r\n\xc3", {"\xc3\xa9", "\xc3"}},
      {"a block, then utf-8 across its end", block + "\xc3\xa9", {block + "\x82"}},
      {"utf-8, then a stray byte past the first block", "\xc3\xa9" + block + "\xff",
       {"\xc3\xa9" + block + "\xff"}},
  };
  for (auto& c : cases) {
    WriteFileBytes(file, c.bytes);
    TextReader reader(file);
    std::vector<std::string> lines;
    // The limit of 1 << 20 used below is above the longest case, about 65,540 bytes, so nothing is
    // cut.
    std::string line;
    while (reader.ReadLine(line, 1 << 20)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
  std::filesystem::remove_all(folder);
}
