/*
 * Checks a year's entry and category files, and the settings file, for faults, appending readable
 * findings to a report and returning how many faults there were. One Findings object stands for
 * one file: it heads lines with the file's name, counts faults by kind and writes its closing
 * lines when it is destroyed. The categories are read before the entries, because the entries'
 * codes are looked up among them. The names of a year's files sit in the shared `pw`, so
 * MakeYearFileNames has to run before either file is opened.
 */
#include "companion/check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "companion/year.h"
#include "globals/globals.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "store/categories.h"
#include "store/date_order.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/record.h"
#include "store/settings.h"

namespace {

constexpr int kShownPerKind = 10;

// The findings of one file: its faults, at most a few of each kind shown.
class Findings {
 public:
  Findings(std::string& report, std::string fileName) : report_(report), fileName_(std::move(fileName)) {}
  ~Findings() {
    // The closing lines come from the destructor, so the report is complete once the object is
    // gone. With 13 faults of kind "dates", ten were shown and this adds "... and 3 more dates".
    for (auto& [kind, count] : counts_)
      if (count > kShownPerKind)
        report_ += "  ... and " + std::to_string(count - kShownPerKind) + " more " + kind + "\n";
  }
  void Line(const std::string& text) { report_ += fileName_ + ": " + text + "\n"; }
  // A fault of a kind ("dates out of the year"), shown while few of its kind were.
  void Fault(const std::string& kind, const std::string& text) {
    // The total counts faults past the shown limit too, so the returned number can exceed the
    // lines in the report.
    ++faults_;
    if (++counts_[kind] <= kShownPerKind) report_ += "  " + text + "\n";
  }
  // The length as whole records, and a fault when it is not.
  int64_t Records(uint64_t size, size_t recordSize, const std::string& what) {
    const int64_t count = RecordCount(size, recordSize);
    Line(std::to_string(count) + " " + what);
    // With records of 64 bytes, a length of 130 would be told as 2 records and 2 bytes.
    if (size % recordSize != 0)
      Fault("lengths", "length " + std::to_string(size) + " bytes is not a whole number of " +
                           std::to_string(recordSize) + "-byte records (" + std::to_string(size / recordSize) +
                           " and " + std::to_string(size % recordSize) + " bytes; the program reads " +
                           std::to_string(count) + ")");
    return count;
  }
  // Whether the year file is there; a missing one is no fault: the program starts it empty.
  bool Present() {
    if (FileExists(fileName_)) return true;
    Line("missing (the program starts it empty)");
    return false;
  }
  // The records of a year file as the program reads them (a record cut
  // short padded with zero bytes); false when the file is missing.
  bool ReadAll(size_t recordSize, const std::string& what, std::vector<uint8_t>& records) {
    if (!Present()) return false;
    // Records runs as an argument here, so the count and a fault of length are in the report
    // before the reading starts.
    records = ReadRecords(fileName_, recordSize, 1, Records(FileSize(fileName_), recordSize, what));
    return true;
  }
  int64_t faults() const { return faults_; }

 private:
  // Both this string and the text appended by the destructor need the caller's report to outlive
  // the object.
  std::string& report_;
  std::string fileName_;
  std::map<std::string, int64_t> counts_;
  int64_t faults_ = 0;
};

std::string Shown(std::string_view field) {
  std::string shown = "\"";
  shown += Cp437ToUtf8(field);
  return shown + "\"";
}

// The faults of the entries, one after the other.
class EntryChecker {
 public:
  // `year` has to begin with a number, or std::stoi throws; it is also kept by reference and must
  // outlive the checker. The codes become a table indexed by code key, so looking up an entry's
  // category costs one access however many categories there are.
  EntryChecker(Findings& findings, const std::string& year, const std::vector<CategoryRecord>& categories)
      : findings_(findings), year_(year), yearNumber_(std::stoi(year)), known_(kPairKeys, 0) {
    for (const CategoryRecord& c : categories) known_[CodeKeyOf(c.code)] = 1;
  }

