/*
 * Times work on a clock that is never set back, and reads memory figures from Linux's /proc.
 * Compare builds on Seconds and Median; MemoryOf forks a child, lets MemoryOfProcess measure there
 * and takes the result back through a pipe. The file helpers use plain system calls in fixed
 * blocks, as a floor to set the program's own file work against.
 */
#include "measure.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. Needs at least one value; for an even count it
// takes the upper of the middle two, 3 for {1, 2, 3, 4}.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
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
    // Kept pair by pair, so that a slow spell of the machine weighs on both sides of a ratio. Ours
    // 1, 2, 9 against 1, 4, 3 gives 1, 0.5 and 3, median 1, where the medians alone would give 2 /
    // 3.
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
  // Makes the measured time include the way to the disk, not just to the system's cache.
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

namespace {

// A figure of /proc/PID/status ("VmHWM", "VmRSS") in KiB, or -1.
long StatusKiB(const std::string& pid, const char* field) {
  std::FILE* f = std::fopen(("/proc/" + pid + "/status").c_str(), "r");
  char line[256];
  long value = -1;
  // The blank in the format also matches the tab that follows the colon in the status file.
  const std::string format = std::string(field) + ": %ld";
  while (f && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, format.c_str(), &value) == 1) break;
  if (f) std::fclose(f);
  return value;
}

// Sets the high-water mark of a process's resident memory to what it holds now.
bool ResetPeak(const std::string& pid) {
  std::FILE* f = std::fopen(("/proc/" + pid + "/clear_refs").c_str(), "w");
  if (!f) return false;
  const bool done = std::fputs("5", f) >= 0;
  // The text is buffered, so a refusal by the kernel may show only when fclose writes it out.
  return std::fclose(f) == 0 && done;
}

}  // namespace

Memory MemoryOfProcess(int pid, const std::function<void()>& work) {
  const std::string id = pid == 0 ? "self" : std::to_string(pid);
  const bool reset = ResetPeak(id);
  // Read after the reset and before the work: both results are differences from this figure.
  const long before = StatusKiB(id, "VmRSS");
  work();
  const long peak = StatusKiB(id, "VmHWM"), after = StatusKiB(id, "VmRSS");
  if (!reset || before < 0 || peak < 0 || after < 0) return {};
  return {static_cast<double>(peak - before) / 1024.0, static_cast<double>(after - before) / 1024.0};
}

Memory MemoryOf(const std::function<void()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Once first, so that the code and the data of the program it runs are
    // in (a child maps them again as it first touches them); then what the
    // benchmark let go goes back, so that the work's own memory is new and counted.
    work();
    malloc_trim(0);
    const Memory memory = MemoryOfProcess(0, work);
    ssize_t ignored = write(fds[1], &memory, sizeof memory);
    (void)ignored;
    // Leaves without the exit handlers and buffer flushes that belong to the parent.
    _exit(0);
  }
  // With its own writing end closed, the parent's read ends when a child dies without an answer;
  // otherwise it would wait forever.
  close(fds[1]);
  Memory memory;
  if (child < 0 || read(fds[0], &memory, sizeof memory) != sizeof memory) memory = {};
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return memory;
}

int Processors() {
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}
