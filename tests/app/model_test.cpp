// The whole program against a model of its files: seeded random sequences of
// what a user does (new entries, edits saved or left, edits that open the
// browser and change, add or remove categories there, deletions, the note
// search with its edits, a category's list and its edits, re-sorts run out or
// stopped by ESC, macro plays, year switches, setup) played as keys through
// the headless console in one run of the program. After every step the files
// are read here, byte by byte, and compared with a small model of what they
// must hold, written from the rules the program follows and sharing none of
// its code. One seed plays on a year larger than any block the store reads
// or writes in. A failure names the seed (PW_MODEL_SEED=N runs that one alone)
// and the steps up to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "globals/globals.h"
#include "store/fileio.h"
#include "support/harness.h"

namespace {

constexpr size_t kEntry = 58, kCategory = 18, kSettings = 640;
constexpr int kSystemYear = 2026;
constexpr int kMaxEntries = 60;  // in a small year: PgDn in the editor reaches any entry
constexpr int kPollEvery = 64;   // the note search looks for a key at records 1, 65, 129...
constexpr int kMostPassesStopped = 100;  // a re-sort stopped by ESC: passes the model makes one by one
const int kDefaultColours[16] = {4, 7, 0, 7, 15, 1, 11, 1, 15, 5, 15, 4, 15, 12, 7, 14};

// --- the records, as bytes ---

std::string Padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, std::min(text.size(), width));
  s.resize(width, ' ');
  return s;
}

std::string TrimmedLeft(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? "" : text.substr(b);
}

std::string Trimmed(const std::string& text) {
  std::string s = TrimmedLeft(text);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string EntryBytes(const std::string& date, const std::string& code, int64_t amount, const std::string& note) {
  std::string r = Padded(date, 8) + Padded(code, 2);
  for (int i = 0; i < 8; ++i) r += static_cast<char>(static_cast<uint64_t>(amount) >> (8 * i) & 0xFF);
  return r + Padded(note, 40);
}
std::string DateOf(const std::string& e) { return e.substr(0, 8); }
std::string CodeOf(const std::string& r) { return r.substr(r.size() == kEntry ? 8 : 0, 2); }
std::string NoteOf(const std::string& e) { return e.substr(18, 40); }
std::string WithCode(std::string e, const std::string& code) { return e.replace(8, 2, code); }
std::string WithNote(std::string e, const std::string& note) { return e.replace(18, 40, note); }
std::string WithDate(std::string e, const std::string& date) { return e.replace(0, 8, date); }
std::string WithAmount(const std::string& e, int64_t amount) {
  return EntryBytes(DateOf(e), CodeOf(e), amount, NoteOf(e));
}
std::string CategoryBytes(const std::string& code, const std::string& name) {
  return Padded(code, 2) + Padded(name, 16);
}
std::string NameOf(const std::string& c) { return c.substr(2, 16); }

// The date order's key: year, month, day digits (others count as 0), then the
// code's two characters in decimal, all as one number.
uint64_t Key(const std::string& e) {
  std::string digits;
  for (int p : {6, 7, 0, 1, 3, 4}) digits += e[p] >= '0' && e[p] <= '9' ? e[p] : '0';
  for (int p : {8, 9}) digits += std::to_string(static_cast<unsigned char>(e[p]));
  return std::stoull(digits);
}

// The note search's rule: the text (upper case, no blank) starts a word of
// the note, or starts at a word's second character; an empty text matches a
// note with a blank.
bool NoteMatches(const std::string& note, const std::string& text) {
  if (text.find(' ') != std::string::npos) return false;
  if (text.empty()) return note.find(' ') != std::string::npos;
  for (size_t p = 0; p + text.size() <= note.size(); ++p) {
    if (p >= 2 && note[p - 1] != ' ' && note[p - 2] != ' ') continue;
    if (Upper(note.substr(p, text.size())) == text) return true;
  }
  return false;
}

// A field typed over from its first place: the typed characters replace as
// many of the old ones; blanks in front are dropped.
std::string TypedOver(const std::string& old, const std::string& typed, size_t width) {
  std::string buffer = Padded(old, width);
  buffer.replace(0, typed.size(), typed);
  return TrimmedLeft(buffer);
}

int NextColour(int slot, int value) {
  const int last = slot % 2 == 1 && slot < 12 ? 7 : 15;
  return value >= last || value < 0 ? 0 : value + 1;
}

// The words of notes.
std::string Word(size_t i) {
  static const char* const kWords[] = {"rent", "food", "fuel", "gift", "tax", "bus", "cafe", "book", "salary", "power"};
  return kWords[i % std::size(kWords)];
}

// --- the model ---

struct Year {
  std::vector<std::string> entries;     // 58-byte records in file order
  std::vector<std::string> categories;  // 18-byte records in file order
};

struct Model {
  std::map<int, Year> years;
  int open = kSystemYear;
  std::string settings;  // the 640-byte record
  int colours[16];       // the program-wide scheme, saved or not
  std::string searchText;

  Year& year() { return years[open]; }
  std::string YY() const { return std::to_string(open).substr(2); }
  void Insert(const std::string& e) {
    auto& list = year().entries;
    size_t at = 0;
    while (at < list.size() && Key(list[at]) > Key(e)) ++at;
    list.insert(list.begin() + static_cast<long>(at), e);
  }
  void SortCategories() {
    std::stable_sort(year().categories.begin(), year().categories.end(),
                     [](const std::string& a, const std::string& b) { return Upper(CodeOf(a)) < Upper(CodeOf(b)); });
  }
  // Where the entry read as number n stands now: n, else the first record of its bytes, else 0.
  size_t FindAgain(size_t n, const std::string& asRead) {
    auto& list = year().entries;
    if (n >= 1 && n <= list.size() && list[n - 1] == asRead) return n;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == asRead) return i + 1;
    return 0;
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files{{"PERSONAL.DAT", settings}};
    for (const auto& [y, data] : years) {
      std::string e, c;
      for (const auto& r : data.entries) e += r;
      for (const auto& r : data.categories) c += r;
      files[std::to_string(y) + "PWL.DAT"] = e;
      files[std::to_string(y) + "CATS.DAT"] = c;
    }
    return files;
  }
};

