// Work on long files shared out to threads started for it. Signals stay
// with the program's own thread, whose handlers expect them there: the
// threads run with all of them blocked.
#pragma once
#include <cstdint>
#include <functional>

// How many parts `count` items make when each part has `least` of them at
// least: 1 up to the threads there are to share them (at most `most`).
int PartsFor(int64_t count, int64_t least, int most);

// Runs work(part, from, to) over `parts` consecutive stretches of [0, count)
// in about equal sizes, on the calling thread and threads of their own;
// returns when all are done, throwing the error of the lowest-numbered part
// that threw.
void ForEachPart(int64_t count, int parts, const std::function<void(int part, int64_t from, int64_t to)>& work);
