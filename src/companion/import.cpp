#include "companion/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "companion/arguments.h"
#include "companion/bank_reading.h"
#include "companion/codes.h"
#include "companion/csv_heading.h"
#include "companion/learning.h"
#include "companion/rules.h"
#include "companion/text.h"
#include "companion/year.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "store/bulk_insert.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"
#include "store/record.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The category of each row's entry.
class CodeChooser {
 public:
  CodeChooser(const ImportSettings& settings, const std::vector<CategoryRecord>& categories)
      : categories_(categories),
        byColumn_(settings.csv.codeColumn != 0 && settings.format == BankFormat::kCsv),
        fixedCode_(FixedCode(settings.code, categories)),
        rulesFile_(settings.rulesFile),
        rules_(settings.rulesFile.empty() ? Rules() : Rules(settings.rulesFile, categories)) {
    if (settings.learn && !byColumn_) learner_ = std::make_unique<CodeLearner>(categories);
  }

  // The code (as stored) of the row with this note (and this note as its
  // entry `entry` stores it), and how it got it: its code column's; else that
  // of the first rule its note matches; else, as one to learn (Learn),
  // --code's. False, with the reason, when none can give it one. When only
  // learning can, true with the reason it is refused for unless it learns one.
  bool Choose(const BankRow& row, const std::string& note, const std::string& entryNote, uint32_t entry,
              std::string& code, CodeReason& reason, std::string& why) {
    reason = CodeReason();
    if (byColumn_) return FromColumn(row.code, code, why);
    int64_t line = 0;
    if (const std::string* ruled = rules_.CodeFor(note, &line)) {
      code = *ruled;
      reason = CodeReason(CodeSource::kRule, static_cast<uint32_t>(line));
      return true;
    }
    reason = CodeReason(CodeSource::kFallback, 0);
    if (learner_ != nullptr) {
      code = fixedCode_.empty() ? std::string(kCodeSize, ' ') : fixedCode_;
      if (fixedCode_.empty()) why = NoCode(note, " and no earlier entry's note");
      reason = CodeReason(CodeSource::kFallback, learner_->Ask(entryNote));  // until it is learned
      ++toLearn_;
      lastEntry_ = entry;
      return true;
    }
    if (!fixedCode_.empty()) {
      code = fixedCode_;
      return true;
    }
    why = NoCode(note, "");
    return false;
  }
  // The refusal that the row Choose has just taken stands as until it learns a code.
  void RefusedUntilLearned(uint32_t refusal) { refusals_.push_back({lastEntry_, refusal}); }

  // Gives the rows to learn for the codes that the notes of the year's and
  // the year before's entries give them: their records' codes and reasons,
  // and, for those that had no code and learn one, their refusals taken back.
  void Learn(ImportResult& result, int year) {
    if (toLearn_ == 0) return;
    learner_->Learn({pw.entryFileName, EntryFileNameOf(std::to_string(year - 1))});
    std::vector<uint32_t> learnedAt;  // by question: its place in result.learned + 1, 0 for none yet
    auto refusal = refusals_.begin();
    for (uint32_t entry = 0; entry < result.reasons.size(); ++entry) {
      CodeReason& reason = result.reasons[entry];
      if (reason.source() != CodeSource::kFallback) continue;
      const uint32_t question =
          reason.detail() == CodeReason::kMostDetail ? CodeLearner::kNotAsked : reason.detail();
      reason = CodeReason(CodeSource::kFallback, 0);
      const CodeLearner::Learned learned = learner_->Answer(question);
      const bool refused = refusal != refusals_.end() && refusal->first == entry;
      if (refused) ++refusal;
      if (learned.code == nullptr) continue;
      if (refused) result.refused[(refusal - 1)->second].clear();
      std::memcpy(result.records.data() + size_t{entry} * kEntrySize + kEntryCodeAt, learned.code->data(),
                  kCodeSize);
      if (learnedAt.size() <= question) learnedAt.resize(question + 1, 0);
      if (learnedAt[question] == 0) {
        result.learned.push_back({Cp437ToUtf8(*learned.example), learned.times});
        learnedAt[question] = static_cast<uint32_t>(result.learned.size());
      }
      reason = CodeReason(CodeSource::kLearned, learnedAt[question] - 1);
    }
    std::erase(result.refused, std::string());
    learner_.reset();  // what it learned is in the result now; its room goes back before the year is walked
    GiveFreedMemoryBack();  // the walk's tables, of other sizes, would not fit in the learner's pieces
  }

