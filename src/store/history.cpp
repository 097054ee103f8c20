#include "store/history.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "store/data_files.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/lock.h"
#include "store/record.h"
#include "store/settings.h"

namespace {

constexpr const char* kKeepFile = "purseworth.history/keep";
constexpr const char* kRecordMark = "purseworth step 1";
constexpr int64_t kDay = 24 * 60 * 60;

// The step the work under the folder lock is making.
struct OpenStep {
  bool started = false;  // its number is given (or it was found that none is kept)
  bool off = false;      // nothing is kept of it
  bool resumed = false;  // it completes a change cut off
  int64_t number = 0;
  KeepRule rule;
  StepDescription what;
  std::vector<KeptFile> files;
  std::map<std::string, FileIdentity> was;  // each kept file's identity before the step
  int replacements = 0;  // of data files: a step without one changed nothing (its files kept beforehand stay unused)
  int entryReplacements = 0, totalNotes = 0;
  __int128 totalChange = 0;
};

bool locked = false;
OpenStep current;
std::vector<const StepName*> names;
int linkFailure = 0, copyFailure = 0;

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdentityOf(st);
}

// The year of a year's file name ("2026" of 2026PWL.DAT); empty for the settings file.
std::string YearOfFile(const std::string& name) {
  return IsDataFileName(name) && !EqualIgnoringCase(name, kSettingsFileName) ? name.substr(0, 4) : "";
}

// A data file of the ledger folder, as the changes name them: no folder in front.
bool IsFolderDataFile(const std::string& name) { return name.find('/') == std::string::npos && IsDataFileName(name); }

std::string HistoryPath(const std::string& name) { return std::string(kHistoryFolder) + "/" + name; }
std::string RecordPath(int64_t step) { return HistoryPath(std::to_string(step) + ".step"); }

// ---- the record: lines of a word and its values, texts with their unusual bytes as %XX

std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c <= ' ' || c >= 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out.empty() ? "%" : out;  // a lone % is the empty text
}

bool Unescaped(std::string_view text, std::string& out) {
  out.clear();
  if (text == "%") return true;
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

const char* const kKindNames[] = {"change",           "new-entry",        "edit",
                                  "delete",           "re-sort",          "recode",
                                  "category-added",   "category-changed", "category-removed",
                                  "category-removed-with-entries", "import", "macro",
                                  "setup",            "new-year",         "undo"};
constexpr size_t kKinds = sizeof kKindNames / sizeof kKindNames[0];

const char* const kKeptNames[] = {"link", "copy", "new", "lost"};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t from = 0; from < line.size();) {
    const size_t blank = std::min(line.find(' ', from), line.size());
    if (blank > from) words.push_back(line.substr(from, blank - from));
    from = blank + 1;
  }
  return words;
}

bool Number(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  __int128 v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v > INT64_MAX || v < INT64_MIN) return false;
  value = static_cast<int64_t>(v);
  return true;
}

bool Unsigned(std::string_view text, uint64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  unsigned __int128 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > UINT64_MAX) return false;
  value = static_cast<uint64_t>(v);
  return true;
}

std::string TotalText(const std::optional<Money>& total) { return total ? std::to_string(*total) : "?"; }

bool Total(std::string_view text, std::optional<Money>& total) {
  if (text == "?") {
    total.reset();
    return true;
  }
  int64_t v = 0;
  if (!Number(text, v)) return false;
  total = v;
  return true;
}

