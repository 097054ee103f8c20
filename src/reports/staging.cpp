#include "reports/staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"

namespace {

// A report's file is written in blocks of this size.
constexpr size_t kOutputBlock = 256 * 1024;

// A table by two characters (kPairKeys entries), all zero at first. Memory
// fresh from the system comes as zero pages, of which only those written
// are made: a fresh page costs a fault of a microsecond or more.
template <typename T>
using PairTable = std::unique_ptr<T[], decltype(&std::free)>;
template <typename T>
PairTable<T> NewPairTable() {
  auto* table = static_cast<T*>(std::calloc(kPairKeys, sizeof(T)));
  if (!table) throw std::bad_alloc();
  return {table, &std::free};
}

// The groups of the request's categories: one per code, in the order the
// codes first stand, with how often each stands; by code, its group + 1
// (0: none).
PairTable<uint32_t> GroupCategories(ReportEntries& staged) {
  PairTable<uint32_t> groupOfCode = NewPairTable<uint32_t>();
  for (const CategoryRecord& c : staged.categories) {
    uint32_t& g = groupOfCode[CodeKeyOf(c.code)];
    if (g == 0) {
      staged.standings.push_back(0);
      g = static_cast<uint32_t>(staged.standings.size());
    }
    ++staged.standings[g - 1];
    staged.groupOf.push_back(static_cast<int>(g - 1));
  }
  return groupOfCode;
}

// The sums of one pass by bucket (section s, group g: s * groups + g) and
// month, kept wide: a section's overflow shows only in its total.
struct Tally {
  std::vector<__int128> sums;    // bucket b, month m: b * 13 + m
  std::vector<int64_t> counts;   // per bucket
};

constexpr size_t kNotReported = SIZE_MAX;

// Counts and sums an entry when the request reports it; returns its bucket,
// or kNotReported. The month of a date is read once per pair of characters
// it begins with. The sections are picked by index, not by a branch: money
// in and out alternate at random. Its tables are plain pointers held by
// value, so that the pass keeps them in registers.
class Tallier {
 public:
  Tallier(const ReportRequest& request, size_t groups, const uint32_t* groupOfCode, Tally& tally, uint8_t* monthOf,
          const std::string& entryFile)
      : groupOfCode_(groupOfCode), monthOf_(monthOf), sums_(tally.sums.data()),
        counts_(tally.counts.data()), groups_(groups), low_(request.firstMonth), high_(request.lastMonth),
        entryFile_(&entryFile) {}

  size_t operator()(const uint8_t* record) {
    const EntryView e(record);
    const uint32_t g = groupOfCode_[e.codeKey()];
    if (g == 0) return kNotReported;
    uint8_t& month = monthOf_[TwoCharKey(e.date().data())];
    if (month == 0) month = MonthInSpan(e.date());
    if (month == 13) return kNotReported;
    const Money amount = e.amount();
    if (amount == INT64_MIN) throw FileError(kErrOverflow, *entryFile_);  // it has no positive
    const size_t bucket = (amount < 0 ? groups_ : 0) + g - 1;
    sums_[bucket * 13 + month] += amount < 0 ? -amount : amount;
    ++counts_[bucket];
    return bucket;
  }

 private:
  // The month 1 to 12 a date's first two characters read as, 13 outside the span.
  uint8_t MonthInSpan(std::string_view date) const {
    const double read = ReadNumber(date.substr(0, 2));
    return read >= low_ && read <= high_ ? static_cast<uint8_t>(std::clamp(static_cast<int>(read), 1, 12)) : 13;
  }
  const uint32_t* groupOfCode_;  // by code: its group + 1, 0 when none
  uint8_t* monthOf_;  // by a date's first two characters: 0 not read yet
  __int128* sums_;
  int64_t* counts_;
  size_t groups_;
  double low_, high_;
  const std::string* entryFile_;
};

// Sets a section's sums from those of its groups' months.
void SumSection(const ReportEntries& staged, ReportSection& section, const Tally& tally, int s,
                const std::string& entryFile) {
  const size_t groups = staged.standings.size();
  std::vector<__int128> groupSums(groups, 0);
  std::array<__int128, 13> monthSums{};
  for (size_t g = 0; g < groups; ++g) {
    const __int128* sums = &tally.sums[(static_cast<size_t>(s) * groups + g) * 13];
    for (size_t m = 0; m < monthSums.size(); ++m) {
      groupSums[g] += sums[m];
      monthSums[m] += sums[m] * staged.standings[g];
    }
  }
  __int128 total = 0;
  for (int g : staged.groupOf) total += groupSums[static_cast<size_t>(g)];
  if (total > INT64_MAX) throw FileError(kErrOverflow, entryFile);
  section.total = static_cast<Money>(total);
  section.groupCount.assign(tally.counts.begin() + s * static_cast<ptrdiff_t>(groups),
                            tally.counts.begin() + (s + 1) * static_cast<ptrdiff_t>(groups));
  // every amount is zero or more, so no group's sum nor month's exceeds the total
  for (__int128 sum : groupSums) section.groupSum.push_back(static_cast<Money>(sum));
  for (size_t m = 0; m < monthSums.size(); ++m) section.monthSum[m] = static_cast<Money>(monthSums[m]);
}

// A full report's pass: the entries tallied from the mapped file, each
// one's number added to its section and group's runs as it passes, so that
// each group's numbers stand in the order of the file. A group's runs grow from 256
// numbers to 16,384, so that a group of few entries takes little room.
void TallyAndKeep(ReportEntries& staged, Tallier tally, size_t buckets) {
  struct Open {
    uint32_t* at = nullptr;  // where the next number goes in its last run
    uint32_t* end = nullptr;
    size_t next = 256;  // the size of its next run
  };
  std::vector<Open> open(buckets);
  staged.runs.assign(buckets, {});
  const MappedRecords& records = *staged.entries;
  for (int64_t k = 0; k < records.count(); ++k) {
    const size_t b = tally(records.record(k));
    if (b == kNotReported) continue;
    Open& o = open[b];
    if (o.at == o.end) {
      uint32_t* run = staged.store.emplace_back(std::make_unique_for_overwrite<uint32_t[]>(o.next)).get();
      staged.runs[b].emplace_back(run, o.next);
      o.at = run;
      o.end = run + o.next;
      o.next = std::min<size_t>(2 * o.next, 16384);
    }
    *o.at++ = static_cast<uint32_t>(k);
  }
  for (size_t b = 0; b < buckets; ++b) {  // each last run as far as it is filled
    if (staged.runs[b].empty()) continue;
    std::span<const uint32_t>& last = staged.runs[b].back();
    last = last.first(static_cast<size_t>(open[b].at - last.data()));
  }
}

}  // namespace

