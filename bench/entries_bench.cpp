// The entry and category screens' file work on 100,000 entries with 40
// categories, against the plain cost of reading or copying the same file and
// against the record-by-record way it was first written, as ratios in one
// run; and the note search over 10,000,000 entries. The reads give their
// peak memory too.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "categories/browser.h"
#include "categories/maintenance.h"
#include "generate.h"
#include "globals/globals.h"
#include "ledger/edit_entry.h"
#include "ledger/search.h"
#include "measure.h"
#include "plain_entries.h"
#include "platform/headless_console.h"
#include "store/changes.h"
#include "store/date_order.h"
#include "store/fileio.h"
#include "store/history.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

// Runs ours and the other in turn; prints the medians and the median of the
// ratios pair by pair.
void Measure(const char* what, const char* bound, int runs, const std::function<void()>& prepare,
             const std::function<void()>& ours, const std::function<void()>& other) {
  Figures f = Compare(runs, prepare, ours, other);
  std::printf("%-62s %9.4f s %9.4f s %8.2f  %s\n", what, f.ours, f.other, f.ratio, bound);
}

void Same(const char* what, bool same) { std::printf("%-62s %s\n", what, same ? "yes" : "NO"); }

// A read's peak memory against what it may hold: 16 MiB and 8 bytes an entry.
void Peak(const Memory& memory, int64_t entries) {
  std::printf("%-62s %9.1f MiB (bound %.1f); %.1f kept after\n", "  peak memory", memory.peak,
              16 + 8.0 * static_cast<double>(entries) / (1 << 20), memory.kept);
}

}  // namespace

