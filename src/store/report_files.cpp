#include "store/report_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/errors.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"
#include "store/settings.h"
#include "store/textfile.h"

namespace {

constexpr size_t kOutputBlock = 64 * 1024;

int Key2(const uint8_t* two) { return two[0] << 8 | two[1]; }
int Key2(const std::string& two) { return Key2(reinterpret_cast<const uint8_t*>(two.data())); }

void SetAmount(uint8_t* record, Money amount) {
  auto v = static_cast<uint64_t>(amount);
  for (int i = 0; i < 8; ++i) record[10 + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes a section's scratch file and sets its sums and total, as summing
// the file would (so an overflow of the total is an error of that file).
void WriteSection(const ReportEntries& staged, ReportSection& section, const std::vector<__int128>& sums,
                  const std::string& fileName) {
  ScratchRecordWriter writer(fileName, kEntrySize);
  __int128 total = 0;
  for (int g : staged.groupOf) {
    const std::vector<uint8_t>& records = section.records[static_cast<size_t>(g)];
    for (size_t off = 0; off < records.size(); off += kEntrySize) writer.Write(records.data() + off);
    total += sums[static_cast<size_t>(g)];
  }
  writer.Close();
  if (total > INT64_MAX) throw FileError(kErrOverflow, fileName);
  section.total = static_cast<Money>(total);
  // every amount is zero or more, so no group's sum exceeds the total
  for (__int128 sum : sums) section.sums.push_back(static_cast<Money>(sum));
}

bool SameFile(const struct stat& a, const std::string& other) {
  struct stat b {};
  return stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ReportEntries StageReportEntries(const std::string& categorySource, const std::string& entryFile,
                                 const std::string& firstMonth, const std::string& lastMonth,
                                 const std::string& incomeFile, const std::string& expenseFile) {
  ReportEntries staged;
  staged.categories = ReadCategories(categorySource, 1, CountCategories(categorySource));
  std::vector<int> groupOfCode(1 << 16, -1);
  for (const CategoryRecord& c : staged.categories) {
    int& g = groupOfCode[static_cast<size_t>(Key2(c.code))];
    if (g < 0) {
      g = static_cast<int>(staged.standings.size());
      staged.standings.push_back(0);
    }
    ++staged.standings[static_cast<size_t>(g)];
    staged.groupOf.push_back(g);
  }
  const size_t groups = staged.standings.size();
  staged.income.records.resize(groups);
  staged.expense.records.resize(groups);
  std::vector<__int128> incomeSums(groups, 0), expenseSums(groups, 0);

  // Whether a date's first two characters read as a month of the span, by
  // those two characters (0 not known yet, 1 in, 2 out).
  const double low = ReadNumber(firstMonth), high = ReadNumber(lastMonth);
  std::vector<uint8_t> monthIn(1 << 16, 0);
  {
    RecordReader reader(entryFile, kEntrySize);
    int64_t count = 0;
    while (const uint8_t* block = reader.NextBlock(count)) {
      for (int64_t i = 0; i < count; ++i) {
        const uint8_t* record = block + i * kEntrySize;
        int g = groupOfCode[static_cast<size_t>(Key2(record + 8))];
        if (g < 0) continue;
        uint8_t& in = monthIn[static_cast<size_t>(Key2(record))];
        if (in == 0) {
          double month = ReadNumber(std::string_view(reinterpret_cast<const char*>(record), 2));
          in = month >= low && month <= high ? 1 : 2;
        }
        if (in != 1) continue;
        Money amount = AmountOfRecord(record);
        auto gi = static_cast<size_t>(g);
        if (amount >= 0) {
          staged.income.records[gi].insert(staged.income.records[gi].end(), record, record + kEntrySize);
          incomeSums[gi] += amount;
        } else {
          if (amount == INT64_MIN) throw FileError(kErrOverflow, entryFile);  // has no positive
          std::vector<uint8_t>& out = staged.expense.records[gi];
          out.insert(out.end(), record, record + kEntrySize);
          SetAmount(out.data() + out.size() - kEntrySize, -amount);
          expenseSums[gi] -= amount;
        }
      }
    }
  }
  WriteSection(staged, staged.income, incomeSums, incomeFile);
  WriteSection(staged, staged.expense, expenseSums, expenseFile);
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

ReportOutput::ReportOutput(std::string destination, bool screenFile)
    : destination_(std::move(destination)), screenFile_(screenFile) {}

ReportOutput::~ReportOutput() {
  if (fd_ >= 0) close(fd_);
}

void ReportOutput::Open() {
  opened_ = true;
  const std::string& d = destination_;
  if (d.size() == 4 && d.compare(0, 3, "LPT") == 0 && d[3] >= '1' && d[3] <= '3') {
    printer_ = TheConsole().OpenPrinter(d[3] - '0');
    return;
  }
  if (screenFile_) {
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
    WriteAll(fd_, buffer_.data(), buffer_.size(), destination_);
  }
  buffer_.clear();
}

void ReportOutput::WriteLine(std::string_view line) {
  if (!opened_) {
    Open();
    buffer_.reserve(kOutputBlock + 256);
  }
  buffer_.append(line);
  buffer_.append("\r\n");
  if (printer_ || buffer_.size() >= kOutputBlock) Send();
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
    if (close(fd) != 0) ThrowErrno(destination_);
  }
}