std::string FileOrEmpty(const std::string& name) {
  return std::filesystem::exists(name) ? ReadFileBytes(name) : std::string();
}

// A difference of files, in words.
std::string Difference(const std::string& name, const std::string& expected, const std::string& actual) {
  std::ostringstream out;
  const size_t size = name == "PERSONAL.DAT" ? kSettings : name.find("CATS") != std::string::npos ? kCategory : kEntry;
  out << name << ": " << actual.size() / size << " records, the model " << expected.size() / size;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); i += size) {
    const std::string e = i < expected.size() ? expected.substr(i, size) : "";
    const std::string a = i < actual.size() ? actual.substr(i, size) : "";
    if (e != a) {
      out << "; record " << i / size + 1 << " is [" << a << "], the model [" << e << "]";
      break;
    }
  }
  return out.str();
}

struct Mismatch {
  std::string what;
};

// Builds the steps: each appends its keys to the console's script, changes
// the model as the program must change its files, and appends a look at the
// files once the program is back on the main screen.
class Steps {
 public:
  // `block`: the records of one of the store's read blocks, whose edges the
  // changes of a large year often aim at.
  Steps(HeadlessConsole& console, uint64_t seed, size_t maxEntries, size_t block)
      : console_(console), rng_(seed), seed_(seed), maxEntries_(maxEntries), block_(block) {}

  Model model;
  int checked = 0;

  // Queues step `index` and behind it the look at the files, which then
  // queues the next step up to `last`: the files are compared with the model
  // as it stands, so that no copy of a large year is kept for each step.
  void Add(int index, int last) {
    const std::string what = Step();
    flush();
    described_.push_back(what);
    console_.AddAction([this, index, last] {
      Check(index);
      if (index + 1 < last) Add(index + 1, last);
    });
  }

 private:
  // --- randomness ---
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  template <typename T>
  T OneOf(const std::vector<T>& items) {
    return items[static_cast<size_t>(Pick(0, static_cast<int>(items.size()) - 1))];
  }

