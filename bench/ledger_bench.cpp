// Measures the program's data work against the plain cost of reading or
// copying the same file, and against the record-by-record way the
// algorithms were first written, as ratios taken in one run.
//
//   ledger_bench [--quick]     --quick leaves out the slow plain re-sort of 10,000
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "generate.h"
#include "globals/globals.h"
#include "ledger/date_order_boxes.h"
#include "measure.h"
#include "plain.h"
#include "platform/headless_console.h"
#include "platform/process.h"
#include "store/date_order.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The ratio is the median of the ratios taken pair by pair, so it need not equal the first column
// divided by the second. The bound is only text printed beside it: no row is tested against its
// bound.
void Row(const char* what, const Figures& f, const char* bound) {
  std::printf("%-58s %9.4f s %9.4f s %8.2f  %s\n", what, f.ours, f.other, f.ratio, bound);
}

// InsertInOrder, ResortEntries and MainScreen are given no path here. The working directory set by
// this call decides which year they work on, so it has to run before the program's calls on each
// folder.
void Setup(const std::string& folder) {
  fs::current_path(folder);
  ResetProgramWide();
  MakeYearFileNames("2026");
  SetDefaultColors();
}

// Needed before each timed insert or re-sort, because both rewrite the year file. Without it a
// second re-sort would find its work already done, and each insert would add to the last one's
// result.
void Restore(const std::string& master, const std::string& file) { fs::copy_file(master, file, fs::copy_options::overwrite_existing); }

// What n exchange passes leave: the records stably sorted by key, newest first.
std::string StableSorted(const std::string& file) {
  std::string bytes = FileBytes(file);
  std::vector<LedgerEntry> entries;
  // Only whole records are decoded. A shorter tail would stay as zero bytes in the result, which
  // has the file's full length.
  for (size_t off = 0; off + kEntrySize <= bytes.size(); off += kEntrySize)
    entries.push_back(DecodeEntry(reinterpret_cast<const uint8_t*>(bytes.data() + off)));
  // The comparison is strict and the sort stable, so entries with equal keys keep their order in
  // the file, as they do when neighbours are exchanged only if the first key is smaller.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LedgerEntry& a, const LedgerEntry& b) { return OrderKey(a) > OrderKey(b); });
  std::string out(bytes.size(), '\0');
  for (size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], reinterpret_cast<uint8_t*>(&out[i * kEntrySize]));
  return out;
}

// Peak memory of a re-sort, measured in a process of its own.
long ResortPeakKiB(const char* self, const std::string& folder) {
  (void)self;
  // The link is resolved here and not in the command, since inside the shell popen starts,
  // /proc/self would be the shell itself. The full path also still works after Setup has changed
  // the working directory.
  std::string command =
      ShellQuote(fs::read_symlink("/proc/self/exe").string()) + " --resort-child " + ShellQuote(folder);
  std::FILE* child = popen(command.c_str(), "r");
  long peak = -1;
  if (child && std::fscanf(child, "%ld", &peak) != 1) peak = -1;
  if (child) pclose(child);
  return peak;
}

// The high-water mark of resident memory, in KiB.
long PeakKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char line[256];
  long peak = -1;
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
  if (f) std::fclose(f);
  return peak;
}