std::string EncodeRecord(const HistoryStep& s) {
  std::string out = std::string(kRecordMark) + "\n";
  out += "number " + std::to_string(s.number) + "\n";
  out += "time " + std::to_string(s.time) + "\n";
  out += std::string("kind ") + kKindNames[static_cast<size_t>(s.what.kind)] + "\n";
  if (!s.what.code.empty()) out += "code " + Escaped(s.what.code) + "\n";
  if (!s.what.newCode.empty()) out += "new-code " + Escaped(s.what.newCode) + "\n";
  if (!s.what.file.empty()) out += "file " + Escaped(s.what.file) + "\n";
  if (s.what.step != 0) out += "undoes " + std::to_string(s.what.step) + "\n";
  if (s.count != 0) out += "count " + std::to_string(s.count) + "\n";
  out += "year " + (s.year.empty() ? std::string("-") : s.year) + "\n";
  if (s.joined != 0) out += "joins " + std::to_string(s.joined) + "\n";
  if (s.figures) {
    out += "entries " + std::to_string(s.before.entries) + " " + std::to_string(s.after.entries) + "\n";
    out += "total " + TotalText(s.before.total) + " " + TotalText(s.after.total) + "\n";
  }
  for (const KeptFile& f : s.files)
    out += "kept " + Escaped(f.name) + " " + kKeptNames[static_cast<size_t>(f.how)] + " " + std::to_string(f.error) +
           " " + std::to_string(f.size) + " " + std::to_string(f.mtime) + " " + std::to_string(f.digest) + "\n";
  for (const auto& [name, id] : s.left)
    out += "left " + Escaped(name) + " " + std::to_string(id.inode) + " " + std::to_string(id.size) + " " +
           std::to_string(id.mtime) + "\n";
  return out + "end\n";
}

// The step a record's text holds; damaged when any line is out of place.
HistoryStep DecodeRecord(int64_t number, const std::string& text) {
  HistoryStep s;
  s.number = number;
  s.damaged = true;
  std::vector<std::string_view> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t end = text.find('\n', from);
    if (end == std::string::npos) return s;  // cut off
    lines.push_back(std::string_view(text).substr(from, end - from));
    from = end + 1;
  }
  if (lines.size() < 2 || lines.front() != kRecordMark || lines.back() != "end") return s;
  bool numbered = false, kinded = false, yeared = false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::vector<std::string_view> w = Words(lines[i]);
    if (w.empty()) return s;
    const std::string_view key = w[0];
    const size_t values = w.size() - 1;
    auto text1 = [&](std::string& out) { return values == 1 && Unescaped(w[1], out); };
    if (key == "number") {
      int64_t n = 0;
      if (values != 1 || !Number(w[1], n) || n != number) return s;
      numbered = true;
    } else if (key == "time") {
      if (values != 1 || !Number(w[1], s.time)) return s;
    } else if (key == "kind") {
      if (values != 1) return s;
      const auto* found = std::find(std::begin(kKindNames), std::end(kKindNames), w[1]);
      if (found == std::end(kKindNames)) return s;
      s.what.kind = static_cast<StepKind>(found - std::begin(kKindNames));
      kinded = true;
    } else if (key == "code") {
      if (!text1(s.what.code)) return s;
    } else if (key == "new-code") {
      if (!text1(s.what.newCode)) return s;
    } else if (key == "file") {
      if (!text1(s.what.file)) return s;
    } else if (key == "undoes") {
      if (values != 1 || !Number(w[1], s.what.step)) return s;
    } else if (key == "count") {
      if (values != 1 || !Number(w[1], s.count)) return s;
    } else if (key == "year") {
      if (values != 1) return s;
      s.year = w[1] == "-" ? "" : std::string(w[1]);
      yeared = true;
    } else if (key == "joins") {
      if (values != 1 || !Number(w[1], s.joined)) return s;
    } else if (key == "entries") {
      if (values != 2 || !Number(w[1], s.before.entries) || !Number(w[2], s.after.entries)) return s;
      s.figures = true;
    } else if (key == "total") {
      if (values != 2 || !Total(w[1], s.before.total) || !Total(w[2], s.after.total)) return s;
    } else if (key == "kept") {
      KeptFile f;
      int64_t error = 0;
      if (values != 6 || !Unescaped(w[1], f.name) || !Number(w[3], error) || !Unsigned(w[4], f.size) ||
          !Number(w[5], f.mtime) || !Unsigned(w[6], f.digest))
        return s;
      const auto* how = std::find(std::begin(kKeptNames), std::end(kKeptNames), w[2]);
      if (how == std::end(kKeptNames) || !IsFolderDataFile(f.name)) return s;
      f.how = static_cast<Kept>(how - std::begin(kKeptNames));
      f.error = static_cast<int>(error);
      s.files.push_back(f);
    } else if (key == "left") {
      std::string name;
      FileIdentity id;
      if (values != 4 || !Unescaped(w[1], name) || !Unsigned(w[2], id.inode) || !Unsigned(w[3], id.size) ||
          !Number(w[4], id.mtime))
        return s;
      s.left.emplace_back(name, id);
    }
    // a line of a later kind of record is passed over
  }
  s.damaged = !(numbered && kinded && yeared);
  return s;
}

