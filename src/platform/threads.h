// Work on long files shared out to threads started for it. Signals stay
// with the program's own thread, whose handlers expect them there: the
// threads run with all of them blocked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// How many parts `count` items make when each part has `least` of them at
// least: 1 up to the threads there are to share them (at most `most`).
int PartsFor(int64_t count, int64_t least, int most);

// Runs work(part, from, to) over `parts` consecutive stretches of [0, count)
// in about equal sizes, on the calling thread and threads of their own; returns when
// all are done, throwing the error of the lowest-numbered part that threw.
void ForEachPart(int64_t count, int parts, const std::function<void(int part, int64_t from, int64_t to)>& work);

// Makes blocks 0 to count - 1, block i by make(i, room) in a room of
// `roomSize` bytes (returning the bytes it made there), on `makers` threads
// of their own and at most `ahead` blocks ahead of their use, and gives
// each to use(bytes) on the calling thread, in order. The first error of
// make or use is thrown here once the makers are stopped. With no makers
// (none asked for, or none to be had) the blocks are made on the calling
// thread. The rooms are kept for the next call with rooms of the size.
// `made`, when given, is called once every block is made, while the last
// may still be in use: on the thread that made the last block.
void MakeInOrder(size_t count, int makers, size_t roomSize, size_t ahead,
                 const std::function<std::span<const char>(size_t block, char* room)>& make,
                 const std::function<void(std::span<const char> bytes)>& use,
                 const std::function<void()>& made = nullptr);