 private:
  // A statement names few codes, each on many rows: each is matched once,
  // found again by its bytes (a code has at most two characters, so that
  // a longer text is no code and is matched whenever it comes).
  bool FromColumn(const std::string& text, std::string& code, std::string& why) {
    uint64_t key = text.size();
    if (text.size() < 8) std::memcpy(reinterpret_cast<char*>(&key) + 1, text.data(), text.size());
    auto known = matched_.find(key);
    if (known == matched_.end() || text.size() >= 8) {
      std::string reason;
      const CategoryRecord* category = MatchCategory(categories_, BankText(text), reason);
      known = matched_.insert_or_assign(key, Match{category, reason}).first;
    }
    if (known->second.category == nullptr) {
      why = "code " + QuotedBankText(text) + " " + known->second.why;
      return false;
    }
    code = known->second.category->code;
    return true;
  }

  // --code's category's code as stored; empty without --code.
  static std::string FixedCode(const std::string& given, const std::vector<CategoryRecord>& categories) {
    if (given.empty()) return "";
    std::string why;
    const CategoryRecord* found = MatchCategory(categories, given, why);
    if (found == nullptr) throw DataError("code " + Quoted(given) + " " + why);
    return found->code;
  }

  // Why a row has no code: its note matches no rule (`besides`: nor anything else).
  std::string NoCode(const std::string& note, const char* besides) const {
    return "note " + Quoted(note) + " matches no rule of " + rulesFile_ + besides +
           " (--code XX files such rows under XX)";
  }

  struct Match {
    const CategoryRecord* category;  // nullptr: none, for `why`
    std::string why;
  };

  const std::vector<CategoryRecord>& categories_;
  const bool byColumn_;
  const std::string fixedCode_;
  const std::string rulesFile_;
  const Rules rules_;
  std::unordered_map<uint64_t, Match> matched_;  // by the code column's text, its length and bytes
  // The rows to learn for have a fallback reason whose detail is their question (CodeLearner::Ask).
  std::unique_ptr<CodeLearner> learner_;
  size_t toLearn_ = 0;
  uint32_t lastEntry_ = 0;                                // the last of them
  std::vector<std::pair<uint32_t, uint32_t>> refusals_;  // of those without a code: entry and refusal
};

// Each row of the statement made an entry record of the open year, or refused.
class EntryMaker {
 public:
  EntryMaker(const ImportSettings& settings, ImportResult& result)
      : settings_(settings),
        result_(result),
        name_(StatementName(settings.file)),
        year_(pw.openYear),
        yearNumber_(std::stoi(year_)),
        categories_(YearCategories()),
        codes_(settings, categories_) {}

  void Take(const BankRow& row) {
    ++result_.rows;
    if (!row.refused.empty()) return Refuse(row, row.refused);
    if (!InYear(row) || !MakeDate(row)) return;
    entry_.amount = row.amount;
    MakeNote(row.note);
    std::string why;
    CodeReason reason;
    const uint32_t entry = static_cast<uint32_t>(result_.records.size() / kEntrySize);
    if (!codes_.Choose(row, note_, entry_.note, entry, entry_.code, reason, why)) return Refuse(row, why);
    if (!why.empty()) {  // no code but one it may learn
      codes_.RefusedUntilLearned(static_cast<uint32_t>(result_.refused.size()));
      Refuse(row, why);
    }
    total_ += entry_.amount;
    result_.records.resize(result_.records.size() + kEntrySize);
    EncodeEntry(entry_, result_.records.data() + result_.records.size() - kEntrySize);
    result_.reasons.push_back(reason);
  }

  // The codes of the rows that learn theirs (CodeChooser::Learn).
  void LearnCodes() { codes_.Learn(result_, yearNumber_); }

