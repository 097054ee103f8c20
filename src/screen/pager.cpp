/*
 * Moves a window of record numbers over a list by arithmetic alone, reading no file and drawing
 * nothing.
 */
#include "screen/pager.h"

#include <algorithm>

Pager::Pager(const PagingPolicy& policy, int64_t count) : policy(policy), count(count), last(policy.pageSize) {}

void Pager::FirstPage() {
  first = 1;
  last = policy.pageSize;
}

bool Pager::PageDown() {
  first += policy.step;
  last += policy.step;
  const bool atEnd = policy.downEndsAtCount ? last >= count : last > count;
  if (!atEnd) return false;
  // The page is laid back from the last record: with 50 records and pages of 20, PgDn from 21-40
  // gives 41-60, which becomes 31-50.
  last = count;
  first = count - policy.pageSize + 1;
  if (policy.firstAtLeastOne) first = std::max<int64_t>(first, 1);
  return policy.beepsAtEnds;
}

bool Pager::PageUp() {
  first -= policy.step;
  last -= policy.step;
  const bool atStart = first < 1;
  if (atStart) FirstPage();
  if (policy.upLowersLast && last > count) last = count;
  return atStart && policy.beepsAtEnds;
}

void Pager::PageEnd() {
  last = count;
  first = std::max<int64_t>(count - policy.pageSize + 1, 1);
}
