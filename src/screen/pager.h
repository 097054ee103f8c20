// The page of a list shown beside the pointer: which records it holds, what
// PgDn, PgUp and End make of it, and which record a pointer row stands for.
// The lists page by rules of their own (page size, step, how an end is met,
// whether it beeps); each names its rules in a PagingPolicy.
#pragma once
#include <cstdint>

// How a list pages.
struct PagingPolicy {
  int topRow = 1;                 // the screen row of the first record shown
  int64_t pageSize = 1;           // records a page holds
  int64_t step = 1;               // records PgDn and PgUp move the page by
  bool downEndsAtCount = false;   // PgDn meets the end once `last` reaches the count, not only once it passes it
  bool firstAtLeastOne = false;   // the last page starts at record 1 or later; else the page drawing raises it
  bool upLowersLast = false;      // PgUp lowers `last` to the count; else the page drawing does
  bool beepsAtEnds = false;       // PgDn and PgUp running into an end ask for a beep
};

// The main screen and the entries of one category: 20 rows from row 3.
inline constexpr PagingPolicy kLedgerPaging{
    .topRow = 3, .pageSize = 20, .step = 20, .firstAtLeastOne = true, .beepsAtEnds = true};
// The category browser: 18 rows from row 4 moving by 17, so that one line of a page is on the next.
inline constexpr PagingPolicy kCategoryBrowserPaging{
    .topRow = 4, .pageSize = 18, .step = 17, .downEndsAtCount = true, .upLowersLast = true};
// The report's category picker: as the browser, but its PgDn meets the end only past the count
// and starts the last page at record 1 or later.
inline constexpr PagingPolicy kCategoryPickerPaging{
    .topRow = 4, .pageSize = 18, .step = 17, .firstAtLeastOne = true, .upLowersLast = true};
// The change and remove lists of category maintenance: 18 rows from row 4 moving by 18.
inline constexpr PagingPolicy kCategoryMaintenancePaging{
    .topRow = 4, .pageSize = 18, .step = 18, .downEndsAtCount = true};

// The page of a list of `count` records: records `first` to `last` are shown.
// The page drawings are handed the pager's bounds and correct them to the
// records there are: both lower `last` to the count, ShowCategoryPage also
// raises `first` to 1.
struct Pager {
  // The first page of a list of `count` records.
  Pager(const PagingPolicy& policy, int64_t count);

  // Back to the first page: records 1 to the page size.
  void FirstPage();
  // The next page; true when it ran into the end and the list beeps for that.
  bool PageDown();
  // The page before; true when it ran into the start and the list beeps for that.
  bool PageUp();
  // The last page: it ends on the last record.
  void PageEnd();
  // The record a pointer row stands for; it may lie past the count.
  int64_t RecordAt(int row) const { return first + row - policy.topRow; }

  PagingPolicy policy;
  int64_t count;
  int64_t first = 1;
  int64_t last;
};