HistoryStep ReadRecord(int64_t number) {
  std::string text;
  const int fd = open(RecordPath(number).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    char block[4096];
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0 && text.size() < (1u << 20)) text.append(block, n);
    close(fd);
  }
  return DecodeRecord(number, text);
}

// ---- the folder: records, kept files, and scratch files of either

struct Listing {
  std::set<int64_t> records;
  std::map<int64_t, std::set<std::string>> kept;  // per step the names of its kept files
  std::vector<std::string> scratch;
  std::map<int64_t, HistoryStep> read;  // the steps Clean read and kept, so that ReadSteps reads none twice
};

Listing List() {
  Listing listing;
  DIR* folder = opendir(kHistoryFolder);
  if (!folder) return listing;
  while (dirent* e = readdir(folder)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.ends_with(".tmp")) {
      listing.scratch.push_back(name);
      continue;
    }
    size_t digits = 0;
    while (digits < name.size() && digits < 18 && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == 0 || digits >= name.size() || name[digits] != '.') continue;
    const int64_t number = std::stoll(name.substr(0, digits));
    const std::string rest = name.substr(digits + 1);
    if (rest == "step")
      listing.records.insert(number);
    else
      listing.kept[number].insert(rest);
  }
  closedir(folder);
  return listing;
}

void Unlink(const std::string& path) { RemoveName(path); }

// A step taken away: its record first, so that it is gone whole at once.
void RemoveStep(int64_t number, Listing& listing) {
  Unlink(RecordPath(number));
  listing.records.erase(number);
  listing.read.erase(number);
  for (const std::string& name : listing.kept[number]) Unlink(KeptPath(number, name));
  listing.kept.erase(number);
}

bool Whole(const HistoryStep& s, const Listing& listing) {
  if (s.damaged) return false;
  auto kept = listing.kept.find(s.number);
  for (const KeptFile& f : s.files) {
    if (f.how != Kept::kLink && f.how != Kept::kCopy) continue;
    if (kept == listing.kept.end() || kept->second.count(f.name) == 0) return false;
  }
  return true;
}

// What a cut can leave: scratch files, the pieces of a step without its
// record, a step whose record came out short (its bytes not yet on the
// disk: a record is not flushed, and is told by its end line), the newest
// without its kept files, and a joined step still there beside the step
// that took it in. Before a change only the newest step is looked at; when
// the history is read, every step.
void Clean(Listing& listing, bool everyStep) {
  for (const std::string& name : listing.scratch) Unlink(HistoryPath(name));
  listing.scratch.clear();
  std::vector<int64_t> numbers(listing.records.rbegin(), listing.records.rend());
  if (!everyStep && numbers.size() > 1) numbers.erase(numbers.begin() + 1, numbers.end());
  for (int64_t number : numbers) {
    if (listing.records.count(number) == 0) continue;  // a joined step, gone already
    HistoryStep step = ReadRecord(number);
    // a kept file missing beside an older step was taken by another hand: undo says so
    if (step.damaged || (number == numbers.front() && !Whole(step, listing))) {
      RemoveStep(number, listing);
      continue;
    }
    if (step.joined != 0 && listing.records.count(step.joined)) RemoveStep(step.joined, listing);
    listing.read.emplace(number, std::move(step));
  }
  std::vector<int64_t> orphans;
  for (const auto& [number, files] : listing.kept)
    if (listing.records.count(number) == 0) orphans.push_back(number);
  for (int64_t number : orphans) RemoveStep(number, listing);
}

