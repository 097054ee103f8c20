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
