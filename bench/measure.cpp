/*
 * Times two pieces of work against each other and supplies the plain file costs used as
 * yardsticks. Compare alternates the two sides, preparing before each, and reduces the times to
 * medians through Seconds and Median. The clock is a steady one, so setting the system time does
 * not disturb a run.
 */
#include "measure.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Needs at least one value. An even count gives the upper of the middle two: 1, 2, 3, 4 gives 3.
  return values[values.size() / 2];
}

Figures Compare(int runs, const std::function<void()>& prepare, const std::function<void()>& ours,
                const std::function<void()>& other) {
  std::vector<double> a, b, r;
  for (int i = 0; i < runs; ++i) {
    prepare();
    double x = Seconds(ours);
    prepare();
    double y = Seconds(other);
    a.push_back(x);
    b.push_back(y);
    r.push_back(x / y);
  }
  return {Median(a), Median(b), Median(r)};
}

void SequentialRead(const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY);
  std::vector<char> buffer(64 * 1024);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
}

void CopyAndFlush(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buffer(64 * 1024);
  ssize_t n;
  while ((n = read(in, buffer.data(), buffer.size())) > 0)
    if (write(out, buffer.data(), static_cast<size_t>(n)) != n) break;
  // The flush is part of the measured cost, as without it the data could still be waiting in
  // memory.
  fsync(out);
  close(out);
  close(in);
  unlink(to.c_str());
}

std::string FileBytes(const std::string& file) {
  std::string s;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  char buf[65536];
  size_t n;
  while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  if (f) std::fclose(f);
  return s;
}
