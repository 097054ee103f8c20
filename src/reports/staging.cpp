#include "reports/staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/threads.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"

namespace {

// The entry file is staged in parts of this many entries at least, on as
// many threads as there are parts (at most kMostParts): fewer would not pay
// for starting a thread.
constexpr int64_t kEntriesPerPart = 12500;
constexpr int kMostParts = 8;

// A report's file is written in blocks of this size.
constexpr size_t kOutputBlock = 256 * 1024;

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
bool AmountFits(Money amount) {
  // to two decimals, halves away from zero, as FormatAmount rounds
  return amount >= 0 && (static_cast<uint64_t>(amount) + 50) / 100 <= 9'999'999'999u;
}
bool AmountField(Money amount, char* field) {
  if (!AmountFits(amount)) return false;
  const uint64_t cents = (static_cast<uint64_t>(amount) + 50) / 100;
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

// An item line's length, CR LF included, when its amount fits its field,
// and the longest: one whose amount is too wide for it, written whole.
constexpr size_t kItemLine = 70;
constexpr size_t kLongestItemLine = 128;

// Writes an entry's item line with its CR LF into `line` (kLongestItemLine
// bytes at least): the date, its amount made positive, the note; returns
// its length.
size_t ItemLine(const EntryView& entry, Money amount, char currency, char* line) {
  if (!AmountField(amount, line + 12)) {  // too wide for its field: written whole
    std::string wide = " ";
    wide.append(entry.date()).append("  ").append(1, currency).append(FormatAmount(amount)).append("  ");
    wide.append(entry.note()).append("\r\n");
    std::memcpy(line, wide.data(), wide.size());
    return wide.size();
  }
  line[0] = ' ';
  std::memcpy(line + 1, entry.date().data(), kDateSize);
  line[9] = line[10] = ' ';
  line[11] = currency;
  line[26] = line[27] = ' ';
  std::memcpy(line + 28, entry.note().data(), kNoteSize);
  line[68] = '\r';
  line[69] = '\n';
  return kItemLine;
}

// A part of the entry file is read this many entries at a time, into a room
// that stays in the processor's cache.
constexpr size_t kChunk = 1024;

// Entries k to k + kChunk - 1 (short of n) of the part that begins at entry `from`.
void ReadChunk(const RecordFile& entries, int64_t from, size_t k, size_t n, std::vector<uint8_t>& chunk) {
  entries.Read(from + static_cast<int64_t>(k), from + static_cast<int64_t>(std::min(n, k + kChunk)), chunk.data());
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

  const RecordFile entries(entryFile, kEntrySize);
  const int64_t count = entries.count();

  // Parts of the file are read, counted and summed on threads of their own.
  // A part then reads itself again to make the item lines of its entries,
  // each group's together in the order of the file, its groups one after the
  // other, in memory of the size they take. The sections are picked by
  // index, not by a branch: money in and out alternate at random.
  constexpr uint32_t kLeftOut = UINT32_MAX;  // an entry of no group
  const size_t buckets = 2 * groups;         // section s, group g: s * groups + g
  struct Part {
    std::vector<__int128> sums[2];
    std::array<__int128, 13> monthSums[2] = {};
    std::vector<int64_t> counts[2];
    BigBuffer lines;
    std::vector<std::string_view> bucketLines;
  };
  std::vector<Part> parts(static_cast<size_t>(PartsFor(count, kEntriesPerPart, kMostParts)));
  const double low = request.firstMonth, high = request.lastMonth;
  ForEachPart(count, static_cast<int>(parts.size()), [&](int p, int64_t from, int64_t to) {
    Part& part = parts[static_cast<size_t>(p)];
    for (int s = 0; s < 2; ++s) {
      part.sums[s].assign(groups, 0);
      part.counts[s].assign(groups, 0);
    }
    const auto n = static_cast<size_t>(to - from);
    std::vector<uint8_t> chunk(kChunk * kEntrySize);
    std::vector<uint32_t> bucketOf(withLines ? n : 0);       // per entry of the part
    std::vector<uint64_t> bytes(withLines ? buckets : 0, 0);  // per bucket: its lines' length
    // The month a date's first two characters read as, when it lies in the
    // span, by those two characters (0 not known yet, 13 outside the span).
    std::vector<uint8_t> monthOf(kPairKeys, 0);
    char line[kLongestItemLine];
    for (size_t k = 0; k < n; ++k) {
      if (k % kChunk == 0) ReadChunk(entries, from, k, n, chunk);
      if (withLines) bucketOf[k] = kLeftOut;
      const EntryView e(chunk.data() + k % kChunk * kEntrySize);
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
      part.sums[s][gi] += positive;
      part.monthSums[s][month] += static_cast<__int128>(positive) * staged.standings[gi];
      ++part.counts[s][gi];
      if (!withLines) continue;
      bucketOf[k] = static_cast<uint32_t>(static_cast<size_t>(s) * groups + gi);
      bytes[bucketOf[k]] += AmountFits(positive) ? kItemLine : ItemLine(e, positive, request.currency, line);
    }
    if (!withLines) return;
    std::vector<uint64_t> next(buckets);  // per bucket: where its next line goes
    uint64_t total = 0;
    for (size_t b = 0; b < buckets; ++b) {
      next[b] = total;
      total += bytes[b];
    }
    part.lines = BigBuffer(total);
    char* const text = part.lines.data();
    for (size_t k = 0; k < n; ++k) {  // the part read again, from the system's cache
      if (k % kChunk == 0) ReadChunk(entries, from, k, n, chunk);
      const uint32_t b = bucketOf[k];
      if (b == kLeftOut) continue;
      const EntryView e(chunk.data() + k % kChunk * kEntrySize);
      next[b] += ItemLine(e, e.amount() < 0 ? -e.amount() : e.amount(), request.currency, text + next[b]);
    }
    part.bucketLines.resize(buckets);
    for (size_t b = 0; b < buckets; ++b) part.bucketLines[b] = {text + next[b] - bytes[b], bytes[b]};
  });

  ReportSection* const sections[2] = {&staged.income, &staged.expense};
  std::vector<__int128> sums[2] = {std::vector<__int128>(groups, 0), std::vector<__int128>(groups, 0)};
  std::array<__int128, 13> monthSums[2] = {};
  for (int s = 0; s < 2; ++s) {
    ReportSection& section = *sections[s];
    section.groupCount.assign(groups, 0);
    if (withLines) section.groupLines.resize(groups);
    for (const Part& part : parts) {
      for (size_t g = 0; g < groups; ++g) {
        sums[s][g] += part.sums[s][g];
        section.groupCount[g] += part.counts[s][g];
        if (withLines && !part.bucketLines[s * groups + g].empty())
          section.groupLines[g].push_back(part.bucketLines[s * groups + g]);
      }
      for (size_t m = 0; m < monthSums[s].size(); ++m) monthSums[s][m] += part.monthSums[s][m];
    }
  }
  for (Part& part : parts) staged.lines.push_back(std::move(part.lines));
  SumSection(staged, staged.income, sums[0], monthSums[0], entryFile);
  SumSection(staged, staged.expense, sums[1], monthSums[1], entryFile);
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
  buffer_.reset(new char[kOutputBlock]);
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) ThrowErrno(name_);
}

ReportOutput::~ReportOutput() {
  if (fd_ >= 0) close(fd_);
}

void ReportOutput::Open() {
  opened_ = true;
  buffer_.reset(new char[kOutputBlock]);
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
  fd_ = OpenOrCreate(d, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK);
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

void ReportOutput::AppendLines(std::string_view lines) {
  for (size_t at = 0; at < lines.size();) {  // a line at a time: converted, or to the printer
    const size_t end = std::min(lines.find("\r\n", at), lines.size());
    WriteLine(lines.substr(at, end - at));
    at = end + 2;
  }
}

void ReportOutput::WriteText(std::span<const std::string_view> pieces) {
  if (!opened_) Open();
  if (!Plain() || printer_) {  // converted or printed, a line at a time
    for (std::string_view piece : pieces) AppendLines(piece);
    return;
  }
  Send(true);
  // Written straight from the pieces, in blocks that end where the file's do
  // (a pipe has none).
  const off_t offset = std::max<off_t>(lseek(fd_, 0, SEEK_CUR), 0);
  size_t room = kOutputBlock - static_cast<size_t>(offset) % kOutputBlock;
  std::vector<std::string_view> block;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const size_t n = std::min(room, piece.size());
      block.push_back(piece.substr(0, n));
      piece.remove_prefix(n);
      room -= n;
      if (room == 0) {
        WriteAll(fd_, block, name_);
        block.clear();
        room = kOutputBlock;
      }
    }
  }
  if (!block.empty()) WriteAll(fd_, block, name_);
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