  // The sum of the entries made, wide enough for any number of them.
  __int128 total() const { return total_; }

 private:
  void Refuse(const BankRow& row, const std::string& reason) {
    result_.refused.push_back(name_ + " line " + std::to_string(row.place) +
                              (row.id.empty() ? "" : " (" + row.id + ")") + ": " + reason);
  }

  // Whether the row's date is of the year; one of another is refused, or
  // left out with --other-years skip.
  bool InYear(const BankRow& row) {
    if (row.twoDigitYear ? row.year == yearNumber_ % 100 : row.year == yearNumber_) return true;
    if (settings_.skipOtherYears)
      ++result_.otherYears;
    else
      Refuse(row, "date " + QuotedBankText(row.dateText) + " lies outside " + year_ +
                      " (--other-years skip leaves it out)");
    return false;
  }

  // The entry's date, MM-DD-YY, when the row's month and day are a day of the year.
  bool MakeDate(const BankRow& row) {
    const char date[8] = {static_cast<char>('0' + row.month / 10 % 10), static_cast<char>('0' + row.month % 10), '-',
                          static_cast<char>('0' + row.day / 10 % 10),   static_cast<char>('0' + row.day % 10),   '-',
                          year_[2],                                      year_[3]};
    if (row.month > 99 || row.day > 99 || !IsDateOfYear(std::string_view(date, sizeof date), yearNumber_)) {
      Refuse(row, "date " + QuotedBankText(row.dateText) + " is not a date");
      return false;
    }
    entry_.date.assign(date, 8);
    return true;
  }

  // The note as UTF-8 of one line (a line end or tab inside CSV quotes is a
  // blank), and as the entry holds it: in code page 437, cut to its field.
  void MakeNote(const std::string& text) {
    note_ = text;
    bool ascii = true;
    for (char& c : note_) {
      ascii &= static_cast<uint8_t>(c) < 0x80;
      if (static_cast<uint8_t>(c) < 0x20) c = ' ';
    }
    if (!ascii) {  // ASCII is its own code page 437; most notes are
      note_ = BankText(note_);
      cp437_ = Cp437(note_);
    }
    entry_.note.assign(TrimmedField(ascii ? note_ : cp437_).substr(0, kNoteSize));
    entry_.note.resize(kNoteSize, ' ');
  }

  const ImportSettings& settings_;
  ImportResult& result_;
  const std::string name_;
  const std::string year_;
  const int yearNumber_;
  const std::vector<CategoryRecord> categories_;
  CodeChooser codes_;
  LedgerEntry entry_;        // each row's in turn, encoded as it is made
  std::string note_, cp437_;  // its note, in UTF-8 and in code page 437
  __int128 total_ = 0;
};

// Reads the statement, each row into `maker`; a statement that cannot be
// read at all is a DataError, for none of its rows counts then.
void ReadStatement(const ImportSettings& settings, EntryMaker& maker, ImportResult& result) {
  auto take = [&](BankRow& row) { maker.Take(row); };
  std::string unreadable;
  if (settings.format == BankFormat::kCsv) {
    std::string kept;  // a stream (standard input, a pipe), read once for the heading and once for the rows
    CsvSource source{settings.file};
    CsvLayout layout = settings.csv;
    if (settings.findCsvLayout) {
      struct stat st{};
      if (settings.file == "-" || (stat(settings.file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        kept = StatementText(settings.file);
        source.text = &kept;
      }
      layout = FindCsvLayout(source, layout, settings.csvGiven, result.said);
    }
    unreadable = ReadCsvStatement(source, layout, take);
  } else {
    BankRows statement = settings.format == BankFormat::kOfx
                             ? ReadOfxStatement(settings.file)
                             : ReadQifStatement(settings.file, settings.dateOrder, settings.decimalComma);
    unreadable = statement.unreadable;
    if (unreadable.empty())
      for (BankRow& row : statement.rows) take(row);
  }
  // rows after an unclosed quote cannot be told apart: none counts
  if (!unreadable.empty()) throw DataError(unreadable + "; nothing was added");
}

// A quick mix of what makes two entries the same transaction, the date, the
// amount and the note's first eight bytes, as the records store them: its
// low bits are a bit of the filter that lets through every record equal to a
// new entry and few others, so that the year's records are mostly passed over
// without a look into the table; its high bits are where the table's search
// for it begins.
constexpr size_t kFilterBits = size_t{1} << 22;
uint64_t TransactionHash(const uint8_t* record) {
  uint64_t date, amount, note;
  std::memcpy(&date, record + kEntryDateAt, sizeof date);
  std::memcpy(&amount, record + kEntryAmountAt, sizeof amount);
  std::memcpy(&note, record + kEntryNoteAt, sizeof note);
  const uint64_t h = (date ^ (amount * 0x9E3779B97F4A7C15u) ^ (note * 0xC2B2AE3D27D4EB4Fu)) * 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 31);
}

// What makes two entries the same transaction: the date, the amount and the
// note, as the records store them.
bool SameTransaction(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a + kEntryDateAt, b + kEntryDateAt, kDateSize) == 0 &&
         std::memcmp(a + kEntryAmountAt, b + kEntryAmountAt, sizeof(Money) + kNoteSize) == 0;  // the note follows
}

