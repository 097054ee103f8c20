// What the benchmarks measure with: wall time, medians, and the plain costs
// the program's work is set against.
#pragma once
#include <functional>
#include <string>
#include <vector>

double Seconds(const std::function<void()>& work);
double Median(std::vector<double> values);

// The medians of ours and of the other, and the median of their ratios pair by pair.
struct Figures {
  double ours, other, ratio;
};
// Runs ours and the other in turn `runs` times, each after `prepare`.
Figures Compare(int runs, const std::function<void()>& prepare, const std::function<void()>& ours,
                const std::function<void()>& other);

// One sequential read of a whole file, in blocks of 64 KiB.
void SequentialRead(const std::string& file);
// One copy of a file in blocks of 64 KiB, flushed to disk, then removed.
void CopyAndFlush(const std::string& from, const std::string& to);
std::string FileBytes(const std::string& file);

// The memory `work` holds, in MiB beyond what the process held before it:
// the most at once, and what it still holds when it has ended. Measured in
// a child process of its own (fork), on the second of two runs, with the
// high-water mark of resident memory reset and the heap's free memory given
// back before it, so that each measure's peak is its own and not an
// earlier, larger one's. Pages of a file mapped count, as the system counts them.
struct Memory {
  double peak = -1, kept = -1;  // negative when they cannot be read
};
Memory MemoryOf(const std::function<void()>& work);
// The same of a running process `pid` over `work` (done by the caller).
Memory MemoryOfProcess(int pid, const std::function<void()>& work);
// The processors this process may run on: make bench runs every benchmark on one.
int Processors();