  void keys(const std::string& k) { keys_ += k; }
  // The next `polls` looks for a key find none.
  void Gap(int polls) {
    if (polls <= 0) return;
    flush();
    console_.AddPollGap(polls);
  }
  void flush() {
    console_.AddKeys(keys_);
    keys_.clear();
  }
  static std::string Times(const char* key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += key;
    return s;
  }

  std::string Word() { return ::Word(static_cast<size_t>(Pick(0, 9))); }
  std::string NewNote() { return Word() + " " + std::to_string(Pick(1, 99)); }
  std::string NewCode() { return OneOf<std::string>({"AB", "CD", "EF", "GH", "XY", "ZZ", "QQ"}); }
  // A date typed into the date prompt (its keys) and the date it gives.
  std::string TypedDate(std::string& date) {
    if (Chance(30)) {
      date = TodayOf();
      return "<ENTER>";
    }
    const int month = Pick(1, 12), day = Pick(1, 28);
    char text[9];
    std::snprintf(text, sizeof text, "%02d-%02d-%s", month, day, model.YY().c_str());
    date = text;
    return std::string{text[0], text[1], text[3], text[4]} + "<ENTER>";
  }
  std::string TodayOf() { return "12-22-" + model.YY(); }
  // An amount typed as digits with or without cents, and its value.
  std::string TypedAmount(int64_t& amount, bool sign) {
    const int units = Pick(0, 99999), cents = Pick(0, 99);
    const bool negative = sign && Chance(50);
    amount = (static_cast<int64_t>(units) * 10000 + cents * 100) * (negative ? -1 : 1);
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%02d", negative ? "-" : "", units, cents);
    return text;
  }

  // --- the steps ---

  std::string Step() {
    const size_t count = model.year().entries.size();
    const size_t categories = model.year().categories.size();
    const bool room = count + 2 < maxEntries_, any = count > 0, some = categories > 0;
    std::vector<std::function<std::string()>> steps;
    if (room && some) steps.insert(steps.end(), 3, [this] { return NewEntry(); });
    if (any) steps.insert(steps.end(), 3, [this] { return EditFromMain(); });
    if (any && count > 40) steps.insert(steps.end(), 3, [this] { return DeleteFromMain(); });
    if (any) steps.push_back([this] { return DeleteFromMain(); });
    steps.push_back([this] { return Browser(); });
    if (any) steps.insert(steps.end(), 2, [this] { return Search(); });
    if (some) steps.insert(steps.end(), 2, [this] { return CategoryList(); });
    steps.push_back([this] { return Resort(); });
    if (room) steps.push_back([this] { return Macro(); });
    steps.push_back([this] { return SwitchYear(); });
    steps.push_back([this] { return Setup(); });
    return OneOf(steps)();
  }

  std::string NewEntry() {
    const bool income = Chance(40);
    keys(std::string("<INS>") + (income ? "i" : "e"));
    const int j = ChooseInBrowser();
    std::string date;
    keys(TypedDate(date));
    int64_t amount = 0;
    keys(TypedAmount(amount, false) + "<ENTER>");
    const std::string note = NewNote();
    keys(note + "<ENTER>");
    const bool save = Chance(85);
    keys(save ? "y" : "n");
    if (save) model.Insert(EntryBytes(date, CodeOf(model.year().categories[j - 1]), income ? amount : -amount, note));
    return std::string("new entry") + (save ? "" : ", not saved");
  }

  // ENTER on a category of the browser's first page; its number.
  int ChooseInBrowser() {
    const int j = Pick(1, std::min<int>(18, static_cast<int>(model.year().categories.size())));
    keys(Times("<DOWN>", j - 1) + "<ENTER>");
    return j;
  }

  // The editor opened on entry n from the main screen: in a small year by
  // PgDn in the editor from entry 1, in a large one on the page that shows it.
  void OpenEntry(size_t n) {
    const size_t count = model.year().entries.size();
    if (count <= kMaxEntries) {
      keys("<ENTER>" + Times("<PGDN>", static_cast<int>(n) - 1));
      return;
    }
    const size_t pages = (n - 1) / 20, first = std::min(1 + 20 * pages, count - 19);
    keys(Times("<PGDN>", static_cast<int>(pages)) + Times("<DOWN>", static_cast<int>(n - first)) + "<ENTER>");
  }

