#include "store/report_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/globals.h"

namespace {

constexpr size_t kAhead = 16;  // entries between a prefetch and the use

// A report's file is written in blocks of this size; its buffer holds one
// and the room of a line more, for lines made in place.
constexpr size_t kOutputBlock = 256 * 1024;
constexpr size_t kBufferSize = kOutputBlock + kLongestItemLine;
constexpr size_t kLinesRoom = 64 * 1024;  // for lines converted or printed

// Each group of three digits, as text.
struct ThreeDigits {
  char digits[1000][3];
  constexpr ThreeDigits() : digits() {
    for (int i = 0; i < 1000; ++i) {
      digits[i][0] = static_cast<char>('0' + i / 100);
      digits[i][1] = static_cast<char>('0' + i / 10 % 10);
      digits[i][2] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr ThreeDigits kThree;

// The 14 characters of the amount field of an amount of zero or more, the
// same text as FormatAmount, made without allocating, as a full report has
// one per entry; false when the amount is too wide for the field.
bool AmountField(Money amount, char* field) {
  if (amount < 0) return false;
  // to two decimals, halves away from zero, as FormatAmount rounds
  const uint64_t cents = (static_cast<uint64_t>(amount) + 50) / 100;
  if (cents > 9'999'999'999u) return false;
  uint64_t whole = cents / 100;
  std::memcpy(field, "              ", 14);
  std::memcpy(field + 12, kThree.digits[cents - whole * 100] + 1, 2);
  field[11] = '.';
  char* at = field + 11;  // where the digits before it end
  for (; whole >= 1000; whole /= 1000) {
    at -= 3;
    std::memcpy(at, kThree.digits[whole % 1000], 3);
    *--at = ',';
  }
  // the leading group, without its leading zeros
  const char* group = kThree.digits[whole];
  if (whole >= 100) {
    std::memcpy(at - 3, group, 3);
  } else if (whole >= 10) {
    std::memcpy(at - 2, group + 1, 2);
  } else {
    at[-1] = group[2];
  }
  return true;
}

// Writes an entry's item line with its CR LF into `line` (kLongestItemLine
// bytes at least): the date, the amount made positive (money out is below
// zero, and INT64_MIN never staged), the note; returns its length.
size_t ItemLine(const EntryView& entry, char* line) {
  constexpr size_t kLength = 70;
  const Money amount = entry.amount() < 0 ? -entry.amount() : entry.amount();
  if (!AmountField(amount, line + 12)) {  // too wide for its field: written whole
    std::string wide = " ";
    wide.append(entry.date()).append("  ").append(1, pw.currencyChar).append(FormatAmount(amount)).append("  ");
    wide.append(entry.note()).append("\r\n");
    std::memcpy(line, wide.data(), wide.size());
    return wide.size();
  }
  line[0] = ' ';
  std::memcpy(line + 1, entry.date().data(), kDateSize);
  line[9] = line[10] = ' ';
  line[11] = pw.currencyChar;
  line[26] = line[27] = ' ';
  std::memcpy(line + 28, entry.note().data(), kNoteSize);
  line[68] = '\r';
  line[69] = '\n';
  return kLength;
}

// Sets a section's sums from those of its groups and months.
void SumSection(const ReportEntries& staged, ReportSection& section, const std::vector<__int128>& sums,
                const std::array<__int128, 13>& monthSums, const std::string& entryFile) {
  __int128 total = 0;
  for (int g : staged.groupOf) total += sums[static_cast<size_t>(g)];
  if (total > INT64_MAX) throw FileError(kErrOverflow, entryFile);
  section.total = static_cast<Money>(total);
  // every amount is zero or more, so no group's sum nor month's exceeds the total
  for (__int128 sum : sums) section.groupSum.push_back(static_cast<Money>(sum));
  for (size_t m = 0; m < monthSums.size(); ++m) section.monthSum[m] = static_cast<Money>(monthSums[m]);
}

}  // namespace

ReportEntries StageReportEntries(const ReportRequest& request, const std::string& entryFile, bool withLines) {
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

  auto mapped = std::make_shared<const MappedRecords>(entryFile, kEntrySize);
  const MappedRecords& entries = *mapped;
  const int64_t count = entries.count();
  if (withLines) {
    if (count > int64_t{UINT32_MAX}) throw FileError(EFBIG, entryFile);
    staged.entryRecords = mapped;
  }

  // The month a date's first two characters read as, when it lies in the
  // span, by those two characters (0 not known yet, 13 outside the span).
  const double low = request.firstMonth, high = request.lastMonth;
  std::vector<uint8_t> monthOf(kPairKeys, 0);

  // One pass counts and sums the groups and months, and notes where their
  // entries stand. The sections are picked by index, not by a branch: money
  // in and out alternate at random.
  ReportSection* const sections[2] = {&staged.income, &staged.expense};
  for (ReportSection* section : sections) {
    section->groupCount.assign(groups, 0);
    if (withLines) section->groupEntries.resize(groups);
  }
  std::vector<__int128> sums[2] = {std::vector<__int128>(groups, 0), std::vector<__int128>(groups, 0)};
  std::array<__int128, 13> monthSums[2] = {};
  for (int64_t k = 0; k < count; ++k) {
    const EntryView e(entries.record(k));
    const int g = groupOfCode[e.codeKey()];
    if (g < 0) continue;
    const std::string_view date = e.date();
    uint8_t& month = monthOf[TwoCharKey(date.data())];
    if (month == 0) {
      const double read = ReadNumber(date.substr(0, 2));
      month = read >= low && read <= high ? static_cast<uint8_t>(std::clamp(static_cast<int>(read), 1, 12)) : 13;
    }
    if (month == 13) continue;
    const Money amount = e.amount();
    if (amount == INT64_MIN) throw FileError(kErrOverflow, entryFile);  // it has no positive
    const int s = amount < 0 ? 1 : 0;
    const Money positive = amount < 0 ? -amount : amount;
    const auto gi = static_cast<size_t>(g);
    sums[s][gi] += positive;
    monthSums[s][month] += static_cast<__int128>(positive) * staged.standings[gi];
    ++sections[s]->groupCount[gi];
    if (withLines) sections[s]->groupEntries[gi].push_back(static_cast<uint32_t>(k));
  }
  SumSection(staged, staged.income, sums[0], monthSums[0], entryFile);
  SumSection(staged, staged.expense, sums[1], monthSums[1], entryFile);
  return staged;
}

size_t FormatItemLines(const ReportEntries& staged, const ReportSection& section, size_t group, size_t& next,
                       std::span<char> text) {
  const std::vector<uint32_t>& places = section.groupEntries[group];
  const MappedRecords& records = *staged.entryRecords;
  size_t used = 0;
  for (; next < places.size() && text.size() - used >= kLongestItemLine; ++next) {
    // a group's entries lie scattered over the file: each is asked for some
    // lines before it is needed, so that the waits for memory overlap
    if (next + kAhead < places.size()) __builtin_prefetch(records.record(places[next + kAhead]));
    used += ItemLine(EntryView(records.record(places[next])), text.data() + used);
  }
  return used;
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
  buffer_.reset(new char[kBufferSize]);
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) ThrowErrno(name_);
}

ReportOutput::~ReportOutput() {
  if (fd_ >= 0) close(fd_);
}

void ReportOutput::Open() {
  opened_ = true;
  buffer_.reset(new char[kBufferSize]);
  if (destination_.kind == ReportDestination::kPrinter) {
    printer_ = TheConsole().OpenPrinter(destination_.port);
    return;
  }
  const std::string& d = destination_.fileName;
  if (destination_.kind == ReportDestination::kScreen) {
    fd_ = CreateScratchFile(d);
    return;
  }
  RefuseDataFileAsOutput(d);
  // Not waited on: a FIFO that nothing reads fails at once (Device
  // unavailable) instead of holding the program; the writes then wait as usual.
  fd_ = open(d.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  // creating can only miss a file when a folder on its path is missing
  if (fd_ < 0) throw FileError(errno == ENOENT ? ENOTDIR : errno, d);
  if (fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) ThrowErrno(d);
}

void ReportOutput::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), kOutputBlock - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == kOutputBlock) Send(false);
  }
}