// The new entries' transactions, each once, with how often the year holds
// each: a table of open addressing, at most half full. Its slots are looked
// up some records ahead of their use, so that the lookups, which land
// anywhere in it, wait for memory side by side.
class YearSearch {
 public:
  explicit YearSearch(const std::vector<uint8_t>& records) : records_(records), filter_(kFilterBits / 64, 0) {
    const size_t n = records.size() / kEntrySize;
    while (size_ < 2 * n) size_ *= 2;
    table_.resize(size_);
    slots_.resize(n);
    for (size_t i = 0; i < n; ++i) slots_[i] = TransactionHash(records.data() + i * kEntrySize);
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(&table_[Home(slots_[i + kAhead])]);
      const uint64_t hash = slots_[i];
      filter_[hash % kFilterBits / 64] |= uint64_t{1} << (hash % 64);
      Slot& slot = SlotOf(records.data() + i * kEntrySize, hash);
      if (slot.entry == kEmpty) slot.entry = static_cast<uint32_t>(i);
      slots_[i] = static_cast<uint64_t>(&slot - table_.data());
    }
  }

  // Counts the records of the year that are new transactions, a run of them at a time.
  void Look(const uint8_t* run, int64_t count) {
    passed_.clear();
    for (int64_t k = 0; k < count; ++k) {
      const uint64_t hash = TransactionHash(run + k * kEntrySize);
      if ((filter_[hash % kFilterBits / 64] >> (hash % 64) & 1) == 0) continue;
      __builtin_prefetch(&table_[Home(hash)]);
      passed_.emplace_back(k, hash);
    }
    for (const auto& [k, hash] : passed_) {
      Slot& slot = SlotOf(run + k * kEntrySize, hash);
      if (slot.entry != kEmpty && slot.inYear != UINT32_MAX) ++slot.inYear;
    }
  }

  // Which of the new entries the year holds already: of k equal ones
  // against j equal records of the year, the first j.
  std::vector<bool> Already() {
    std::vector<bool> already(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
      uint32_t& left = table_[slots_[i]].inYear;
      already[i] = left > 0;
      if (left > 0) --left;
    }
    return already;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kAhead = 8;
  struct Slot {
    uint32_t entry = kEmpty;  // its first new entry
    uint32_t inYear = 0;      // records of the year equal to it
  };
  size_t Home(uint64_t hash) const { return (hash >> 32) & (size_ - 1); }
  // The record's transaction's slot, or the empty one for it.
  Slot& SlotOf(const uint8_t* record, uint64_t hash) {
    for (size_t at = Home(hash);; at = (at + 1) & (size_ - 1)) {
      Slot& slot = table_[at];
      if (slot.entry == kEmpty || SameTransaction(records_.data() + size_t{slot.entry} * kEntrySize, record))
        return slot;
    }
  }

  const std::vector<uint8_t>& records_;
  std::vector<uint64_t> filter_;
  size_t size_ = 16;
  std::vector<Slot> table_;
  std::vector<uint64_t> slots_;  // per new entry: its hash, then its transaction's slot
  std::vector<std::pair<int64_t, uint64_t>> passed_;  // of a run: the records the filter lets through, and their hashes
};