bool HistoryFolderThere() {
  struct stat st {};
  return lstat(kHistoryFolder, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeHistoryFolder() {
  if (mkdir(kHistoryFolder, 0700) != 0 && errno != EEXIST) return false;
  return HistoryFolderThere();
}

// Writes a file of the history folder whole, through a scratch file renamed
// over it; `durable`, flushed, and the folder too. A step's record is not:
// cut short by a power cut it is told by its end line, and the step is taken
// away as never made (a power cut may take the newest steps of history so,
// never a data file); flushing it would cost every change two more.
void WriteHistoryFile(const std::string& path, const std::string& bytes, bool durable) {
  const StepsNotCounted notAStepOfTheChange;
  const std::string scratch = path + ".tmp";
  const int fd = CreateScratchFile(scratch, 0600);
  try {
    WriteAll(fd, bytes.data(), bytes.size(), path);
    if (durable && SyncFile(fd, scratch) != 0) ThrowErrno(path);
  } catch (...) {
    close(fd);
    Unlink(scratch);
    throw;
  }
  if (close(fd) != 0 || RenameFile(scratch, path) != 0) {
    const int error = errno;
    Unlink(scratch);
    throw FileError(error, path);
  }
  if (durable && SyncFolder(kHistoryFolder) != 0) ThrowErrno(path);
}

// A copy of `from` at `to` (0600, flushed), for a file system without hard links: 0, or the error.
int CopyForHistory(const std::string& from, const std::string& to) {
  if (copyFailure != 0) return copyFailure;
  const StepsNotCounted notAStepOfTheChange;
  const std::string scratch = to + ".tmp";
  int error = 0;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int out = -1;
  try {
    out = CreateScratchFile(scratch, 0600);
  } catch (const FileError& e) {
    close(in);
    return e.code();
  }
  std::vector<char> block(1 << 20);
  try {
    ssize_t n;
    while ((n = read(in, block.data(), block.size())) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno(from);
      WriteAll(out, block.data(), static_cast<size_t>(n), to);
    }
    if (SyncFile(out, scratch) != 0) ThrowErrno(to);
  } catch (const FileError& e) {
    error = e.code();
  }
  close(in);
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0 && RenameFile(scratch, to) != 0) error = errno;
  if (error != 0) Unlink(scratch);
  return error;
}

// The figures of an entry file that is, by its identity, the one a step of
// the year left: that step knows them. A few steps back are looked at.
std::optional<EntryFigures> KnownFigures(const std::string& year, const std::string& name, const FileIdentity& id,
                                         const Listing& listing) {
  int looked = 0;
  for (auto it = listing.records.rbegin(); it != listing.records.rend() && looked < 8; ++it, ++looked) {
    const HistoryStep s = ReadRecord(*it);
    if (s.damaged || s.year != year || !s.figures) continue;
    for (const auto& [leftName, leftId] : s.left)
      if (leftName == name && leftId == id) return s.after;
    return std::nullopt;  // the year's newest step left another file
  }
  return std::nullopt;
}

// The bytes each step's kept files take, a file two steps share counted once.
std::map<int64_t, uint64_t> KeptSizes(const Listing& listing) {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::map<int64_t, uint64_t> sizes;
  for (auto it = listing.kept.rbegin(); it != listing.kept.rend(); ++it) {
    for (const std::string& name : it->second) {
      struct stat st {};
      if (lstat(KeptPath(it->first, name).c_str(), &st) == 0 && seen.insert({st.st_dev, st.st_ino}).second)
        sizes[it->first] += static_cast<uint64_t>(st.st_size);
    }
  }
  return sizes;
}

// Takes away the oldest steps that the rule does not keep. The steps kept
// are always the newest ones in a row, so that an undo of any of them finds
// every later one.
void Prune(const KeepRule& rule, Listing& listing) {
  std::vector<int64_t> newestFirst(listing.records.rbegin(), listing.records.rend());
  const int64_t now = ClockSeconds();
  size_t keep = 0;
  while (keep < newestFirst.size()) {
    const bool byCount = static_cast<int64_t>(keep) < rule.steps;
    if (!byCount && !(rule.days > 0 && now - ReadRecord(newestFirst[keep]).time < rule.days * kDay)) break;
    ++keep;
  }
  for (size_t i = keep; i < newestFirst.size(); ++i) RemoveStep(newestFirst[i], listing);
  if (keep <= 1) return;
  const std::map<int64_t, uint64_t> sizes = KeptSizes(listing);
  __int128 size = 0;
  for (const auto& [number, bytes] : sizes) size += bytes;
  const __int128 limit = static_cast<__int128>(rule.times) * DataFilesSize();
  while (listing.records.size() > 1 && size > limit) {
    const int64_t oldest = *listing.records.begin();
    auto bytes = sizes.find(oldest);
    if (bytes != sizes.end()) size -= bytes->second;
    RemoveStep(oldest, listing);
  }
}

// The files of the joined step the joining one takes in: those it kept that
// the joining step did not change, each as that step left it.
bool Join(HistoryStep& rec, const Listing& listing) {
  if (rec.what.kind != StepKind::kCategoryRemovedWithEntries || listing.records.empty()) return false;
  const HistoryStep joined = ReadRecord(*listing.records.rbegin());
  if (joined.damaged || joined.what.kind != StepKind::kCategoryRemoved || joined.what.code != rec.what.code ||
      joined.year != rec.year)
    return false;
  std::vector<KeptFile> taken;
  for (const KeptFile& f : joined.files) {
    if (std::any_of(rec.files.begin(), rec.files.end(), [&](const KeptFile& g) { return g.name == f.name; }))
      continue;
    auto left = std::find_if(joined.left.begin(), joined.left.end(), [&](const auto& l) { return l.first == f.name; });
    if (left == joined.left.end() || IdentityOfFile(f.name) != left->second) return false;  // changed since
    taken.push_back(f);
  }
  for (const KeptFile& f : taken) {
    if ((f.how == Kept::kLink || f.how == Kept::kCopy) &&
        LinkFile(KeptPath(joined.number, f.name), KeptPath(rec.number, f.name)) != 0)
      return false;
    rec.files.push_back(f);
  }
  rec.joined = joined.number;
  if (joined.figures) rec.before = joined.before;
  return true;
}

void Publish(OpenStep& step) {
  Listing listing = List();
  HistoryStep rec;
  rec.number = step.number;
  rec.time = ClockSeconds();
  rec.what = step.what;
  rec.files = step.files;
  for (const KeptFile& f : rec.files)
    if (rec.year.empty()) rec.year = YearOfFile(f.name);
  if (!rec.year.empty()) {
    rec.figures = true;
    auto kept = std::find_if(rec.files.begin(), rec.files.end(), [](const KeptFile& f) { return IsEntryFile(f.name); });
    const std::string entryFile = kept != rec.files.end() ? kept->name : EntryFileNameOf(rec.year);
    const std::optional<FileIdentity> now = IdentityOfFile(entryFile);
    const bool changed = kept != rec.files.end();
    if (changed && kept->how == Kept::kNew) {
      rec.before = {};
    } else {
      const std::optional<FileIdentity> was = changed ? std::optional(step.was[entryFile]) : now;
      std::optional<EntryFigures> known;
      if (was) known = KnownFigures(rec.year, entryFile, *was, listing);
      rec.before = known         ? *known
                   : !was        ? EntryFigures{}
                   : changed     ? EntryFiguresOf(KeptPath(rec.number, entryFile))
                                 : EntryFiguresOf(entryFile);
    }
    if (!changed) {
      rec.after = rec.before;
    } else if (!step.resumed && step.entryReplacements == step.totalNotes && rec.before.total && now) {
      const __int128 total = static_cast<__int128>(*rec.before.total) + step.totalChange;
      rec.after.entries = RecordCount(now->size, kEntrySize);
      if (total > INT64_MAX || total < INT64_MIN)
        rec.after.total.reset();
      else
        rec.after.total = static_cast<Money>(total);
    } else {
      rec.after = EntryFiguresOf(entryFile);
    }
    if (now && !changed) rec.left.emplace_back(entryFile, *now);
  }
  if (rec.what.kind == StepKind::kImport || rec.what.kind == StepKind::kMacro)
    rec.count = rec.after.entries - rec.before.entries;
  Join(rec, listing);
  for (const KeptFile& f : rec.files) {
    if (const std::optional<FileIdentity> id = IdentityOfFile(f.name)) rec.left.emplace_back(f.name, *id);
    struct stat st {};
    // the kept file is the old data file no more: only the history reads it
    if (f.how == Kept::kLink && lstat(KeptPath(rec.number, f.name).c_str(), &st) == 0 && st.st_nlink == 1)
      chmod(KeptPath(rec.number, f.name).c_str(), 0600);
  }
  WriteHistoryFile(RecordPath(rec.number), EncodeRecord(rec), false);
  listing.records.insert(rec.number);
  for (const KeptFile& f : rec.files)
    if (f.how == Kept::kLink || f.how == Kept::kCopy) listing.kept[rec.number].insert(f.name);
  if (rec.joined != 0) RemoveStep(rec.joined, listing);
  Prune(step.rule, listing);
}

// The open step begun, when the history keeps one: its number given, what
// a cut left of an earlier one cleaned away. False when nothing is kept.
bool Started() {
  if (!locked) return false;
  if (current.started) return !current.off;
  current.started = true;
  current.off = true;
  current.what = names.empty() ? StepDescription{} : names.back()->what();
  if (current.what.kind == StepKind::kNotKept) return false;
  try {
    current.rule = ReadKeepRule();
    if (current.rule.KeepsNothing() || !MakeHistoryFolder()) return false;
    Listing listing = List();
    Clean(listing, false);
    current.number = (listing.records.empty() ? 0 : *listing.records.rbegin()) + 1;
    current.off = false;
  } catch (const FileError&) {
    // a history that cannot be read keeps nothing; the change goes on
  }
  return !current.off;
}

std::vector<KeptFile>::iterator KeptOf(const std::string& name) {
  return std::find_if(current.files.begin(), current.files.end(), [&](const KeptFile& f) { return f.name == name; });
}

// The data file kept in the open step as it is now, unless the step kept
// it already (a macro's second entry, a change completed again). Whether
// it was kept now.
bool Keep(const std::string& dataName, const std::string& target, const struct stat* before) {
  if (!IsFolderDataFile(dataName) || !Started() || KeptOf(dataName) != current.files.end()) return false;
  if (current.what.kind == StepKind::kChange && current.what.file.empty()) current.what.file = dataName;
  KeptFile kept{.name = dataName};
  if (before == nullptr) {
    kept.how = Kept::kNew;
    current.files.push_back(kept);
    return true;
  }
  current.was[dataName] = IdentityOf(*before);
  const std::string path = KeptPath(current.number, dataName);
  const int linked = linkFailure != 0 ? (errno = linkFailure, -1) : LinkFile(target, path);
  const int linkError = errno;
  struct stat st {};
  if (linked == 0) {
    kept.size = static_cast<uint64_t>(before->st_size);
    kept.mtime = IdentityOf(*before).mtime;
  } else if (lstat(path.c_str(), &st) == 0) {
    // kept before a cut by the change this one completes: a copy made now would be of the file as changed
    kept.how = linkError == EEXIST ? Kept::kLink : Kept::kCopy;
    if (kept.how == Kept::kCopy) kept.error = linkError;
    kept.size = static_cast<uint64_t>(st.st_size);
    kept.mtime = IdentityOf(st).mtime;
  } else {
    kept.error = linkError;
    const int error = CopyForHistory(target, path);
    if (error == 0 && lstat(path.c_str(), &st) == 0) {
      kept.how = Kept::kCopy;
      kept.size = static_cast<uint64_t>(st.st_size);
      kept.mtime = IdentityOf(st).mtime;
    } else {
      kept.how = Kept::kLost;
      kept.error = error != 0 ? error : errno;
    }
  }
  if (kept.how != Kept::kLost && !IsEntryFile(dataName)) kept.digest = DigestOf(path);
  current.files.push_back(kept);
  return true;
}

// A data file replaced (or removed) in the open step.
void Replaced(const std::string& dataName) {
  if (!locked || !current.started || current.off || !IsFolderDataFile(dataName)) return;
  ++current.replacements;
  current.entryReplacements += IsEntryFile(dataName);
}

// What Keep did undone, for a rename that failed.
void Unkeep(const std::string& dataName) {
  auto kept = KeptOf(dataName);
  if (kept == current.files.end()) return;
  if (kept->how == Kept::kLink || kept->how == Kept::kCopy) Unlink(KeptPath(current.number, dataName));
  current.files.erase(kept);
}

}  // namespace

