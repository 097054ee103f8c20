/*
 * Builds a cash-flow report by plain nested scans. Two passes over the entry file, one for each
 * sign, copy the entries of the wanted months, category by category, into two scratch files. Each
 * scratch file is then summed, and the total gives the shares in that side's summary; a full
 * report also lists the records as line items. Both scratch files have to be complete before the
 * text is written, since everything printed about money comes from them and not from the entry
 * file.
 */
#include "support/plain_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/plain_records.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"
#include "store/money.h"

namespace {

// Copies the entries of the months with the sign into a new scratch file.
void Pass(int categories, int64_t nc, int entries, int64_t ne, double low, double high, bool income,
          const std::string& scratch) {
  // Truncating drops what an earlier report left, so the sums count this pass alone.
  int out = open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  uint8_t category[kCategorySize], record[kEntrySize];
  int64_t next = 1;
  // With categories as the outer loop, the scratch file is grouped in category order and keeps
  // entry order within a group. An entry whose code no category has is left out of the report and
  // its totals.
  for (int64_t i = 1; i <= nc; ++i) {
    PlainReadAt(categories, i, category, kCategorySize);
    for (int64_t j = 1; j <= ne; ++j) {
      PlainReadAt(entries, j, record, kEntrySize);
      // The category code is in bytes 8 and 9 of an entry, right after the date, and in the first
      // two bytes of a category.
      if (record[8] != category[0] || record[9] != category[1]) continue;
      double month = ReadNumber(std::string(reinterpret_cast<char*>(record), 2));
      if (month < low || month > high) continue;
      LedgerEntry e = DecodeEntry(record);
      // A zero amount counts as income, so it can show up among the money IN items but adds
      // nothing to a total.
      if ((e.amount >= 0) != income) continue;
      // Expenses are stored without their sign, -12000000 as 12000000, so the same summing and
      // printing code serves both directions.
      if (!income) {
        e.amount = -e.amount;
        EncodeEntry(e, record);
      }
      PlainWriteAt(out, next++, record);
    }
  }
  close(out);
}

Money Sum(const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY);
  int64_t n = PlainCount(fd, kEntrySize);
  Money total = 0;
  uint8_t record[kEntrySize];
  for (int64_t j = 1; j <= n; ++j) {
    PlainReadAt(fd, j, record, kEntrySize);
    total = AddMoney(total, EntryView(record).amount());
  }
  close(fd);
  return total;
}

// A line whole, zero bytes and all, as a note may hold them.
void Line(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputs("\r\n", out);
}

// Four decimals of a / b, to nearest, ties to even, as a count of 1/10000.
int64_t Quotient4(Money a, Money b) {
  // The product with 10000 may not fit 64 bits, hence the wide type. For 2 / 3 it is 20000 / 3 =
  // 6666 with remainder 2; twice 2 is more than 3, so the result is 6667. The rounding test holds
  // for a of zero or more, and b has to be above zero.
  __int128 n = static_cast<__int128>(a) * 10000, q = n / b, r = n % b;
  if (r * 2 > b || (r * 2 == b && q % 2 == 1)) ++q;
  return static_cast<int64_t>(q);
}

Money SubTotal(int fd, int64_t n, const uint8_t* category) {
  uint8_t record[kEntrySize];
  Money sub = 0;
  for (int64_t j = 1; j <= n; ++j) {
    PlainReadAt(fd, j, record, kEntrySize);
    if (record[8] == category[0] && record[9] == category[1]) sub = AddMoney(sub, EntryView(record).amount());
  }
  return sub;
}

void Summary(std::FILE* out, int categories, int64_t nc, const std::string& file, Money total) {
  int fd = open(file.c_str(), O_RDONLY);
  int64_t n = PlainCount(fd, kEntrySize);
  uint8_t category[kCategorySize];
  // Bars are drawn relative to the largest subtotal, so one round over the categories finds it
  // before a second round writes the lines.
  Money largest = 0;
  for (int64_t i = 1; i <= nc; ++i) {
    PlainReadAt(categories, i, category, kCategorySize);
    Money sub = SubTotal(fd, n, category);
    if (sub > largest) largest = sub;
  }
  int64_t largestShare = total == 0 ? 0 : Quotient4(largest, total);
  for (int64_t i = 1; i <= nc; ++i) {
    PlainReadAt(categories, i, category, kCategorySize);
    Money sub = SubTotal(fd, n, category);
    // Besides hiding empty categories, this protects the division below: amounts here have no
    // sign, so a subtotal other than zero means a total other than zero.
    if (sub == 0) continue;
    int64_t share = Quotient4(sub, total);
    int64_t bar = 0;
    // The largest share can itself round to 0, and then no bar is drawn.
    if (largestShare != 0) {
      // The largest category gets 34 marks and the others their proportion, ties to even. With
      // shares 5000 and 1250 the second gives 42500 / 5000 = 8 and a half, and stays at 8.
      __int128 q = static_cast<__int128>(share) * 34 / largestShare, r = static_cast<__int128>(share) * 34 % largestShare;
      if (r * 2 > largestShare || (r * 2 == largestShare && q % 2 == 1)) ++q;
      bar = static_cast<int64_t>(q);
    }
    // A share of one quarter is 2500; times 100 it is 250000, which is 25 percent counted in
    // 1/10000.
    Line(out, std::string(reinterpret_cast<char*>(category) + 2, 16) + "$" + FormatAmount(sub) +
                  FormatPlaces(" (###.## %)", share * 100) + " " + std::string(static_cast<size_t>(bar), '|'));
  }
  close(fd);
}

