// The files of a cash-flow report: the entries staged for it (the income and
// expense scratch files), the selection file of picked categories, and the
// report output (a printer port, a file appended to, or the screen report file).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "reports/request.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/money.h"

// One section of a report, income or expense (whose amounts the report
// writes made positive), per group of the request's categories (the
// categories of one code). A code that stands k times among the categories
// is counted k times in the total, as its records stood k times in the
// scratch file the report was first written from.
struct ReportSection {
  std::vector<int64_t> groupCount;   // per group: how many entries it has
  std::vector<Money> groupSum;       // per group: the sum of its amounts (made positive), counted once
  Money total = 0;                   // the section's sum, each group counted once per standing
  std::array<Money, 13> monthSum{};  // per month 1 to 12: its part of `total`
};

// What a report is built from.
struct ReportEntries {
  std::vector<CategoryRecord> categories;  // the request's, in order
  std::vector<int> groupOf;                // per category: the group of its code
  std::vector<int> standings;              // per group: how often its code stands among the categories
  ReportSection income, expense;
  // A full report's entries: the entry file, mapped, and the numbers of its
  // reported entries (0-based) by section and group, each group's in the
  // order of the file, in runs.
  std::unique_ptr<const MappedRecords> entries;
  std::vector<std::vector<std::span<const uint32_t>>> runs;  // per section and group: s * groups + g
  std::vector<std::unique_ptr<uint32_t[]>> store;            // where the runs are

  // The runs of numbers of a section's group.
  const std::vector<std::span<const uint32_t>>& Items(const ReportSection& section, size_t group) const;
};

// Makes one pass over the entry file, taking the entries whose code is
// exactly that of a category of the request and whose month (the number its
// date begins with) lies from the request's first month to its last, into
// the income section (amounts zero or more) and the expense section (amounts
// below zero), grouped by category in the request's order, rather than
// copying them into the income and expense scratch files that only the
// report read back. With `withLines` (a full report) the entry file stays
// mapped and each reported entry's number is kept, 4 bytes an entry, for
// the report to make its item lines from as it writes them; without, the
// file is read a block at a time and the sections keep only their counts
// and sums, all a summary needs. An overflow of a section's total is
// FileError (Overflow) naming the entry file; a file of more entries than
// 32 bits number, FileError (EFBIG).
ReportEntries StageReportEntries(const ReportRequest& request, const std::string& entryFile, bool withLines = true);

// The selection file: 18-byte category records in the order picked.
void StartSelectionFile(const std::string& fileName);
void AppendToSelectionFile(const std::string& fileName, const CategoryRecord& record);

// How a report's text is written. As F4 writes it by default: code page 437,
// lines ended by CR LF, the closing form feed. `utf8`: UTF-8 for people,
// lines ended by LF, no form feed. `terminal`: the control characters among
// the text (a note can hold ESC) are written as their glyphs in UTF-8, as the
// screens show them, so that none reaches a terminal raw.
struct ReportEncoding {
  bool utf8 = false;
  bool terminal = false;
};

// The report's text, lines ended by CR LF, opened at its first line: a
// printer port is sent line by line, the screen report file is started
// empty, a file is appended to. A data file of the ledger folder is refused
// (RefuseDataFileAsOutput): a report appended to it would corrupt it. Errors
// are FileError naming the destination.
class ReportOutput {
 public:
  explicit ReportOutput(const ReportDestination& destination);
  // The text to a descriptor that is open already (the command-line tool's
  // standard output, named `name` in errors); it stays open after Close.
  ReportOutput(int fd, std::string name);
  ~ReportOutput();
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;
  // Writes the lines from now on in `encoding` (F4's bytes until then).
  void SetEncoding(ReportEncoding encoding) { encoding_ = encoding; }
  void WriteLine(std::string_view line);
  // The rest of the output's block, where lines can be made in place when
  // the text goes plain to a file; empty else. Took then takes the first
  // `n` bytes made there.
  std::span<char> BlockRoom() {
    if (!opened_) Open();
    return Direct() ? std::span<char>(buffer_.get() + used_, blockEnd_ - used_) : std::span<char>();
  }
  void Took(size_t n) {
    used_ += n;
    if (used_ == blockEnd_) Send();
  }
  // Sends what is buffered and ends the output.
  void Close();

 private:
  void Open();
  // Starts the block that ends where the file's block does.
  void StartBlocks(int fd);
  bool Plain() const { return !encoding_.utf8 && !encoding_.terminal; }
  // Whether lines are made in the buffer: plain text to a file (a printer has no descriptor).
  bool Direct() const { return fd_ >= 0 && Plain(); }
  // Adds bytes as the output writes them; each full block goes to a file.
  void Put(std::string_view bytes);
  // Writes what the buffer holds, and starts a new block.
  void Send();
  // Adds one line, without its end, in the encoding.
  void Append(std::string_view line);
  ReportDestination destination_;
  std::string name_;  // as errors name it
  std::unique_ptr<PrinterPort> printer_;
  int fd_ = -1;
  bool opened_ = false;
  ReportEncoding encoding_;
  // A file is written in whole blocks, from where each block begins in it:
  // a write that ends inside a page makes the next begin in it, and costs.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  size_t blockEnd_ = 0;  // where the block in the buffer ends: the first may be short
  std::string converted_;  // a line in the encoding
};