  // An entry of the year; in a large one, half the time the last of a read
  // block or the first of the next.
  size_t PickEntry() {
    const size_t count = model.year().entries.size();
    if (count > kMaxEntries && count > block_ + 1 && Chance(50)) {
      const size_t n = block_ * static_cast<size_t>(Pick(1, static_cast<int>(count / block_))) + Pick(0, 1);
      if (n <= count) return n;
    }
    return static_cast<size_t>(Pick(1, static_cast<int>(count)));
  }

  std::string EditFromMain() {
    size_t n = PickEntry();
    OpenEntry(n);
    const std::string what = "edit of entry " + std::to_string(n);
    return what + Editor(n, true);
  }

  std::string DeleteFromMain() {
    const size_t n = PickEntry();
    OpenEntry(n);
    keys("<DEL>");
    const bool yes = Chance(80);
    keys(yes ? "y" : "n");
    if (yes) model.year().entries.erase(model.year().entries.begin() + static_cast<long>(n - 1));
    return "deletion of entry " + std::to_string(n) + (yes ? "" : ", answered n");
  }

  // The editor on entry n: a few fields changed, the browser perhaps opened
  // (with a change of categories when `maintenance`), then F2, ESC or Del.
  // Returns what it did; `n` follows the entry.
  std::string Editor(size_t& n, bool maintenance) {
    std::string asRead = model.year().entries[n - 1], work = asRead, what;
    bool amountTyped = false;
    for (int field = Pick(0, 3); field > 0; --field) {
      switch (Pick(0, 3)) {
        case 0: {
          std::string date;
          keys("<ENTER>" + TypedDate(date));
          work = WithDate(work, date);
          what += ", date";
          break;
        }
        case 1: {
          keys("<DOWN><ENTER>");
          what += ", browser" + EditorBrowser(asRead, work, maintenance);
          break;
        }
        case 2: {
          if (amountTyped) break;  // a second one would start from the text of the first
          int64_t amount = 0;
          keys("<DOWN><DOWN><ENTER>" + TypedAmount(amount, true) + "<ENTER>");
          work = WithAmount(work, amount);
          amountTyped = true;
          what += ", amount";
          break;
        }
        case 3: {
          const std::string typed = Word();
          keys("<DOWN><DOWN><DOWN><ENTER>" + typed + "<ENTER>");
          work = WithNote(work, Padded(TypedOver(NoteOf(work), typed, 40), 40));
          what += ", note";
          break;
        }
      }
    }
    const int end = Pick(1, 10);
    if (end <= 6) {
      keys("<F2>");
      const size_t at = model.FindAgain(n, asRead);
      if (at != 0) {
        model.year().entries[at - 1] = work;
        n = at;
      }
      return what + (at != 0 ? ", saved" : ", saved but gone");
    }
    if (end <= 8) {
      keys("<ESC>");
      return what + ", left";
    }
    keys("<DEL>y");
    const size_t at = model.FindAgain(n, asRead);
    if (at != 0) model.year().entries.erase(model.year().entries.begin() + static_cast<long>(at - 1));
    return what + (at != 0 ? ", deleted" : ", deleted but gone");
  }

  // The browser opened from the editor: a category chosen, or left, or (with
  // `maintenance`) a category edited, removed or added there.
  std::string EditorBrowser(std::string& asRead, std::string& work, bool maintenance) {
    const bool some = !model.year().categories.empty();
    const int kind = maintenance ? Pick(0, 4) : Pick(0, 1);
    if (kind == 0 && some) {
      const int j = ChooseInBrowser();
      work = WithCode(work, CodeOf(model.year().categories[j - 1]));
      return " chose";
    }
    if (kind == 2 && some) {
      std::string from, to;
      const std::string what = EditCategory(from, to);
      for (std::string* copy : {&asRead, &work})
        if (CodeOf(*copy) == from) *copy = WithCode(*copy, to);
      return what;
    }
    if (kind == 3 && some) return RemoveCategory();
    if (kind == 4 && model.year().categories.size() < 16) {
      const std::string what = AddCategory();
      keys("<ESC>");  // the browser starts again after an addition
      return what;
    }
    keys("<ESC>");
    return " left";
  }

