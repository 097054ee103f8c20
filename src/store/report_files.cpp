#include "store/report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/settings.h"

namespace {

constexpr size_t kOutputBlock = 256 * 1024;

// Lays out a section's scratch file from the counts and sums of its groups.
void PlanSection(const ReportEntries& staged, ReportSection& section, const std::vector<__int128>& sums,
                 const std::string& fileName, bool withRecords) {
  const size_t groups = staged.standings.size();
  section.groupFirst.assign(groups, -1);
  __int128 total = 0;
  int64_t at = 0;
  for (int g : staged.groupOf) {
    auto gi = static_cast<size_t>(g);
    if (section.groupFirst[gi] < 0) section.groupFirst[gi] = at;
    at += section.groupCount[gi];
    total += sums[gi];
  }
  // as summing the scratch file would, an overflow of the total is an error of that file
  if (total > INT64_MAX) throw FileError(kErrOverflow, fileName);
  section.total = static_cast<Money>(total);
  // every amount is zero or more, so no group's sum exceeds the total
  for (__int128 sum : sums) section.groupSum.push_back(static_cast<Money>(sum));
  section.recordCount = at;
  if (withRecords) section.records.reset(new uint8_t[static_cast<size_t>(at) * kEntrySize]);
}

// Repeats the first block of a code for its later standings and writes the file.
void WriteSection(const ReportEntries& staged, ReportSection& section, const std::string& fileName) {
  std::vector<bool> placed(staged.standings.size(), false);
  int64_t at = 0;
  for (int g : staged.groupOf) {
    auto gi = static_cast<size_t>(g);
    size_t bytes = static_cast<size_t>(section.groupCount[gi]) * kEntrySize;
    if (placed[gi] && bytes > 0) std::memcpy(section.records.get() + at * kEntrySize, section.Record(section.groupFirst[gi]), bytes);
    placed[gi] = true;
    at += section.groupCount[gi];
  }
  if (fileName.empty()) return;
  int fd = CreateScratchFile(fileName);
  try {
    WriteAll(fd, section.records.get(), static_cast<size_t>(section.recordCount) * kEntrySize, fileName);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0) ThrowErrno(fileName);
}

bool SameFile(const struct stat& a, const std::string& other) {
  struct stat b {};
  return stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ReportEntries StageReportEntries(const ReportRequest& request, const std::string& entryFile,
                                 const std::string& incomeFile, const std::string& expenseFile, bool withRecords) {
  ReportEntries staged;
  staged.categories = request.categories;
  std::vector<int> groupOfCode(kPairKeys, -1);
  for (const CategoryRecord& c : staged.categories) {
    int& g = groupOfCode[CodeKeyOf(c.code)];
    if (g < 0) {
      g = static_cast<int>(staged.standings.size());
      staged.standings.push_back(0);
    }
    ++staged.standings[static_cast<size_t>(g)];
    staged.groupOf.push_back(g);
  }
  const size_t groups = staged.standings.size();

  const MappedRecords entries(entryFile, kEntrySize);
  const int64_t count = entries.count();

  // Whether a date's first two characters read as a month of the span, by
  // those two characters (0 not known yet, 1 in, 2 out).
  const double low = request.firstMonth, high = request.lastMonth;
  std::vector<uint8_t> monthIn(kPairKeys, 0);
  // The section of an entry (0 none, 1 income, 2 expense) and its group.
  auto place = [&](const EntryView& e, int& g) -> int {
    g = groupOfCode[e.codeKey()];
    if (g < 0) return 0;
    const std::string_view date = e.date();
    uint8_t& in = monthIn[TwoCharKey(date.data())];
    if (in == 0) {
      double month = ReadNumber(date.substr(0, 2));
      in = month >= low && month <= high ? 1 : 2;
    }
    if (in != 1) return 0;
    return e.amount() >= 0 ? 1 : 2;
  };

  // One pass counts and sums the groups, so that the next can put every
  // entry straight into its place in the scratch files.
  staged.income.groupCount.assign(groups, 0);
  staged.expense.groupCount.assign(groups, 0);
  std::vector<__int128> incomeSums(groups, 0), expenseSums(groups, 0);
  for (int64_t k = 0; k < count; ++k) {
    const EntryView e(entries.record(k));
    int g;
    int section = place(e, g);
    if (section == 0) continue;
    Money amount = e.amount();
    auto gi = static_cast<size_t>(g);
    if (section == 1) {
      ++staged.income.groupCount[gi];
      incomeSums[gi] += amount;
    } else {
      if (amount == INT64_MIN) throw FileError(kErrOverflow, entryFile);  // it has no positive
      ++staged.expense.groupCount[gi];
      expenseSums[gi] -= amount;
    }
  }
  PlanSection(staged, staged.income, incomeSums, incomeFile, withRecords);
  PlanSection(staged, staged.expense, expenseSums, expenseFile, withRecords);
  if (!withRecords) return staged;
  std::vector<int64_t> incomeNext = staged.income.groupFirst, expenseNext = staged.expense.groupFirst;
  for (int64_t k = 0; k < count; ++k) {
    const uint8_t* r = entries.record(k);
    const EntryView e(r);
    int g;
    int section = place(e, g);
    if (section == 0) continue;
    auto gi = static_cast<size_t>(g);
    if (section == 1) {
      std::memcpy(staged.income.records.get() + incomeNext[gi]++ * kEntrySize, r, kEntrySize);
    } else {
      uint8_t* out = staged.expense.records.get() + expenseNext[gi]++ * kEntrySize;
      std::memcpy(out, r, kEntrySize);
      SetEntryAmount(out, -e.amount());
    }
  }
  WriteSection(staged, staged.income, incomeFile);
  WriteSection(staged, staged.expense, expenseFile);
  return staged;
}

void StartSelectionFile(const std::string& fileName) {
  int fd = CreateScratchFile(fileName);
  close(fd);
}

void AppendToSelectionFile(const std::string& fileName, const CategoryRecord& record) {
  int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) ThrowErrno(fileName);
  uint8_t bytes[kCategorySize];
  EncodeCategory(record, bytes);
  try {
    WriteAll(fd, bytes, kCategorySize, fileName);
  } catch (...) {
    close(fd);
    throw;
  }
  if (close(fd) != 0) ThrowErrno(fileName);
}

ReportOutput::ReportOutput(const ReportDestination& destination)
    : destination_(destination), name_(DestinationName(destination)) {}

ReportOutput::ReportOutput(int fd, std::string name) : name_(std::move(name)) {
  opened_ = true;
  buffer_.reserve(kOutputBlock + 256);
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) ThrowErrno(name_);
}