StepName::StepName(StepDescription what) : what_(std::move(what)) { names.push_back(this); }

StepName::~StepName() { names.pop_back(); }

std::string KeptPath(int64_t step, const std::string& name) { return HistoryPath(std::to_string(step) + "." + name); }

bool IsEntryFile(const std::string& name) {
  return !YearOfFile(name).empty() && EqualIgnoringCase(std::string_view(name).substr(4), "PWL.DAT");
}

EntryFigures EntryFiguresOf(const std::string& path) {
  if (!FileExists(path)) return {};
  const auto [sum, count] = SumAmountsWide(path);
  EntryFigures figures;
  figures.entries = count;
  if (sum > INT64_MAX || sum < INT64_MIN)
    figures.total.reset();
  else
    figures.total = static_cast<Money>(sum);
  return figures;
}

uint64_t DigestOf(const std::string& path) {
  constexpr uint64_t kLargest = 1 << 20;  // a category or settings file is far smaller
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) > kLargest) return 0;
  try {
    uint64_t digest = 14695981039346656037ull;
    for (unsigned char c : WholeFile(path)) digest = (digest ^ c) * 1099511628211ull;
    return digest;
  } catch (const FileError&) {
    return 0;
  }
}

std::vector<HistoryStep> ReadSteps() {
  std::vector<HistoryStep> steps;
  if (!HistoryFolderThere()) return steps;
  const FolderLock lock(kHistoryFolder);
  Listing listing = List();
  Clean(listing, true);
  for (auto& [number, step] : listing.read) steps.push_back(std::move(step));
  return steps;
}