  std::string EditCategory(std::string& from, std::string& to) {
    auto& cats = model.year().categories;
    const int j = Pick(1, std::min<int>(18, static_cast<int>(cats.size())));
    const std::string typed = Word(), code = NewCode();
    keys("<F3>" + Times("<DOWN>", j - 1) + "<ENTER>" + typed + "<ENTER>" + code + "<ENTER>");
    from = CodeOf(cats[j - 1]);
    to = code;
    cats[j - 1] = CategoryBytes(code, TypedOver(NameOf(cats[j - 1]), typed, 16));
    model.SortCategories();
    for (auto& e : model.year().entries)
      if (CodeOf(e) == from) e = WithCode(e, to);
    return " edited category " + std::to_string(j) + " " + from + " to " + to;
  }

  std::string RemoveCategory() {
    auto& cats = model.year().categories;
    const int j = Pick(1, std::min<int>(18, static_cast<int>(cats.size())));
    keys("<DEL>" + Times("<DOWN>", j - 1) + "<ENTER>");
    const std::string code = CodeOf(cats[j - 1]);
    cats.erase(cats.begin() + j - 1);
    const bool first = Chance(70), second = first && Chance(80);
    keys(first ? "y" : "n");
    if (first) keys(second ? "y" : "n");
    if (second) std::erase_if(model.year().entries, [&](const std::string& e) { return CodeOf(e) == code; });
    return " removed category " + code + (second ? " with its entries" : "");
  }

  std::string AddCategory() {
    const std::string name = Word(), code = NewCode();
    keys("<INS>" + name + "<ENTER>" + code + "<ENTER>");
    model.year().categories.push_back(CategoryBytes(code, name));
    model.SortCategories();
    return " added category " + code;
  }

  std::string Browser() {
    keys("<RIGHT>");
    const bool some = !model.year().categories.empty();
    const int kind = Pick(0, 2);
    if (kind == 0 && some) {
      std::string from, to;
      return "in the browser," + EditCategory(from, to);
    }
    if (kind == 1 && some) return "in the browser," + RemoveCategory();
    if (model.year().categories.size() >= 16) {
      keys("<ESC>");
      return "the browser left";
    }
    const std::string what = AddCategory();
    keys("<ESC>");
    return "in the browser," + what;
  }

  std::string Search() {
    const std::string typed = Word().substr(0, static_cast<size_t>(Pick(1, 3)));
    keys("<F6>" + typed + "<ENTER>");
    model.searchText = Upper(Trimmed(TypedOver(model.searchText, typed, 20)));
    const std::string& text = model.searchText;
    const size_t scanned = model.year().entries.size();  // the count stays as the scan found it
    std::string what = "search for " + text;
    if (scanned > 0) keys("x");  // a key waiting when the scan starts is dropped
    // the looks for a key at the records after `polled`, up to k, find none
    size_t polled = 1;
    auto pollsTo = [&](size_t k) {
      const auto upTo = [](size_t r) { return (r + kPollEvery - 1) / kPollEvery; };
      if (k > polled) Gap(static_cast<int>(upTo(k) - upTo(polled)));
      polled = std::max(polled, k);
    };
    bool edited = false;
    for (size_t k = 1; k <= scanned;) {
      auto& list = model.year().entries;
      if (k > list.size() || !NoteMatches(NoteOf(list[k - 1]), text)) {
        ++k;
        continue;
      }
      pollsTo(k);
      const int choice = Pick(1, 10);
      if (choice <= 2) {
        keys("<ESC>");
        return what + ", left at " + std::to_string(k);
      }
      if (choice <= 6 || edited) {
        keys("<ENTER>");
        ++k;
        continue;
      }
      keys("<F3>");
      size_t n = k;
      what += ", edit of " + std::to_string(n);
      what += Editor(n, false);
      edited = true;
      k = n;  // the scan goes on from the editor's record, read again
      polled = k - 1;
      if ((k - 1) % kPollEvery == 0) {
        keys("x");  // dropped by the poll at that record
        polled = k;
      }
    }
    pollsTo(scanned);
    return what;
  }