int main() {
  std::string folder = (fs::temp_directory_path() / "purseworth-entries-bench").string();
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::current_path(folder);
  std::printf("generating 100,000 entries with 40 categories in %s ...\n", folder.c_str());
  const std::vector<CategoryRecord> categories = BenchCategories();
  WriteEntryFile("master.dat", BenchEntries(100000, "2026"));
  WriteCategoryFile("2026CATS.DAT", categories);
  fs::copy_file("master.dat", "2026PWL.DAT");
  ResetProgramWide();
  MakeYearFileNames("2026");
  SetDefaultColors();
  HeadlessConsole console;
  console.date = "12-22-2026";
  const std::string code = categories[0].code, name = categories[0].name;
  const std::string entries = pw.entryFileName;
  auto restore = [&] { fs::copy_file("master.dat", entries, fs::copy_options::overwrite_existing); };
  std::printf("on %d processor(s)\n", Processors());
  std::printf("\n%-62s %11s %11s %8s  %s\n", "", "ours", "against", "ratio", "bound");

  auto list = [&] {
    try {
      CategoryEntries(name, code);
    } catch (const ScriptExhausted&) {  // the first page is up and the list waits for a key
    }
  };
  Measure("one category listed (scratch, count, total, page) / one read", "<= 3", 21, [] {}, list,
          [&] { SequentialRead(entries); });
  Peak(MemoryOf(list), 100000);
  Measure("one category listed / record by record", "", 5, [] {}, list,
          [&] { PlainCategoryList(entries, code, "plain.$$$"); });
  // the list takes its scratch file away when it is left: the same copy made again
  std::optional<Money> total;
  CopyEntriesWithCode(entries, code, "ours.$$$", total);
  Same("  same scratch file as record by record", FileBytes("ours.$$$") == FileBytes("plain.$$$"));
  RemoveFile("tempcont.$$$");
  RemoveFile("plain.$$$");

  auto search = [&] {
    pw.searchText.clear();
    console.AddKeys("markets<ENTER>");
    SearchNotes(entries);
  };
  Measure("note search without a match / one read", "<= 3", 21, [] {}, search, [&] { SequentialRead(entries); });
  Peak(MemoryOf(search), 100000);
  Measure("note search without a match / record by record", "", 5, [] {}, search,
          [&] { PlainNoteSearch(entries, "MARKETS"); });
  {
    bool same = true;
    for (const char* text : {"MARKETS", "MARK", "EEKLY", "FOOD", "", "1"}) {
      int64_t ours = 0;
      for (const LedgerEntry& e : ReadEntries(entries, 1, CountEntries(entries))) ours += NoteMatches(e.note, text);
      same = same && ours == PlainNoteSearch(entries, text);
    }
    Same("  same matches as character by character, for six texts", same);
  }

  const int64_t middle = 50000;
  auto deleteOne = [&] {
    console.AddKeys("y");  // the answer to "DELETE? (N/y)"
    DeleteEntry(middle, ReadEntry(entries, middle));
  };
  Measure("one entry deleted / copy and flush the file", "<= 3", 7, restore, deleteOne,
          [&] { CopyAndFlush("master.dat", "copy.dat"); });
  restore();
  deleteOne();
  std::string ours = FileBytes(entries);
  restore();
  PlainDeleteEntry(entries, middle);
  Same("  same bytes as record by record", ours == FileBytes(entries));

  Measure("a category's entries removed / copy and flush the file", "<= 3", 7, restore,
          [&] { RemoveCategoryEntries(name, code); }, [&] { CopyAndFlush("master.dat", "copy.dat"); });
  restore();
  RemoveCategoryEntries(name, code);
  ours = FileBytes(entries);
  restore();
  PlainRemoveEntries(entries, code);
  Same("  same bytes as record by record", ours == FileBytes(entries));
  Measure("a category's entries removed / record by record", "", 3, restore, [&] { RemoveCategoryEntries(name, code); },
          [&] { PlainRemoveEntries(entries, code); });

  {  // what the history costs a change of 1,000,000 entries: a folder keeping it against one that keeps none
    std::printf("\ngenerating 1,000,000 entries twice ...\n");
    const std::string kept = folder + "/kept", notKept = folder + "/not-kept";
    WriteEntryFile("big.dat", BenchEntries(1000000, "2026"));
    for (const std::string& f : {kept, notKept}) {
      fs::create_directories(f);
      fs::copy_file("big.dat", f + "/2026PWL.DAT");
      WriteCategoryFile(f + "/2026CATS.DAT", categories);
    }
    RemoveFile("big.dat");
    fs::current_path(notKept);
    SetKeepRule({0, 0, 0});  // history --keep 0,0,0
    LedgerEntry newest;
    newest.date = "12-31-26";
    newest.code = code;
    newest.amount = -10000;
    newest.note = Fit("newest", 40);
    auto insert = [&](const std::string& f) {
      fs::current_path(f);
      const StepName step({.kind = StepKind::kNewEntry});
      InsertEntry("2026PWL.DAT", newest);
    };
    auto remove = [&](const std::string& f) {
      fs::current_path(f);
      const StepName step({.kind = StepKind::kDelete});
      RemoveEntry("2026PWL.DAT", 500000);
    };
    // the history filled to its bound first: from then on each change also lets its oldest step go, as in use
    for (int i = 0; i < 12; ++i) {
      insert(kept);
      insert(notKept);
    }
    Measure("insert a newest entry, 1,000,000: history kept / none kept", "<= 1.05", 21, [] {},
            [&] { insert(kept); }, [&] { insert(notKept); });
    Measure("one entry deleted, 1,000,000: history kept / none kept", "<= 1.05", 21, [] {}, [&] { remove(kept); },
            [&] { remove(notKept); });
    fs::current_path(folder);
  }

  {  // the note search over 10,000,000 entries: a generated million, ten times over
    WriteEntryFile("million.dat", BenchEntries(1000000, "2026"));
    const std::string bytes = FileBytes("million.dat");
    fs::remove("million.dat");
    std::FILE* f = std::fopen("master.dat", "wb");
    for (int i = 0; i < 10; ++i) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    fs::copy_file("master.dat", entries, fs::copy_options::overwrite_existing);
    Measure("note search without a match, 10,000,000 / one read", "<= 2", 5, [] {}, search,
            [&] { SequentialRead(entries); });
    Peak(MemoryOf(search), 10000000);
  }

  fs::current_path("/");
  fs::remove_all(folder);
  return 0;
}
