#include "companion/import.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "companion/arguments.h"
#include "companion/codes.h"
#include "companion/learning.h"
#include "companion/rules.h"
#include "companion/year.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/threads.h"
#include "store/bulk_insert.h"
#include "store/fileio.h"
#include "store/lock.h"
#include "store/record.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What makes two entries the same transaction: the date, the amount and the
// note, as the records store them.
bool SameTransaction(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a + kEntryDateAt, b + kEntryDateAt, kDateSize) == 0 &&
         std::memcmp(a + kEntryAmountAt, b + kEntryAmountAt, sizeof(Money) + kNoteSize) == 0;  // the note follows
}

// A quick mix of a record's date and amount: its low bits are a bit of the
// filter that lets through every record equal to a new entry and few others,
// so that the year's records are mostly passed over without a look into the
// table; its high bits are where the table's search for it begins.
constexpr size_t kFilterBits = size_t{1} << 22;
// The year is searched in parts of this many records at least, at most
// kMostParts of them.
constexpr int64_t kRecordsPerPart = 100000;
constexpr int kMostParts = 8;
uint64_t DateAmountHash(const uint8_t* record) {
  uint64_t date, amount;
  std::memcpy(&date, record + kEntryDateAt, sizeof date);
  std::memcpy(&amount, record + kEntryAmountAt, sizeof amount);
  const uint64_t h = (date ^ (amount * 0x9E3779B97F4A7C15u)) * 0xBF58476D1CE4E5B9u;
  return h ^ (h >> 31);
}

// Which of the entries the year holds already: of k equal ones against j
// equal records of the file, the first j.
std::vector<bool> AlreadyInYear(const std::vector<uint8_t>& records, const std::string& entryFile) {
  const size_t n = records.size() / kEntrySize;
  std::vector<uint64_t> filter(kFilterBits / 64, 0);
  // A table of open addressing, at most half full, from each distinct new
  // transaction (by its first entry) to how often the year holds it.
  struct Slot {
    uint32_t entry = UINT32_MAX;  // UINT32_MAX: empty
    alignas(8) int64_t inYear = 0;  // counted by the parts at once
  };
  size_t size = 16;
  while (size < 2 * n) size *= 2;
  std::vector<Slot> table(size);
  auto slotOf = [&](const uint8_t* record, uint64_t hash) -> Slot& {  // its transaction's, or the empty one for it
    for (size_t at = (hash >> 32) & (size - 1);; at = (at + 1) & (size - 1)) {
      Slot& slot = table[at];
      if (slot.entry == UINT32_MAX || SameTransaction(records.data() + slot.entry * kEntrySize, record)) return slot;
    }
  };
  std::vector<Slot*> slots(n);  // per new entry: its transaction's slot
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* record = records.data() + i * kEntrySize;
    const uint64_t hash = DateAmountHash(record);
    const size_t bit = hash & (kFilterBits - 1);
    filter[bit / 64] |= uint64_t{1} << (bit % 64);
    Slot& slot = slotOf(record, hash);
    if (slot.entry == UINT32_MAX) slot.entry = static_cast<uint32_t>(i);
    slots[i] = &slot;
  }
  // the year's records looked for in parts, side by side
  const MappedRecords year(entryFile, kEntrySize, Paging::kOnUse);
  ForEachPart(year.count(), PartsFor(year.count(), kRecordsPerPart, kMostParts), [&](int, int64_t from, int64_t to) {
    for (int64_t k = from; k < to; ++k) {
      const uint8_t* r = year.record(k);
      const uint64_t hash = DateAmountHash(r);
      const size_t bit = hash & (kFilterBits - 1);
      if ((filter[bit / 64] >> (bit % 64) & 1) == 0) continue;
      Slot& slot = slotOf(r, hash);
      if (slot.entry != UINT32_MAX) std::atomic_ref<int64_t>(slot.inYear).fetch_add(1, std::memory_order_relaxed);
    }
  });
  std::vector<bool> already(n);
  for (size_t i = 0; i < n; ++i) {
    int64_t& left = slots[i]->inYear;
    already[i] = left > 0;
    if (left > 0) --left;
  }
  return already;
}

}  // namespace