KeepRule ReadKeepRule() {
  KeepRule rule;
  if (!FileExists(kKeepFile)) return rule;
  std::string text = WholeFile(kKeepFile);
  std::replace(text.begin(), text.end(), '\n', ' ');
  const std::vector<std::string_view> words = Words(text);
  KeepRule read;
  if (words.size() != 3 || !Number(words[0], read.steps) || !Number(words[1], read.days) ||
      !Number(words[2], read.times) || read.steps < 0 || read.days < 0 || read.times < 0)
    throw FileError(kErrDamaged, kKeepFile);
  return read;
}

void SetKeepRule(const KeepRule& rule) {
  const FolderLock lock(kHistoryFolder);
  if (!MakeHistoryFolder()) ThrowErrno(kHistoryFolder);
  const std::string text =
      std::to_string(rule.steps) + " " + std::to_string(rule.days) + " " + std::to_string(rule.times) + "\n";
  WriteHistoryFile(kKeepFile, text, true);
  Listing listing = List();
  Clean(listing, true);
  Prune(rule, listing);
}

uint64_t HistorySize() {
  uint64_t size = 0;
  for (const auto& [number, bytes] : KeptSizes(List())) size += bytes;
  return size;
}

uint64_t DataFilesSize() {
  uint64_t size = 0;
  DIR* folder = opendir(".");
  if (!folder) return 0;
  while (dirent* e = readdir(folder)) {
    struct stat st {};
    if (IsDataFileName(e->d_name) && stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode))
      size += static_cast<uint64_t>(st.st_size);
  }
  closedir(folder);
  return size;
}