  std::string CategoryList() {
    keys("<RIGHT>");
    const int j = ChooseInBrowser();
    const std::string code = CodeOf(model.year().categories[j - 1]);
    std::vector<size_t> listed;  // entry numbers of the category, in file order
    for (size_t i = 0; i < model.year().entries.size(); ++i)
      if (CodeOf(model.year().entries[i]) == code) listed.push_back(i);
    if (listed.empty()) {
      keys("x");  // "There are no ... records": any key
      return "the list of " + code + ", empty";
    }
    const int i = Pick(1, std::min<int>(20, static_cast<int>(listed.size())));
    keys(Times("<DOWN>", i - 1) + "<ENTER>");
    // the first entry of the same date, code and note is opened
    const std::string& shown = model.year().entries[listed[static_cast<size_t>(i - 1)]];
    size_t n = 0;
    while (DateOf(model.year().entries[n]) != DateOf(shown) || CodeOf(model.year().entries[n]) != code ||
           NoteOf(model.year().entries[n]) != NoteOf(shown))
      ++n;
    ++n;
    std::string what = "the list of " + code + ", edit of " + std::to_string(n);
    what += Editor(n, true);
    bool left = false;
    for (const auto& e : model.year().entries) left |= CodeOf(e) == code;
    keys(left ? "<ESC>" : "x");  // the list again, or its "There are no" box
    return what;
  }