// One pass over the year: the sum of its amounts, the places of the new
// entries among its records and, unless duplicates are allowed, which of the
// new entries it holds already.
Money WalkYear(const std::string& entryFile, const std::vector<uint8_t>& records, bool search, InsertionPlan& plan,
               std::vector<bool>& already) {
  std::optional<YearSearch> lookFor;
  if (search) lookFor.emplace(records);
  RecordReader year(entryFile, kEntrySize);
  __int128 sum = 0;
  int64_t count = 0;
  while (const uint8_t* block = year.NextBlock(count)) {
    for (int64_t k = 0; k < count; ++k) sum += EntryView(block + k * kEntrySize).amount();
    if (lookFor) lookFor->Look(block, count);
    plan.Walk(block, count);
  }
  if (sum > INT64_MAX || sum < INT64_MIN) throw FileError(kErrOverflow, entryFile);
  if (lookFor) already = lookFor->Already();
  return static_cast<Money>(sum);
}

// Leaves out the new entries the year holds already, counted, and their amounts from `total`.
void DropDuplicates(const std::vector<bool>& already, ImportResult& result, __int128& total) {
  uint8_t* const records = result.records.data();
  size_t kept = 0;  // the entries not in the year close up in place
  for (size_t i = 0; i < already.size(); ++i) {
    if (!already[i]) {
      if (kept != i) std::memcpy(records + kept * kEntrySize, records + i * kEntrySize, kEntrySize);
      result.reasons[kept] = result.reasons[i];
      ++kept;
    } else {
      ++result.duplicates;
      total -= EntryView(records + i * kEntrySize).amount();
    }
  }
  result.records.resize(kept * kEntrySize);
  result.reasons.resize(kept);
}

}  // namespace

ImportResult ImportStatement(const ImportSettings& settings) {
  ImportResult result;
  EntryMaker maker(settings, result);
  ReadStatement(settings, maker, result);
  // The count, the duplicates and the total are those of the file the rows
  // go into: another program's change waits until they are in.
  const std::string& entryFile = pw.entryFileName;
  const FolderLock lock(entryFile);
  result.countBefore = CountEntries(entryFile);
  maker.LearnCodes();
  if (!result.refused.empty()) return result;
  InsertionPlan plan(result.records);
  std::vector<bool> already;
  const Money before = WalkYear(entryFile, result.records, !settings.allowDuplicates, plan, already);
  __int128 total = maker.total();
  if (!settings.allowDuplicates) {
    DropDuplicates(already, result, total);
    plan.LeaveOut(already);
  }
  if (total + before > INT64_MAX || total + before < INT64_MIN)
    throw DataError("the year's total would leave the range of amounts; nothing was added");
  if (!settings.dryRun && !result.records.empty()) plan.Write(entryFile, result.records);
  result.places = plan.Places();
  return result;
}

std::string CodeReasonText(const ImportResult& result, size_t i) {
  const CodeReason& reason = result.reasons[i];
  switch (reason.source()) {
    case CodeSource::kRule:
      return "rule " + std::to_string(reason.detail());
    case CodeSource::kLearned: {
      const LearnedFrom& from = result.learned[reason.detail()];
      return "learned from " + Quoted(from.example) + " \xC3\x97" + std::to_string(from.times);
    }
    case CodeSource::kFallback:
      return "fallback";
    case CodeSource::kColumn:
      break;
  }
  return "";
}

std::string CodeCounts(const ImportResult& result) {
  int64_t counts[4] = {};
  for (const CodeReason& reason : result.reasons) ++counts[static_cast<int>(reason.source())];
  std::string text;
  auto add = [&](CodeSource source, const char* what) {
    const int64_t n = counts[static_cast<int>(source)];
    if (n > 0) text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  add(CodeSource::kRule, "by rule");
  add(CodeSource::kLearned, "learned");
  add(CodeSource::kFallback, "fallback");
  return text;
}