const std::vector<std::span<const uint32_t>>& ReportEntries::Items(const ReportSection& section, size_t group) const {
  return runs[(&section == &expense ? standings.size() : 0) + group];
}

ReportEntries StageReportEntries(const ReportRequest& request, const std::string& entryFile, bool withLines) {
  ReportEntries staged;
  staged.categories = request.categories;
  const PairTable<uint32_t> groupOfCode = GroupCategories(staged);
  const size_t groups = staged.standings.size();
  Tally sums;
  sums.sums.assign(2 * groups * 13, 0);
  sums.counts.assign(2 * groups, 0);
  const PairTable<uint8_t> monthOf = NewPairTable<uint8_t>();
  Tallier tally(request, groups, groupOfCode.get(), sums, monthOf.get(), entryFile);
  if (!withLines) {  // a block at a time
    RecordReader reader(entryFile, kEntrySize);
    int64_t n = 0;
    while (const uint8_t* block = reader.NextBlock(n))
      for (int64_t i = 0; i < n; ++i) tally(block + i * static_cast<int64_t>(kEntrySize));
  } else {
    staged.entries = std::make_unique<const MappedRecords>(entryFile, kEntrySize, Paging::kOnUse);
    if (staged.entries->count() > UINT32_MAX) throw FileError(EFBIG, entryFile);
    TallyAndKeep(staged, tally, 2 * groups);
  }
  SumSection(staged, staged.income, sums, 0, entryFile);
  SumSection(staged, staged.expense, sums, 1, entryFile);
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
  fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) ThrowErrno(name_);
  opened_ = true;
  StartBlocks(fd_);
}

ReportOutput::~ReportOutput() {
  if (fd_ >= 0) close(fd_);
}

void ReportOutput::StartBlocks(int fd) {
  buffer_.reset(new char[kOutputBlock]);
  // where the file's next byte goes (a pipe has no blocks: 0)
  const off_t at = lseek(fd, 0, (fcntl(fd, F_GETFL) & O_APPEND) ? SEEK_END : SEEK_CUR);
  blockEnd_ = kOutputBlock - static_cast<size_t>(std::max<off_t>(at, 0)) % kOutputBlock;
}

void ReportOutput::Open() {
  opened_ = true;
  if (destination_.kind == ReportDestination::kPrinter) {
    printer_ = TheConsole().OpenPrinter(destination_.port);
    buffer_.reset(new char[kOutputBlock]);
    blockEnd_ = kOutputBlock;
    return;
  }
  const std::string& d = destination_.fileName;
  if (destination_.kind == ReportDestination::kScreen) {
    fd_ = CreateScratchFile(d);
  } else {
    RefuseDataFileAsOutput(d);
    // Not waited on: a FIFO that nothing reads fails at once (Device
    // unavailable) instead of holding the program; the writes then wait as usual.
    fd_ = OpenOrCreate(d, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK);
    // creating can only miss a file when a folder on its path is missing
    if (fd_ < 0) throw FileError(errno == ENOENT ? ENOTDIR : errno, d);
    if (fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) ThrowErrno(d);
  }
  StartBlocks(fd_);
}

void ReportOutput::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), blockEnd_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == blockEnd_) Send();
  }
}

void ReportOutput::Send() {
  if (used_ > 0) {
    if (printer_) {
      printer_->Write({buffer_.get(), used_});
    } else {
      WriteAll(fd_, buffer_.get(), used_, name_);
    }
  }
  used_ = 0;
  blockEnd_ = kOutputBlock;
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
  if (printer_) Send();  // a printer takes a line at a time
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