  std::string Resort() {
    auto& list = model.year().entries;
    const int n = static_cast<int>(list.size());
    const bool stop = n >= 2 && Chance(50);
    const int passes = stop ? Pick(0, std::min(n - 1, kMostPassesStopped)) : n;
    keys("<F5>");
    flush();
    if (stop) {
      if (passes > 0) console_.AddPollGap(passes);
      keys("<ESC>");
    } else if (n > 0) {
      console_.AddPollGap(n);  // no key waits while the passes run
    }
    if (passes >= n - 1) {  // as many passes as the bubble sort can need: the larger keys first, equals kept in order
      std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return Key(a) > Key(b); });
    } else {
      for (int p = 0; p < passes; ++p)
        for (int i = 0; i + 1 < n; ++i)
          if (Key(list[i]) < Key(list[i + 1])) std::swap(list[i], list[i + 1]);
    }
    return "re-sort, " + std::to_string(passes) + " of " + std::to_string(n) + " passes";
  }

  std::string Macro() {
    std::string date;
    keys("<F3><ENTER><ENTER>" + TypedDate(date));
    const bool play = Chance(85);
    keys(play ? "y" : "n");
    if (play) {
      model.Insert(EntryBytes(date, "UT", -625000, "power"));
      model.Insert(EntryBytes(date, "SA", 12000000, "salary"));
    }
    return std::string("macro play") + (play ? "" : ", not continued");
  }

  std::string SwitchYear() {
    const int target = Pick(kSystemYear - 1, kSystemYear + 1);
    keys("<F9>" + std::string(target > kSystemYear ? "<UP>" : target < kSystemYear ? "<DOWN>" : "") + "<ENTER>");
    const int previous = model.open;
    int year = target;
    while (model.years[year].categories.empty()) {  // "create new data files? (y/n)"
      if (Chance(70)) {
        keys("y");
        model.years[year].categories = model.years[previous].categories;
        break;
      }
      keys("n<ENTER>");  // the system year is offered again
      year = kSystemYear;
    }
    model.open = year;
    return "year " + std::to_string(year);
  }

  std::string Setup() {
    keys("<F10>");
    std::string& s = model.settings;
    std::string what = "setup";
    for (int changes = Pick(1, 3); changes > 0; --changes) {
      switch (Pick(0, 4)) {
        case 0: {
          const std::string typed = Word();
          keys("<ENTER>" + typed + "<ENTER>");
          s.replace(0, 28, Padded(TypedOver(Shown(s.substr(0, 28)), typed, 28), 28));
          what += ", name";
          break;
        }
        case 1: {
          const char c = OneOf<char>({'$', '#', '%', '&'});
          keys(Times("<DOWN>", 3) + "<ENTER>" + std::string(1, c) + "<ENTER>");
          s[94] = c;
          what += ", currency";
          break;
        }
        case 2: {
          keys(Times("<DOWN>", 7) + "<ENTER>");
          const int mode = static_cast<uint8_t>(s[628]) | static_cast<uint8_t>(s[629]) << 8;
          const int next = mode == 0 ? 2 : mode == 1 ? 0 : 1;
          s[628] = static_cast<char>(next);
          s[629] = 0;
          what += ", reminder mode";
          break;
        }
        case 3: {
          const int k = Pick(0, 9);
          const std::string date = "0" + std::to_string(Pick(1, 9)) + "-15-2027", text = Word();
          keys(Times("<DOWN>", 8 + k) + "<ENTER>" + date + "<ENTER>" + text + "<ENTER>");
          const size_t at = 128 + 50 * static_cast<size_t>(k);
          s.replace(at, 10, Padded(TypedOver(Shown(s.substr(at, 10)), date, 10), 10));
          s.replace(at + 10, 40, Padded(TypedOver(Shown(s.substr(at + 10, 40)), text, 40), 40));
          what += ", reminder";
          break;
        }
        case 4: {
          keys(Times("<DOWN>", 4) + "<ENTER>");
          what += ", colours";
          for (int changed = Pick(0, 3); changed > 0; --changed) {
            const int slot = Pick(0, 15);
            keys(Times("<DOWN>", slot) + "<ENTER>");
            model.colours[slot] = NextColour(slot, model.colours[slot]);
          }
          const int end = Pick(1, 10);
          if (end <= 5) {
            keys("<UP><UP><ENTER>");  // Save Colors and EXIT
            for (int i = 0; i < 16; ++i) {
              s[96 + 2 * i] = static_cast<char>(model.colours[i]);
              s[97 + 2 * i] = 0;
            }
            what += " saved";
          } else if (end <= 8) {
            keys("<ESC>");  // kept for this run only
          } else {
            keys("<UP><ENTER><ESC>");  // Default Colors, then left
            std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), model.colours);
          }
          break;
        }
      }
    }
    keys("<ESC>");
    return what;
  }

  // A stored text as the setup screen edits it: zero bytes as blanks.
  static std::string Shown(std::string text) {
    for (char& c : text)
      if (c == '\0') c = ' ';
    return text;
  }

  // --- the look after each step ---

  void Check(int index) {
    ++checked;
    console_.pauses.clear();
    console_.pauseScreens.clear();
    const std::map<std::string, std::string> files = model.Files();
    const size_t count = model.year().entries.size();
    const std::string year = std::to_string(model.open);
    const std::string status = " " + std::to_string(count) + "  " + year + " records for all categories";
    std::string problem;
    if (HeadlessConsole::RowText(1).find("<TAB>OPTIONS") == std::string::npos ||
        HeadlessConsole::RowText(24).find(status) == std::string::npos)
      problem = "the main screen does not show" + status + ":\n" + HeadlessConsole::ScreenText();
    for (const auto& [name, bytes] : files)
      if (problem.empty() && FileOrEmpty(name) != bytes) problem = Difference(name, bytes, FileOrEmpty(name));
    if (problem.empty()) return;
    std::ostringstream out;
    out << "seed " << seed_ << " (PW_MODEL_SEED=" << seed_ << "), step " << index + 1 << ": " << problem
        << "\nthe steps:";
    for (int i = std::max(0, index - 11); i <= index; ++i)
      out << "\n  " << i + 1 << ". " << described_[static_cast<size_t>(i)];
    throw Mismatch{out.str()};
  }

  HeadlessConsole& console_;
  std::mt19937_64 rng_;
  uint64_t seed_;
  std::string keys_;
  std::vector<std::string> described_;
  size_t maxEntries_, block_;
};

}  // namespace

class ModelTest : public ScreenTest {
 protected:
  void SetUp() override {
    // a folder in memory where there is one: thousands of changes, each flushed to disk
    const char* previous = std::getenv("TMPDIR");
    const std::string kept = previous ? previous : "";
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    ScreenTest::SetUp();
    if (previous) setenv("TMPDIR", kept.c_str(), 1);
    else unsetenv("TMPDIR");
  }

