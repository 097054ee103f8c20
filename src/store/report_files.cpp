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

constexpr size_t kOutputBlock = 256 * 1024;

// as large as the output's block, so that the output writes each whole block as it stands
constexpr size_t kLinesBlock = 256 * 1024;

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
  const auto units = static_cast<uint64_t>(amount);
  const uint64_t cents = units / 100 + (units % 100 >= 50 ? 1 : 0);
  if (cents > 9'999'999'999u) return false;
  std::memset(field, ' ', 14);
  const auto fraction = static_cast<unsigned>(cents % 100);
  field[13] = static_cast<char>('0' + fraction % 10);
  field[12] = static_cast<char>('0' + fraction / 10);
  field[11] = '.';
  uint64_t whole = cents / 100;
  char* at = field + 11;  // where the digits before it end
  while (true) {
    const auto group = static_cast<unsigned>(whole % 1000);
    whole /= 1000;
    if (whole == 0) {  // the leading group, without its leading zeros
      *--at = kThree.digits[group][2];
      if (group >= 10) *--at = kThree.digits[group][1];
      if (group >= 100) *--at = kThree.digits[group][0];
      return true;
    }
    at -= 3;
    std::memcpy(at, kThree.digits[group], 3);
    *--at = ',';
  }
}

// Appends an entry's item line with its CR LF: the date, the amount (made
// positive for money out), the note.
void AppendItemLine(TextBlocks& lines, const EntryView& entry, bool out) {
  constexpr size_t kLength = 70;
  const Money amount = out ? -entry.amount() : entry.amount();
  char* line = lines.Room(kLength);
  if (!AmountField(amount, line + 12)) {  // too wide for its field: written whole
    std::string wide = " ";
    wide.append(entry.date()).append("  ").append(1, pw.currencyChar).append(FormatAmount(amount)).append("  ");
    wide.append(entry.note()).append("\r\n");
    std::memcpy(lines.Room(wide.size()), wide.data(), wide.size());
    lines.Took(wide.size());
    return;
  }
  line[0] = ' ';
  std::memcpy(line + 1, entry.date().data(), kDateSize);
  line[9] = line[10] = ' ';
  line[11] = pw.currencyChar;
  line[26] = line[27] = ' ';
  std::memcpy(line + 28, entry.note().data(), kNoteSize);
  line[68] = '\r';
  line[69] = '\n';
  lines.Took(kLength);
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

char* TextBlocks::Room(size_t size) {
  if (blocks_.empty() || blocks_.back().used + size > blocks_.back().size) {
    Block& block = blocks_.emplace_back();
    block.size = std::max(kLinesBlock, size);
    block.text.reset(new char[block.size]);
  }
  return blocks_.back().text.get() + blocks_.back().used;
}

std::vector<std::string_view> TextBlocks::Blocks() const {
  std::vector<std::string_view> texts;
  for (const Block& block : blocks_) texts.emplace_back(block.text.get(), block.used);
  return texts;
}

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

  const MappedRecords entries(entryFile, kEntrySize);
  const int64_t count = entries.count();

  // The month a date's first two characters read as, when it lies in the
  // span, by those two characters (0 not known yet, 13 outside the span).
  const double low = request.firstMonth, high = request.lastMonth;
  std::vector<uint8_t> monthOf(kPairKeys, 0);

  // One pass counts and sums the groups and months, and writes the item lines.
  for (ReportSection* section : {&staged.income, &staged.expense}) {
    section->groupCount.assign(groups, 0);
    if (withLines) section->groupLines.resize(groups);
  }
  std::vector<__int128> incomeSums(groups, 0), expenseSums(groups, 0);
  std::array<__int128, 13> incomeMonths{}, expenseMonths{};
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
    const auto gi = static_cast<size_t>(g);
    const int standings = staged.standings[gi];
    const bool out = amount < 0;
    if (!out) {
      incomeSums[gi] += amount;
      incomeMonths[month] += static_cast<__int128>(amount) * standings;
    } else {
      if (amount == INT64_MIN) throw FileError(kErrOverflow, entryFile);  // it has no positive
      expenseSums[gi] -= amount;
      expenseMonths[month] -= static_cast<__int128>(amount) * standings;
    }
    ReportSection& section = out ? staged.expense : staged.income;
    ++section.groupCount[gi];
    if (withLines) AppendItemLine(section.groupLines[gi], e, out);
  }
  SumSection(staged, staged.income, incomeSums, incomeMonths, entryFile);
  SumSection(staged, staged.expense, expenseSums, expenseMonths, entryFile);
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
  RefuseDataFileAsOutput(d);
  // Not waited on: a FIFO that nothing reads fails at once (Device
  // unavailable) instead of holding the program; the writes then wait as usual.
  fd_ = open(d.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  // creating can only miss a file when a folder on its path is missing
  if (fd_ < 0) throw FileError(errno == ENOENT ? ENOTDIR : errno, d);
  if (fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) ThrowErrno(d);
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
  } else if (lines.size() >= kOutputBlock / 2) {  // a block of its own size or near it goes as it stands
    Send();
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