  // Record k + 1 of the file.
  void Check(const uint8_t* r, int64_t k) {
    // Records must come in file order, since the date's verdict and the previous order key carry
    // over from one call to the next.
    const EntryView entry(r);
    // entries of a day stand together: the last date's verdict is kept
    if (entry.date() != std::string_view(lastDate_, kDateSize)) {
      std::memcpy(lastDate_, entry.date().data(), kDateSize);
      lastDateOfYear_ = IsDateOfYear(entry.date(), yearNumber_);
      lastDay_ = OrderDayOf(lastDate_);
    }
    if (!lastDateOfYear_) DateFault(entry, k);
    if (!known_[entry.codeKey()]) CodeFault(entry, k);
    const uint64_t key = OrderKeyOn(lastDay_, entry.code().data());
    // The file runs from newest to oldest, so a key larger than the one before is a fault, and
    // equal keys are fine. Just neighbours are compared: keys 5, 3, 4, 2 give one fault, at the 4.
    // The first record has no neighbour, and previousKey_ then holds a mere 0.
    if (k > 0 && key > previousKey_) OrderFault(k);
    previousKey_ = key;
  }

 private:
  // The faults are told apart from the pass over every record, which stays
  // small enough to be made part of its loop.
  static std::string Name(int64_t k) { return "record " + std::to_string(k + 1); }
  [[gnu::cold, gnu::noinline]] void DateFault(const EntryView& entry, int64_t k) {
    const std::string lastDay = LastDayInstead(entry.date(), yearNumber_);
    findings_.Fault("dates", Name(k) + ": date " + Shown(entry.date()) +
                                 (lastDay.empty() ? " is not a date of " + year_
                                                  : " has a day its month does not have (export writes " +
                                                        lastDay + ")"));
  }
  [[gnu::cold, gnu::noinline]] void CodeFault(const EntryView& entry, int64_t k) {
    findings_.Fault("codes", Name(k) + ": code " + Shown(entry.code()) + " has no category");
  }
  [[gnu::cold, gnu::noinline]] void OrderFault(int64_t k) {
    // `k` counts from 0 and the names from 1, so the record before is plain `k`: for k = 4 this
    // says record 5 is newer than record 4.
    findings_.Fault("out of order",
                    Name(k) + " is newer than record " + std::to_string(k) + ": out of date order (F5 re-sorts)");
  }

  Findings& findings_;
  const std::string& year_;
  const int yearNumber_;
  std::vector<uint8_t> known_;  // by code: whether a category has it
  uint64_t previousKey_ = 0;
  char lastDate_[kDateSize] = {};
  // Starting as false matters for a first record whose date is all zero bytes: it equals the
  // initial lastDate_, skips the test, and is still reported.
  bool lastDateOfYear_ = false;
  uint64_t lastDay_ = 0;  // its part of the order key
};

// The entry file's faults, read a block at a time.
int64_t CheckEntries(const std::string& year, const std::vector<CategoryRecord>& categories, std::string& report) {
  Findings findings(report, pw.entryFileName);
  if (!findings.Present()) return 0;
  RecordReader reader(pw.entryFileName, kEntrySize);
  findings.Records(FileSize(pw.entryFileName), kEntrySize, "entries");
  EntryChecker checker(findings, year, categories);
  int64_t k = 0, count = 0;
  // `k` runs on across blocks, which keeps record numbers right and lets the first record of a
  // block be compared with the last of the block before.
  while (const uint8_t* block = reader.NextBlock(count))
    for (int64_t i = 0; i < count; ++i) checker.Check(block + i * static_cast<int64_t>(kEntrySize), k++);
  return findings.faults();
}

int64_t CheckCategories(std::vector<CategoryRecord>& categories, std::string& report) {
  Findings findings(report, pw.categoryFileName);
  std::vector<uint8_t> records;
  // A missing file leaves `categories` empty, so CheckEntries then finds no category for any
  // entry's code.
  if (!findings.ReadAll(kCategorySize, "categories", records)) return 0;
  const auto count = static_cast<int64_t>(records.size() / kCategorySize);
  for (int64_t k = 0; k < count; ++k) {
    categories.push_back(DecodeCategory(records.data() + k * static_cast<int64_t>(kCategorySize)));
    if (k == 0) continue;
    // Both references are taken after the push_back, which may move the vector's elements.
    const std::string& before = categories[static_cast<size_t>(k - 1)].code;
    const std::string& code = categories.back().code;
    // Equal keys pass, so two categories with the same code are not reported here.
    if (CategoryOrderKey(before) > CategoryOrderKey(code))
      findings.Fault("out of order", "record " + std::to_string(k + 1) + ": code " + Shown(code) + " stands after " +
                                         Shown(before) + ": out of code order");
  }
  return findings.faults();
}

}  // namespace