  // The files of the start, written here, and the model of them; 2026 has
  // `more` entries past its dozen.
  void Fixture(Model& model, int more) {
    Year& y2026 = model.years[2026];
    y2026.categories = {CategoryBytes("AB", "Alpha"), CategoryBytes("CD", "Charlie"), CategoryBytes("EF", "Echo"),
                        CategoryBytes("GH", "Golf")};
    const char* codes[] = {"AB", "CD", "EF", "GH", "QQ"};
    for (int i = 0; i < 12; ++i) {
      const std::string date = "1" + std::to_string(i % 3) + "-" + std::to_string(10 + i) + "-26";
      y2026.entries.push_back(EntryBytes(date, codes[i % 5], (i - 6) * 12500, "start " + std::to_string(i)));
    }
    for (int i = 0; i < more; ++i) {
      const int month = 12 - i * 12 / more, day = 1 + i % 28;  // newest first
      const std::string date = std::string{static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '-',
                                           static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10)} + "-26";
      // notes of words only here and there: a search goes deep
      const std::string note = (i % 499 == 0 ? Word(static_cast<size_t>(i / 499)) + " " : "") + std::to_string(i);
      y2026.entries.push_back(EntryBytes(date, codes[i % 5], (i % 2001 - 1000) * 100, note));
    }
    model.years[2025].categories = {CategoryBytes("AB", "Old alpha"), CategoryBytes("ZZ", "Zulu")};
    model.years[2025].entries = {EntryBytes("06-01-25", "ZZ", -10000, "last year")};
    model.years[2027];
    // settings: reminders never (so none wait at the sign-in), started today already
    std::string& s = model.settings;
    s = Padded("Model User", 28) + std::string(3, '\0') + std::string(2, '\0') + std::string(60, ' ') +
        std::string(1, '\0') + "$" + std::string(1, '\0');
    for (int c : kDefaultColours) s += std::string{static_cast<char>(c), '\0'};
    s += std::string(500, '\0') + std::string{'\x01', '\0'} + "12-22-2026";  // reminder mode 1: Never
    ASSERT_EQ(s.size(), kSettings);
    std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), model.colours);
    for (const auto& [name, bytes] : model.Files()) WriteFileBytes(name, bytes);
    std::filesystem::remove("2027PWL.DAT");
    std::filesystem::remove("2027CATS.DAT");
    WriteFileBytes("standard.mcr", "' bills\r\nUT\r\n-62.5\r\npower\r\n' pay\r\nsa\r\n1200\r\nsalary\r\n");
  }

  // How many entries the store reads at a time (asked of its reader, only to
  // aim changes at the edges).
  static size_t ReadBlock() {
    WriteFileBytes("probe.dat", std::string(100000 * kEntry, ' '));
    RecordReader reader("probe.dat", kEntry);
    int64_t count = 0;
    reader.NextBlock(count);
    std::filesystem::remove("probe.dat");
    return static_cast<size_t>(count);
  }

  // Plays `stepsPerSeed` steps of each seed from the fixture.
  void Play(std::vector<uint64_t> seeds, int stepsPerSeed, size_t maxEntries, int more) {
    if (const char* one = std::getenv("PW_MODEL_SEED")) seeds = {std::strtoull(one, nullptr, 10)};
    for (uint64_t seed : seeds) {
      for (auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry);
      ResetProgramWide();  // a run of its own: the search text starts empty again
      console.reset();     // before the next installs itself
      console = std::make_unique<HeadlessConsole>();
      console->date = "12-22-2026";
      Steps steps(*console, seed, maxEntries, ReadBlock());
      Fixture(steps.model, more);
      steps.Add(0, stepsPerSeed);
      try {
        RunProgram();
      } catch (const Mismatch& m) {
        FAIL() << m.what;
      }
      ASSERT_TRUE(waiting) << "seed " << seed << ": the program ended after step " << steps.checked;
      ASSERT_EQ(steps.checked, stepsPerSeed) << "seed " << seed;
    }
  }
};

TEST_F(ModelTest, SeededUserActionsLeaveTheFilesTheModelHolds) { Play({20261222, 7, 1996}, 1000, kMaxEntries, 0); }

// A year of 2.3 MB: its rewrites cross the store's 1 MiB write blocks, its
// reads many of the 64 KiB read blocks (1,130 entries), and the note search
// goes past its every 64th record's look for a key.
TEST_F(ModelTest, SeededUserActionsOnAYearLargerThanTheStoresBlocks) { Play({2026}, 200, 45000, 40000); }