void ReportOutput::Send(bool all) {
  const size_t n = all || printer_ ? used_ : used_ / kOutputBlock * kOutputBlock;
  if (n == 0) return;
  if (printer_) {
    printer_->Write({buffer_.get(), n});
  } else {
    WriteAll(fd_, buffer_.get(), n, name_);
  }
  std::memmove(buffer_.get(), buffer_.get() + n, used_ - n);
  used_ -= n;
}

void ReportOutput::Append(std::string_view line) {
  if (Plain()) {
    Put(line);
    Put("\r\n");
    return;
  }
  if (encoding_.utf8 && line == "\f") return;  // text for people has no pages
  converted_.clear();
  if (encoding_.utf8) {
    AppendCp437AsUtf8(converted_, line);
  } else {
    // code page 437 but for the control characters; the form feed's own line keeps it
    for (const char& c : line) {
      const auto b = static_cast<uint8_t>(c);
      if ((b < 0x20 || b == 0x7F) && line != "\f")
        AppendCp437AsUtf8(converted_, std::string_view(&c, 1));
      else
        converted_ += c;
    }
  }
  converted_.append(encoding_.utf8 ? "\n" : "\r\n");
  Put(converted_);
}

void ReportOutput::WriteLine(std::string_view line) {
  if (!opened_) Open();
  Append(line);
  if (printer_) Send(true);  // a printer takes a line at a time
}

std::span<char> ReportOutput::Room() {
  if (!opened_) Open();
  if (Plain() && !printer_) return {buffer_.get() + used_, kBufferSize - used_};
  lines_.resize(kLinesRoom);
  return {lines_.data(), lines_.size()};
}

void ReportOutput::Took(size_t used) {
  if (Plain() && !printer_) {
    used_ += used;
    Send(false);
    return;
  }
  const std::string_view lines(lines_.data(), used);
  for (size_t at = 0; at < lines.size();) {  // a line at a time: converted, or to the printer
    const size_t end = std::min(lines.find("\r\n", at), lines.size());
    WriteLine(lines.substr(at, end - at));
    at = end + 2;
  }
}

void ReportOutput::Close() {
  if (!opened_) return;
  Send(true);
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