int RenameKeeping(const std::string& dataName, const std::string& scratch, const std::string& target,
                  const struct stat* before) {
  const bool kept = Keep(dataName, target, before);
  if (RenameFile(scratch, target) != 0) {
    const int error = errno;
    if (kept) Unkeep(dataName);
    errno = error;
    return -1;
  }
  Replaced(dataName);
  return 0;
}

void RemoveKeeping(const std::string& dataName) {
  struct stat st {};
  if (stat(dataName.c_str(), &st) != 0) return;  // gone already
  const bool kept = Keep(dataName, dataName, &st);
  try {
    RemoveFile(dataName);
  } catch (...) {
    if (kept) Unkeep(dataName);
    throw;
  }
  Replaced(dataName);
  RemoveFileAndFlush(dataName);  // its flush: the removal lasts
}

void NoteTotalChange(__int128 amount) {
  if (!locked || !current.started || current.off) return;
  current.totalChange += amount;
  ++current.totalNotes;
}

void BeginLockedWork() {
  locked = true;
  current = OpenStep{};
}

void EndLockedWork() noexcept {
  EndStep();
  locked = false;
}

int64_t StartStep() { return Started() ? current.number : 0; }

StepDescription OpenStepDescription() { return current.what; }

void KeepBeforeChanging(const std::vector<std::string>& names) {
  bool linked = false;
  for (const std::string& name : names) {
    struct stat st {};
    std::string target = name;
    bool there = lstat(name.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode)) {  // kept where it points, as ReplaceFile replaces it there
      char resolved[PATH_MAX];
      there = realpath(name.c_str(), resolved) != nullptr && stat(resolved, &st) == 0;
      if (there) target = resolved;
    }
    linked |= Keep(name, target, there ? &st : nullptr) && there;
  }
  if (linked) SyncFolder(kHistoryFolder);  // a failure leaves the step only as safe as a change of one file
}

void ResumeStep(int64_t number, const StepDescription& what, const std::vector<std::string>& absent) {
  current = OpenStep{};
  current.started = true;
  current.resumed = true;
  current.number = number;
  current.what = what;
  current.off = number == 0;  // a change made without history, or before there was one
  try {
    if (!current.off) current.rule = ReadKeepRule();
    if (!current.off) current.off = !MakeHistoryFolder();
  } catch (const FileError&) {
    current.off = true;
  }
  for (const std::string& name : absent) current.files.push_back({.name = name, .how = Kept::kNew});
}

void EndStep() noexcept {
  OpenStep step = std::move(current);
  current = OpenStep{};
  if (!step.started || step.off || step.replacements == 0) return;
  try {
    Publish(step);
  } catch (...) {
    // the change is made; a step that could not be published is left out,
    // and what it left is cleaned away by the next
  }
}

void FailLinksWith(int error) { linkFailure = error; }

void FailCopiesWith(int error) { copyFailure = error; }
