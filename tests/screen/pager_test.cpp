// The paging of every list, by its policy: the pages PgDn, PgUp, End and
// Home lead to, the beeps, and the record a pointer row stands for.
#include "screen/pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Which page drawing a list hands its bounds to: both lower `last` to the
// count; ShowCategoryPage also raises `first` to 1, ShowEntryPage does not
// hand `first` back.
enum class Drawing { kEntries, kCategories };

struct Step {
  int64_t count;
  std::string keys;  // D PgDn, U PgUp, E End, H Home
  int64_t first, last;
  int beeps;
};

struct Table {
  const char* list;
  PagingPolicy policy;
  Drawing drawing;
  std::vector<Step> steps;
};

void Draw(Pager& pager, Drawing drawing) {
  pager.last = std::min(pager.last, pager.count);
  if (drawing == Drawing::kCategories) pager.first = std::max<int64_t>(pager.first, 1);
}

}  // namespace

TEST(Pager, EachListPagesByItsOwnPolicy) {
  const Table tables[] = {
      {"ledger", kLedgerPaging, Drawing::kEntries,
       {
           {45, "", 1, 20, 0},      {45, "D", 21, 40, 0},   {45, "DD", 26, 45, 1}, {45, "DDU", 6, 25, 1},
           {45, "DDUU", 1, 20, 2},  {45, "DU", 1, 20, 0},   {45, "E", 26, 45, 0},  {45, "EH", 1, 20, 0},
           {25, "D", 6, 25, 1},     {25, "DE", 6, 25, 1},   {25, "DU", 1, 20, 2},  {12, "", 1, 12, 0},
           {12, "D", 1, 12, 1},     {12, "U", 1, 12, 1},    {12, "E", 1, 12, 0},   {0, "D", 1, 0, 1},
           {40, "D", 21, 40, 0},    {40, "DD", 21, 40, 1},
       }},
      {"category browser", kCategoryBrowserPaging, Drawing::kCategories,
       {
           {40, "", 1, 18, 0},      {40, "U", 1, 18, 0},    {40, "D", 18, 35, 0},      {40, "DD", 23, 40, 0},
           {40, "DDD", 23, 40, 0},  {40, "DDU", 6, 23, 0},  {40, "DDUU", 1, 18, 0},   {35, "D", 18, 35, 0},
           {35, "DD", 18, 35, 0},   {5, "D", 1, 5, 0},      {5, "DU", 1, 5, 0},        {18, "D", 1, 18, 0},
       }},
      {"category picker", kCategoryPickerPaging, Drawing::kCategories,
       {
           {40, "", 1, 18, 0},      {40, "U", 1, 18, 0},    {40, "D", 18, 35, 0},      {40, "DD", 23, 40, 0},
           {40, "DDD", 23, 40, 0},  {40, "DDU", 6, 23, 0},  {40, "DDUU", 1, 18, 0},   {18, "D", 1, 18, 0},
           {5, "D", 1, 5, 0},       {5, "DU", 1, 5, 0},
       }},
      {"category maintenance", kCategoryMaintenancePaging, Drawing::kCategories,
       {
           {40, "", 1, 18, 0},      {40, "D", 19, 36, 0},   {40, "DD", 23, 40, 0},     {40, "DDU", 5, 22, 0},
           {40, "DDUU", 1, 18, 0},  {40, "U", 1, 18, 0},    {36, "D", 19, 36, 0},      {20, "D", 3, 20, 0},
           {5, "D", 1, 5, 0},       {5, "DU", 1, 5, 0},
       }},
  };
  for (const Table& table : tables) {
    for (const Step& step : table.steps) {
      Pager pager(table.policy, step.count);
      Draw(pager, table.drawing);
      int beeps = 0;
      for (char key : step.keys) {
        if (key == 'D') beeps += pager.PageDown();
        if (key == 'U') beeps += pager.PageUp();
        if (key == 'E') pager.PageEnd();
        if (key == 'H') pager.FirstPage();
        Draw(pager, table.drawing);
      }
      const std::string what = std::string(table.list) + ", " + std::to_string(step.count) + " records, " + step.keys;
      EXPECT_EQ(pager.first, step.first) << what;
      EXPECT_EQ(pager.last, step.last) << what;
      EXPECT_EQ(beeps, step.beeps) << what;
    }
  }
}

TEST(Pager, ARowStandsForTheRecordShownThere) {
  Pager ledger(kLedgerPaging, 45);
  ledger.PageDown();
  ledger.PageDown();
  EXPECT_EQ(ledger.RecordAt(3), 26);
  EXPECT_EQ(ledger.RecordAt(22), 45);
  // the maintenance lists' pointer reaches row 22, one past the page
  Pager maintenance(kCategoryMaintenancePaging, 20);
  EXPECT_EQ(maintenance.RecordAt(4), 1);
  EXPECT_EQ(maintenance.RecordAt(22), 19);
  Pager browser(kCategoryBrowserPaging, 40);
  browser.PageDown();
  EXPECT_EQ(browser.RecordAt(21), 35);
}
