/*
 * Shows a text file page by page under its first line as a heading, and can print it or hand it to
 * the external editor. BrowseFile owns the scratch file and calls View again until it reports
 * kDone or a FileError ends the browsing. View copies the body into fixed-width scratch records,
 * so that a page is found by record number instead of by scanning the text. Printing reads the
 * original file again.
 */
#include "utility_screens/file_browser.h"

#include <memory>

#include "globals/globals.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "screen/frame.h"
#include "screen/pointer.h"
#include "signin/signin.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/scratch_file.h"
#include "store/textfile.h"
#include "utility_screens/editor.h"

namespace {

// Both the screen's width and the size of a scratch record, so line i of a page starts at byte (i
// - top) * 80 of the records read.
constexpr size_t kLineWidth = 80;
constexpr size_t kPrintBlock = 64 * 1024;

enum class Leave { kDone, kRestart };

void MainColors() { SetColors(Color(kMainFg), Color(kMainBg)); }

// Sends the file, heading and all, whole lines, then a form feed: a line at a
// time, a long one in pieces as it is read.
void Print(const std::string& fileName, int port) {
  std::unique_ptr<PrinterPort> printer = TheConsole().OpenPrinter(port);
  TextReader reader(fileName);
  std::string out;
  auto send = [&] {
    printer->Write(out);
    out.clear();
  };
  // Pieces gather in `out` and go out early once 64 KiB are reached, so a very long line is not
  // held whole; the line end follows its last piece.
  while (reader.StreamLine([&](std::string_view piece) {
    out += piece;
    if (out.size() >= kPrintBlock) send();
  })) {
    out += "\r\n";
    send();
  }
  printer->Write("\f\r\n");
  printer->Close();
}

// Asks for the port; 0 when the user leaves without one.
int ChoosePort() {
  DrawBox({11, 5, 15, 22}, {.line = BoxLine::kDouble}, {Color(kInfoFg), Color(kInfoBg)});
  WriteAt(12, 9, "LPT1");
  WriteAt(13, 9, "LPT2");
  WriteAt(14, 9, "LPT3");
  while (true) {
    const PointerChoice choice = PointerSelect(12, 7, 14, Color(kNegativeFg), Color(kInfoBg));
    MainColors();
    if (choice.command == kResultEsc) return 0;
    // Row 12 gives port 1 and row 14 port 3; any other command key asks again.
    if (choice.IsRow()) return choice.row - 11;
  }
}

Leave View(const std::string& fileName, int pageLength, const std::string& scratch) {
  int64_t top = 1, bottom = pageLength;
  MainColors();
  ClearScreen();
  SetColors(Color(kMainBarFg), Color(kMainBarBg));
  WriteAt(24, 1, std::string(80, ' '));
  WriteAt(25, 1, std::string(80, ' '));
  WriteAt(24, 1, "                          Thistlegrange FILE BROWSER");
  WriteAt(25, 1, "           PGUP - PGDN - ARROWS - HOME - END - ESC - P PRINT - E EDIT ");
  {
    TextReader reader(fileName);
    std::string heading;
    // An empty file has no heading line: the error leaves View, and BrowseFile shows it and
    // returns.
    if (!reader.ReadLine(heading, kLineWidth)) throw FileError(kErrInputPastEnd, fileName);
    WriteAt(1, 1, std::string(80, ' '));
    WriteAt(1, 1, heading);
    MainColors();
    ScratchRecordWriter body(scratch, kLineWidth);
    std::string line;
    while (reader.ReadLine(line, kLineWidth)) body.WriteText(line);
    body.Close();
  }
  const int64_t n = static_cast<int64_t>(FileSize(scratch) / kLineWidth);
  while (true) {
    // End can put top below 1 in a short file: with 10 lines and a page of 22 it gives -11, raised
    // here to 1 while bottom stays 10.
    if (top < 1) top = 1;
    std::vector<uint8_t> lines = ReadRecords(scratch, kLineWidth, top, bottom);
    for (int64_t i = top; i <= bottom; ++i) {
      std::string text(reinterpret_cast<const char*>(lines.data() + (i - top) * kLineWidth), kLineWidth);
      // Line `top` goes on row 2, so a page of 22 ends on row 23; a longer one would overwrite the
      // bars on rows 24 and 25.
      WriteAt(static_cast<int>(2 + (i - top)), 1, i <= n ? text : std::string(kLineWidth, ' '));
    }
    Key key = ReadKey();
    int code = CommandCode(key);
    char letter = UpperChar(key);
    if (code == kResultHome) {
      top = 1;
      bottom = pageLength;
    } else if (code == kResultEnd) {
      bottom = n;
      top = n - pageLength + 1;
    } else if (code == kResultPgDn) {
      top += pageLength;
      bottom += pageLength;
      // Keeps the last page full: with 100 lines, 67 to 88 would become 89 to 110 and is set to 79
      // to 100.
      if (bottom > n) {
        bottom = n;
        top = n - pageLength + 1;
      }
    } else if (code == kResultPgUp || (key.Extended() && key.scan == kScanUp)) {
      int64_t step = code == kResultPgUp ? pageLength : 1;
      top -= step;
      bottom -= step;
      if (top < 1) {
        top = 1;
        bottom = pageLength;
      }
    } else if (key.Extended() && key.scan == kScanDown) {
      ++top;
      ++bottom;
    } else if (letter == 'P') {
      if (int port = ChoosePort()) Print(fileName, port);
    } else if (code == kResultEsc) {
      RemoveFile(scratch);
      ClearScreen();
      return Leave::kDone;
    } else if (letter == 'E') {
      RemoveFile(scratch);
      ClearScreen();
      WriteAt(12, 20, "starting external editor " + Trim(pw.editorCommand) + " ...");
      Pause(2);
      ClearScreen();
      RunEditor(fileName);
      Pause(2);
      // The editor may have changed the file, so a new View copies it again and starts at the
      // first page.
      return Leave::kRestart;
    } else if (letter == 'H') {
      RemoveFile(scratch);
      HideScreen();
      return Leave::kRestart;
    }
  }
}

}  // namespace

void BrowseFile(const std::string& fileName, int pageLength) {
  const ScratchFile lines(InScratchPath("temptext.$$$"));  // gone however the browser is left
  while (true) {
    try {
      if (View(fileName, pageLength, lines.name()) == Leave::kDone) return;
    } catch (const FileError& e) {
      Beep();
      WriteAt(12, 20, e.Description() + ": " + ScreenName(fileName));
      Pause(2);
      return;
    }
  }
}