ImportResult ImportStatement(const ImportSettings& settings) {
  ImportResult result;
  const std::string& year = pw.openYear;
  const int yearNumber = std::stoi(year);
  const std::vector<CategoryRecord> categories = YearCategories();
  std::string why;
  std::string fixedCode;
  if (!settings.code.empty()) {
    const CategoryRecord* found = MatchCategory(categories, settings.code, why);
    if (found == nullptr) throw DataError("code " + Quoted(settings.code) + " " + why);
    fixedCode = found->code;
  }
  const Rules rules = settings.rulesFile.empty() ? Rules() : Rules(settings.rulesFile, categories);
  const std::string name = settings.file == "-" ? "standard input" : settings.file;
  std::string placeWord = "line";  // how the statement names where a row stands
  __int128 total = 0;
  struct CodeMatch {
    const CategoryRecord* category;  // nullptr: none, for `why`
    std::string why;
  };
  std::unordered_map<std::string, CodeMatch> matched;  // by a code column's text
  LedgerEntry entry;  // each row's in turn, encoded as it is made
  std::unique_ptr<CodeLearner> learner;
  if (settings.learn && settings.csv.codeColumn == 0) learner = std::make_unique<CodeLearner>(categories);
  struct ToLearn {
    uint32_t entry;    // of the records
    uint32_t question;
    uint32_t refusal;  // of result.refused, for a row that has no other code; UINT32_MAX for one that has
  };
  std::vector<ToLearn> toLearn;
  auto take = [&](BankRow& row) {
    ++result.rows;
    auto refuse = [&](const std::string& reason) {
      result.refused.push_back(name + " " + placeWord + " " + std::to_string(row.place) + ": " + reason);
    };
    if (!row.refused.empty()) {
      refuse(row.refused);
      return;
    }
    if (row.twoDigitYear ? row.year != yearNumber % 100 : row.year != yearNumber) {
      if (settings.skipOtherYears) {
        ++result.otherYears;
      } else {
        refuse("date " + Quoted(row.dateText) + " lies outside " + year + " (--other-years skip leaves it out)");
      }
      return;
    }
    // month and day have at most two digits
    const char date[8] = {static_cast<char>('0' + row.month / 10 % 10), static_cast<char>('0' + row.month % 10), '-',
                          static_cast<char>('0' + row.day / 10 % 10),   static_cast<char>('0' + row.day % 10),   '-',
                          year[2],                                       year[3]};
    if (!IsDateOfYear(std::string_view(date, sizeof date), yearNumber)) {
      refuse("date " + Quoted(row.dateText) + " is not a date");
      return;
    }
    entry.date.assign(date, 8);
    entry.amount = row.amount;
    std::string note = BankText(std::move(row.note));
    for (char& c : note)
      if (static_cast<uint8_t>(c) < 0x20) c = ' ';  // a line end or tab inside the quotes
    entry.note = Fit(Trim(Cp437(note)), kNoteSize);
    CodeReason reason;
    int64_t line = 0;
    if (settings.csv.codeColumn != 0) {
      // a statement names few codes, each on many rows
      auto known = matched.find(row.code);
      if (known == matched.end()) {
        const CategoryRecord* category = MatchCategory(categories, BankText(row.code), why);
        known = matched.emplace(row.code, CodeMatch{category, category == nullptr ? why : ""}).first;
      }
      const CategoryRecord* found = known->second.category;
      if (found == nullptr) {
        refuse("code " + Quoted(BankText(row.code)) + " " + known->second.why);
        return;
      }
      entry.code = found->code;
    } else if (const std::string* ruled = rules.CodeFor(note, &line)) {
      entry.code = *ruled;
      reason = {CodeSource::kRule, static_cast<uint32_t>(line)};
    } else if (learner != nullptr || !fixedCode.empty()) {
      entry.code = fixedCode.empty() ? std::string(kCodeSize, ' ') : fixedCode;
      reason.source = CodeSource::kFallback;
      if (learner != nullptr) {
        // what it learns replaces the code; a row without --code is refused unless it learns one
        uint32_t refusal = UINT32_MAX;
        if (fixedCode.empty()) {
          refusal = static_cast<uint32_t>(result.refused.size());
          refuse("note " + Quoted(note) + " matches no rule of " + settings.rulesFile +
                 " and no earlier entry's note (--code XX files such rows under XX)");
        }
        toLearn.push_back({static_cast<uint32_t>(result.reasons.size()), learner->Ask(entry.note), refusal});
      }
    } else {
      refuse("note " + Quoted(note) + " matches no rule of " + settings.rulesFile +
             " (--code XX files such rows under XX)");
      return;
    }
    total += entry.amount;
    result.records.resize(result.records.size() + kEntrySize);
    EncodeEntry(entry, result.records.data() + result.records.size() - kEntrySize);
    result.reasons.push_back(reason);
  };
  std::string unreadable;
  if (settings.format == BankFormat::kCsv) {
    unreadable = ReadCsvStatement(settings.file, settings.csv, take);
  } else {
    BankRows statement = settings.format == BankFormat::kOfx
                             ? ReadOfxStatement(settings.file)
                             : ReadQifStatement(settings.file, settings.dateOrder, settings.decimalComma);
    placeWord = statement.placeWord;
    unreadable = statement.unreadable;
    if (unreadable.empty())
      for (BankRow& row : statement.rows) take(row);
  }
  // rows after an unclosed quote cannot be told apart: none counts
  if (!unreadable.empty()) throw DataError(unreadable + "; nothing was added");
  // The count, the duplicates and the total are those of the file the rows
  // go into: another program's change waits until they are in.
  const FolderLock lock(pw.entryFileName);
  result.countBefore = CountEntries(pw.entryFileName);
  if (!toLearn.empty()) {
    learner->Learn({pw.entryFileName, EntryFileNameOf(std::to_string(yearNumber - 1))});
    std::vector<uint32_t> learnedAt;  // by question: its place in result.learned + 1, 0 for none yet
    for (const ToLearn& row : toLearn) {
      const CodeLearner::Learned learned = learner->Answer(row.question);
      if (learned.code == nullptr) continue;
      if (row.refusal != UINT32_MAX) result.refused[row.refusal].clear();
      std::memcpy(result.records.data() + size_t{row.entry} * kEntrySize + kEntryCodeAt, learned.code->data(), kCodeSize);
      if (learnedAt.size() <= row.question) learnedAt.resize(row.question + 1, 0);
      if (learnedAt[row.question] == 0) {
        result.learned.push_back({Cp437ToUtf8(*learned.example), learned.times});
        learnedAt[row.question] = static_cast<uint32_t>(result.learned.size());
      }
      result.reasons[row.entry] = {CodeSource::kLearned, learnedAt[row.question] - 1};
    }
    std::erase(result.refused, std::string());
  }
  if (!result.refused.empty()) return result;
  if (!settings.allowDuplicates) {
    const std::vector<bool> already = AlreadyInYear(result.records, pw.entryFileName);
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
  Money before = 0;
  SumAmounts(pw.entryFileName, before);
  if (total + before > INT64_MAX || total + before < INT64_MIN)
    throw DataError("the year's total would leave the range of amounts; nothing was added");
  if (settings.dryRun)
    result.places = RecordInsertionPlaces(pw.entryFileName, result.records);
  else
    result.places = InsertRecords(pw.entryFileName, result.records);
  return result;
}

std::string CodeReasonText(const ImportResult& result, size_t i) {
  const CodeReason& reason = result.reasons[i];
  switch (reason.source) {
    case CodeSource::kRule:
      return "rule " + std::to_string(reason.detail);
    case CodeSource::kLearned: {
      const LearnedFrom& from = result.learned[reason.detail];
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
  for (const CodeReason& reason : result.reasons) ++counts[static_cast<int>(reason.source)];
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