ReportOutput::~ReportOutput() {
  if (fd_ >= 0) close(fd_);
}

void ReportOutput::Open() {
  opened_ = true;
  buffer_.reserve(kOutputBlock + 256);
  if (destination_.kind == ReportDestination::kPrinter) {
    printer_ = TheConsole().OpenPrinter(destination_.port);
    return;
  }
  const std::string& d = destination_.fileName;
  if (destination_.kind == ReportDestination::kScreen) {
    fd_ = CreateScratchFile(d);
    return;
  }
  struct stat st {};
  if (stat(d.c_str(), &st) == 0 &&
      (SameFile(st, pw.entryFileName) || SameFile(st, pw.categoryFileName) || SameFile(st, kSettingsFileName)))
    throw FileError(EACCES, d);
  fd_ = open(d.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
  // creating can only miss a file when a folder on its path is missing
  if (fd_ < 0) throw FileError(errno == ENOENT ? ENOTDIR : errno, d);
}

void ReportOutput::Send() {
  if (buffer_.empty()) return;
  if (printer_) {
    printer_->Write(buffer_);
  } else {
    WriteAll(fd_, buffer_.data(), buffer_.size(), name_);
  }
  buffer_.clear();
}

void ReportOutput::Append(std::string_view line) {
  if (!encoding_.utf8 && !encoding_.terminal) {
    buffer_.append(line);
    buffer_.append("\r\n");
    return;
  }
  if (encoding_.utf8 && line == "\f") return;  // text for people has no pages
  if (encoding_.utf8) {
    AppendCp437AsUtf8(buffer_, line);
  } else {
    // code page 437 but for the control characters; the form feed's own line keeps it
    for (const char& c : line) {
      const auto b = static_cast<uint8_t>(c);
      if ((b < 0x20 || b == 0x7F) && line != "\f")
        AppendCp437AsUtf8(buffer_, std::string_view(&c, 1));
      else
        buffer_ += c;
    }
  }
  buffer_.append(encoding_.utf8 ? "\n" : "\r\n");
}

void ReportOutput::WriteLine(std::string_view line) {
  if (!opened_) Open();
  Append(line);
  if (printer_ || buffer_.size() >= kOutputBlock) Send();
}

void ReportOutput::WriteLines(std::string_view lines) {
  if (lines.empty()) return;
  if (!opened_) Open();
  if (encoding_.utf8 || encoding_.terminal) {
    for (size_t at = 0; at < lines.size();) {
      size_t end = std::min(lines.find("\r\n", at), lines.size());
      Append(lines.substr(at, end - at));
      if (printer_ || buffer_.size() >= kOutputBlock) Send();
      at = end + 2;
    }
    return;
  }
  if (printer_ || buffer_.size() + lines.size() > kOutputBlock) Send();
  if (printer_) {
    for (size_t at = 0; at < lines.size();) {  // a printer takes a line at a time
      size_t end = lines.find("\r\n", at);
      end = end == std::string_view::npos ? lines.size() : end + 2;
      printer_->Write(lines.substr(at, end - at));
      at = end;
    }
  } else if (lines.size() >= kOutputBlock) {
    WriteAll(fd_, lines.data(), lines.size(), name_);
  } else {
    buffer_.append(lines);
  }
}

void ReportOutput::Close() {
  if (!opened_) return;
  Send();
  if (printer_) {
    printer_->Close();
    printer_.reset();
  }
  if (fd_ >= 0) {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) ThrowErrno(name_);
  }
}
