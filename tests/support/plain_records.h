// Records read and written one system call each, as the plain forms of the
// algorithms do.
#pragma once
#include <cstddef>
#include <cstdint>

#include "store/entries.h"

// The record count of an open file of records of `size` bytes.
int64_t PlainCount(int fd, size_t size = kEntrySize);
// Record n (1-based), zero bytes past the end of the file.
void PlainReadAt(int fd, int64_t n, uint8_t* out, size_t size = kEntrySize);
void PlainWriteAt(int fd, int64_t n, const uint8_t* in, size_t size = kEntrySize);