std::vector<std::string> YearsInFolder() {
  std::vector<std::string> years;
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& item : std::filesystem::directory_iterator(".", error)) {
    const std::string name = item.path().filename().string();
    // The length is tested first, so that the four characters looked at exist.
    if (name.size() < 8 || !std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string rest = name.substr(4);
    if (EqualIgnoringCase(rest, "PWL.DAT") || EqualIgnoringCase(rest, "CATS.DAT")) years.push_back(name.substr(0, 4));
  }
  std::sort(years.begin(), years.end());
  // A year with both files was added twice; unique drops just neighbours, hence the sort before
  // it.
  years.erase(std::unique(years.begin(), years.end()), years.end());
  return years;
}

int64_t CheckYear(const std::string& year, std::string& report) {
  MakeYearFileNames(year);
  if (!FileExists(pw.entryFileName) && !FileExists(pw.categoryFileName)) {
    report += "no files of " + year + " in this folder (" + pw.entryFileName + ", " + pw.categoryFileName + ")\n";
    return 1;
  }
  std::vector<CategoryRecord> categories;
  // The categories are checked first but reported last, so their text waits in a string of its
  // own.
  std::string categoryReport;
  int64_t faults = CheckCategories(categories, categoryReport);
  faults += CheckEntries(year, categories, report);
  report += categoryReport;
  return faults;
}

int64_t CheckSettings(std::string& report) {
  const std::string file = SettingsFileName();
  Findings findings(report, file);
  // An empty file is treated like a missing one and counts no fault.
  if (!FileExists(file) || FileSize(file) == 0) {
    findings.Line("missing (the program makes it with the defaults at its next start)");
    return 0;
  }
  const uint64_t size = FileSize(file);
  const int64_t count = findings.Records(size, kSettingsSize, RecordCount(size, kSettingsSize) == 1 ? "record" : "records");
  if (count > 1) findings.Fault("records", "holds " + std::to_string(count) + " records; the program reads the first");
  const PersonalSettings settings = ReadSettings();
  // The names follow the order of settings.colors; the loop below relies on the first twelve
  // alternating between foreground and background.
  static const char* kSlots[16] = {"Main Function Bar FG", "Main Function Bar BG", "Alt. Function Bar FG",
                                   "Alt. Function Bar BG", "Main Screen FG",       "Main Screen BG",
                                   "Pop-Up Screen FG",     "Pop-Up Screen BG",     "Information Box FG",
                                   "Information Box BG",   "Warning Box FG",       "Warning Box BG",
                                   "Positive Amounts",     "Negative Amounts",     "Primary Highlight",
                                   "Secondary Highlight"};
  for (int slot = 0; slot < 16; ++slot) {
    // Slot 3, a background, may go up to 7; slot 13 is odd too but holds the colour of negative
    // amounts, so it may go up to 15.
    const int highest = slot % 2 == 1 && slot < 12 ? 7 : 15;  // backgrounds have eight colours
    const int value = settings.colors[static_cast<size_t>(slot)];
    if (value < 0 || value > highest)
      findings.Fault("colours", "colour " + std::string(kSlots[slot]) + " is " + std::to_string(value) +
                                    ", outside 0 to " + std::to_string(highest));
  }
  if (settings.reminderMode < 0 || settings.reminderMode > 2)
    findings.Fault("modes", "reminder mode is " + std::to_string(settings.reminderMode) + ", outside 0 to 2");
  return findings.faults();
}