// The parent reads a single number from the pipe, so the peak must be the first thing printed. The
// run overwrites the folder's year file, so the parent makes its own byte check before it starts
// this child.
int ResortChild(const std::string& folder) {
  Setup(folder);
  Restore(folder + "/reversed.dat", folder + "/2026PWL.DAT");
  HeadlessConsole console;
  ResortEntries();
  std::printf("%ld\n", PeakKiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  // The child must return here, before the root folder is cleared below: that folder holds the
  // parent's files, which the child is about to sort.
  if (argc > 2 && std::strcmp(argv[1], "--resort-child") == 0) return ResortChild(argv[2]);

  std::string root = (fs::temp_directory_path() / "purseworth-bench").string();
  fs::remove_all(root);
  fs::create_directories(root);
  std::printf("generating year files in %s ...\n", root.c_str());
  std::vector<CategoryRecord> categories = BenchCategories();
  std::map<int64_t, std::string> folders;
  for (int64_t n : {1000, 10000, 100000, 1000000}) {
    std::string folder = root + "/" + std::to_string(n);
    fs::create_directories(folder);
    std::vector<LedgerEntry> entries = BenchEntries(n, "2026");
    WriteEntryFile(folder + "/2026PWL.DAT", entries);
    // The same entries back to front are kept as a second file, the starting point of each
    // re-sort.
    std::reverse(entries.begin(), entries.end());
    WriteEntryFile(folder + "/reversed.dat", entries);
    WriteCategoryFile(folder + "/2026CATS.DAT", categories);
    folders[n] = folder;
  }
  HeadlessConsole console;
  console.date = "12-22-2026";
  std::printf("\n%-58s %11s %11s %8s  %s\n", "", "ours", "against", "ratio", "bound");

  {  // the main screen's full redraw
    std::string f = folders[100000];
    Setup(f);
    // No keys are scripted, so ScriptExhausted is the expected end of a redraw. It is caught
    // inside the timed work, or it would break off Compare and the whole benchmark.
    Figures p = Compare(
        21, [] {},
        [] {
          try {
            MainScreen();
          } catch (const ScriptExhausted&) {
          }
        },
        [&] { SequentialRead(f + "/2026PWL.DAT"); });
    Row("main screen redraw, 100,000 entries / one sequential read", p, "<= 2");
    Figures q = Compare(
        5, [] {},
        [] {
          try {
            MainScreen();
          } catch (const ScriptExhausted&) {
          }
        },
        [&] { PlainMainScreenRead(f + "/2026PWL.DAT", f + "/2026CATS.DAT"); });
    Row("main screen redraw, 100,000 entries / record by record", q, "");
  }

  {  // a newest entry placed in order
    std::string f = folders[100000];
    Setup(f);
    // An untouched copy, because the inserts below change the year file itself.
    fs::copy_file(f + "/2026PWL.DAT", f + "/master.dat", fs::copy_options::overwrite_existing);
    // A date at the very end of the year puts the entry near the front of a file kept newest
    // first, so nearly all records have to move down by one.
    LedgerEntry newest;
    newest.date = "12-31-26";
    newest.code = "ZZ";
    newest.amount = -10000;
    newest.note = Fit("newest", 40);
    Figures p = Compare(
        7, [&] { Restore(f + "/master.dat", f + "/2026PWL.DAT"); }, [&] { InsertInOrder(newest); },
        [&] { CopyAndFlush(f + "/master.dat", f + "/copy.dat"); });
    Row("insert a newest entry, 100,000 / copy and flush the file", p, "<= 3");
    Restore(f + "/master.dat", f + "/2026PWL.DAT");
    InsertInOrder(newest);
    // Taken before the comparison below, whose runs overwrite the file.
    std::string ours = FileBytes(f + "/2026PWL.DAT");
    Restore(f + "/master.dat", f + "/2026PWL.DAT");
    // Each round of Compare ends with a restore and the plain insert, so on return the file holds
    // the plain result. The byte check after it relies on that order.
    Figures q = Compare(
        3, [&] { Restore(f + "/master.dat", f + "/2026PWL.DAT"); }, [&] { InsertInOrder(newest); },
        [&] { PlainInsert(f + "/2026PWL.DAT", newest); });
    Row("insert a newest entry, 100,000 / record by record", q, "");
    std::printf("%-58s %s\n", "  same bytes as record by record", ours == FileBytes(f + "/2026PWL.DAT") ? "yes" : "NO");
  }

  {  // re-sorting a file in reverse order
    double perEntry[2] = {0, 0};
    int k = 0;
    for (int64_t n : {100000, 1000000}) {
      std::string f = folders[n];
      Setup(f);
      Figures p = Compare(
          n == 1000000 ? 3 : 5, [&] { Restore(f + "/reversed.dat", f + "/2026PWL.DAT"); }, [] { ResortEntries(); },
          [&] { CopyAndFlush(f + "/reversed.dat", f + "/copy.dat"); });
      char what[96];
      std::snprintf(what, sizeof what, "re-sort reversed, %s / copy and flush the file",
                    n == 100000 ? "100,000" : "1,000,000");
      Row(what, p, "<= 10");
      // The last round of Compare restored the reversed file and then only copied it, so the sort
      // is run once more to have a result to check.
      Restore(f + "/reversed.dat", f + "/2026PWL.DAT");
      ResortEntries();
      std::printf("%-58s %s\n", "  same bytes as the exchange passes (a stable sort)",
                  FileBytes(f + "/2026PWL.DAT") == StableSorted(f + "/reversed.dat") ? "yes" : "NO");
      // Seconds per entry. With 0.05 s for 100,000 and 0.5 s for 1,000,000 both are 0.0000005 and
      // the quotient is 1; time growing with the square of the count would give 10.
      perEntry[k++] = p.ours / static_cast<double>(n);
      long peak = ResortPeakKiB(argv[0], f);
      double fileMiB = static_cast<double>(n * kEntrySize) / (1024.0 * 1024.0);
      std::printf("%-58s %9.1f MiB (bound %.1f MiB)\n", "  peak memory of the re-sort", peak / 1024.0, 2 * fileMiB + 16);
    }
    std::printf("%-58s %9.2f %s\n", "  time per entry, 1,000,000 against 100,000", perEntry[1] / perEntry[0],
                "(about 1: nothing quadratic)");
    for (int64_t n : {1000, 10000}) {
      // The plain re-sort makes n passes over n - 1 pairs: for 10,000 entries that is 99,990,000
      // pairs, each read with two calls. For the same reason both sides are timed once here and
      // not through Compare.
      if (quick && n == 10000) continue;
      std::string f = folders[n];
      Setup(f);
      Restore(f + "/reversed.dat", f + "/2026PWL.DAT");
      double ours = Seconds([] { ResortEntries(); });
      std::string oursBytes = FileBytes(f + "/2026PWL.DAT");
      Restore(f + "/reversed.dat", f + "/2026PWL.DAT");
      double plain = Seconds([&] { PlainResort(f + "/2026PWL.DAT"); });
      char what[96];
      std::snprintf(what, sizeof what, "re-sort reversed, %s / record by record", n == 1000 ? "1,000" : "10,000");
      Row(what, Figures{ours, plain, ours / plain}, "");
      std::printf("%-58s %s\n", "  same bytes as the exchange passes", oursBytes == FileBytes(f + "/2026PWL.DAT") ? "yes" : "NO");
    }
  }
  // The working directory is still one of the folders about to be removed, so the process steps
  // out first.
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