void Items(std::FILE* out, int categories, int64_t nc, const std::string& file) {
  int fd = open(file.c_str(), O_RDONLY);
  int64_t n = PlainCount(fd, kEntrySize);
  uint8_t category[kCategorySize], record[kEntrySize];
  for (int64_t i = 1; i <= nc; ++i) {
    PlainReadAt(categories, i, category, kCategorySize);
    bool first = true;
    for (int64_t j = 1; j <= n; ++j) {
      PlainReadAt(fd, j, record, kEntrySize);
      if (record[8] != category[0] || record[9] != category[1]) continue;
      // The heading waits for the first matching record, so a category without entries gets none.
      if (first) {
        Line(out, "");
        Line(out, " Category: " + std::string(reinterpret_cast<char*>(category) + 2, 16));
        Line(out, "");
        first = false;
      }
      LedgerEntry e = DecodeEntry(record);
      Line(out, " " + e.date + "  $" + FormatAmount(e.amount) + "  " + e.note);
    }
  }
  close(fd);
}

}  // namespace

void PlainReport(const std::string& categoryFile, const std::string& entryFile, const std::string& firstMonth,
                 const std::string& lastMonth, bool full, const std::string& userName, const std::string& date,
                 const std::string& incomeFile, const std::string& expenseFile, const std::string& output) {
  int categories = open(categoryFile.c_str(), O_RDONLY);
  int64_t nc = PlainCount(categories, kCategorySize);
  int entries = open(entryFile.c_str(), O_RDONLY);
  int64_t ne = PlainCount(entries, kEntrySize);
  double low = ReadNumber(firstMonth), high = ReadNumber(lastMonth);
  Pass(categories, nc, entries, ne, low, high, true, incomeFile);
  Money incomeTotal = Sum(incomeFile);
  Pass(categories, nc, entries, ne, low, high, false, expenseFile);
  Money expenseTotal = Sum(expenseFile);
  close(entries);

  // Binary mode keeps the CR LF that Line writes as it is.
  std::FILE* out = std::fopen(output.c_str(), "ab");
  // Takes the third and fourth characters, "26" from "2026PWL.DAT", so the entry file's name has
  // to start with the four-digit year and no folder.
  const std::string rule(78, '-'), year = entryFile.substr(2, 2);
  Line(out, "Cashflow Record for " + userName + "           Printed: " + date);
  Line(out, rule);
  Line(out, "For the period " + firstMonth + "/" + year + " through " + lastMonth + "/" + year + ", inclusive.");
  Line(out, rule);
  Line(out, "");
  Line(out, " --- Summary of money that went OUT ---");
  Line(out, "");
  Line(out, " Category              Sub Total             Graph");
  Line(out, "");
  Summary(out, categories, nc, expenseFile, expenseTotal);
  Line(out, "");
  Line(out, " Total Money OUT -> $" + FormatAmount(expenseTotal));
  Line(out, "");
  Line(out, " --- Summary of money that came IN ---");
  Line(out, "");
  Line(out, " Category              Sub Total             Graph");
  Line(out, "");
  Summary(out, categories, nc, incomeFile, incomeTotal);
  Line(out, "");
  Line(out, " Total Money IN ->  $" + FormatAmount(incomeTotal));
  Line(out, "");
  // Equal totals print neither line.
  if (incomeTotal > expenseTotal) Line(out, " a SURPLUS of    $" + FormatAmount(incomeTotal - expenseTotal));
  if (incomeTotal < expenseTotal) Line(out, " a DEFICIT of    $" + FormatAmount(expenseTotal - incomeTotal));
  if (full) {
    Line(out, "");
    Line(out, rule);
    Line(out, "                            Line items - money OUT");
    Line(out, rule);
    Items(out, categories, nc, expenseFile);
    Line(out, "");
    Line(out, rule);
    Line(out, "                            Line items - money IN");
    Line(out, rule);
    Items(out, categories, nc, incomeFile);
  }
  Line(out, "");
  Line(out, rule);
  Line(out, "         Report created with the Thistlegrange Purseworth Program");
  Line(out, rule);
  Line(out, "\f");
  std::fclose(out);
  close(categories);
}
