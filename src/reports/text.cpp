#include "reports/text.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "store/entries.h"

namespace {

const std::string kRule(78, '-');
constexpr uint8_t kScreenBar = 177;  // the medium shade block
constexpr int kBarWidth = 34;

// n / d rounded to the nearest whole number, halves to even (n >= 0, d > 0).
int64_t RoundedQuotient(__int128 n, __int128 d) {
  __int128 q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && (q & 1))) ++q;
  return static_cast<int64_t>(q);
}

// Each group of three digits, as text.
struct ThreeDigits {
  char digits[1000][3];
  constexpr ThreeDigits() : digits() {
    for (int i = 0; i < 1000; ++i) {
      digits[i][0] = static_cast<char>('0' + i / 100);
      digits[i][1] = static_cast<char>('0' + i / 10 % 10);
      digits[i][2] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr ThreeDigits kThree;

// The 14 characters of the amount field of an amount of zero or more, the
// same text as FormatAmount, made without allocating, as a full report has
// one per entry; false when the amount is too wide for the field.
bool AmountFits(Money amount) {
  // to two decimals, halves away from zero, as FormatAmount rounds
  return amount >= 0 && (static_cast<uint64_t>(amount) + 50) / 100 <= 9'999'999'999u;
}
[[gnu::always_inline]] inline bool AmountField(Money amount, char* field) {
  if (!AmountFits(amount)) return false;
  const uint64_t cents = (static_cast<uint64_t>(amount) + 50) / 100;
  uint64_t whole = cents / 100;
  std::memcpy(field, "              ", 14);
  std::memcpy(field + 12, kThree.digits[cents - whole * 100] + 1, 2);
  field[11] = '.';
  char* at = field + 11;  // where the digits before it end
  for (; whole >= 1000; whole /= 1000) {
    at -= 3;
    std::memcpy(at, kThree.digits[whole % 1000], 3);
    *--at = ',';
  }
  // the leading group, without its leading zeros
  const char* group = kThree.digits[whole];
  if (whole >= 100) {
    std::memcpy(at - 3, group, 3);
  } else if (whole >= 10) {
    std::memcpy(at - 2, group + 1, 2);
  } else {
    at[-1] = group[2];
  }
  return true;
}

// An item line's length, CR LF included, when its amount fits its field,
// and room for the longest: one whose amount is too wide for it, written whole.
constexpr size_t kItemLine = 70;
constexpr size_t kLongestItemLine = 128;

// The line of an amount too wide for its field, written whole: seldom, and
// kept out of the way of the usual line.
[[gnu::noinline]] size_t WideItemLine(const EntryView& entry, Money amount, char currency, char* line) {
  std::string wide = " ";
  wide.append(entry.date()).append("  ").append(1, currency).append(FormatAmount(amount)).append("  ");
  wide.append(entry.note()).append("\r\n");
  std::memcpy(line, wide.data(), wide.size());
  return wide.size();
}

// Writes an entry's item line with its CR LF into `line` (kLongestItemLine
// bytes at least): the date, its amount made positive, the note; returns
// its length.
[[gnu::always_inline]] inline size_t ItemLine(const EntryView& entry, Money amount, char currency, char* line) {
  if (!AmountField(amount, line + 12)) return WideItemLine(entry, amount, currency, line);
  line[0] = ' ';
  std::memcpy(line + 1, entry.date().data(), kDateSize);
  line[9] = line[10] = ' ';
  line[11] = currency;
  line[26] = line[27] = ' ';
  std::memcpy(line + 28, entry.note().data(), kNoteSize);
  line[68] = '\r';
  line[69] = '\n';
  return kItemLine;
}

// Writes the item lines of a run of a group's entries, in the order of the
// entry file, made straight into the output's block while it has room for
// the longest. A group's entries lie far apart in the file: each is asked
// of memory some entries ahead of its line, so that the waits for them overlap.
void WriteItemLines(ReportOutput& out, const MappedRecords& records, std::span<const uint32_t> items, char currency) {
  constexpr size_t kAhead = 32;
  auto line = [&](size_t i, char* at) {
    if (i + kAhead < items.size()) __builtin_prefetch(records.record(items[i + kAhead]));
    const EntryView e(records.record(items[i]));
    const Money amount = e.amount();
    return ItemLine(e, amount < 0 ? -amount : amount, currency, at);
  };
  for (size_t i = 0; i < items.size();) {
    const std::span<char> room = out.BlockRoom();
    if (room.size() < kLongestItemLine) {  // made apart, and written as any line
      char apart[kLongestItemLine];
      const size_t n = line(i++, apart);
      out.WriteLine(std::string_view(apart, n - 2));
      continue;
    }
    char* at = room.data();
    for (char* const last = at + room.size() - kLongestItemLine; i < items.size() && at <= last; ++i) at += line(i, at);
    out.Took(static_cast<size_t>(at - room.data()));
  }
}

// The summary of one section: a line per category whose sub total is not zero.
void WriteSummary(ReportOutput& out, const ReportEntries& staged, const ReportSection& section, char currency,
                  uint8_t bar) {
  Money largest = 0;
  for (size_t i = 0; i < staged.categories.size(); ++i) largest = std::max(largest, SubTotal(staged, section, i));
  const int64_t largestShare = ReportShare(largest, section.total);
  for (size_t i = 0; i < staged.categories.size(); ++i) {
    Money sub = SubTotal(staged, section, i);
    if (sub == 0) continue;
    int64_t share = ReportShare(sub, section.total);
    int64_t barLength = 0;
    if (largestShare != 0)  // else the division overflows and is skipped
      barLength = RoundedQuotient(static_cast<__int128>(share) * kBarWidth, largestShare);
    std::string line = Fit(staged.categories[i].name, kNameSize) + currency + FormatAmount(sub);
    line += FormatPlaces(" (###.## %)", share * 100);
    line += ' ';
    line.append(static_cast<size_t>(barLength), static_cast<char>(bar));
    out.WriteLine(line);
  }
}

}  // namespace

Money SubTotal(const ReportEntries& staged, const ReportSection& section, size_t category) {
  const auto g = static_cast<size_t>(staged.groupOf[category]);
  return section.groupSum[g] * staged.standings[g];
}

int64_t ReportShare(Money part, Money total) {
  if (total == 0) return 0;  // the division overflows and is skipped
  return RoundedQuotient(static_cast<__int128>(part) * 10000, total);
}

void WriteReport(ReportOutput& out, const ReportRequest& request, const ReportEntries& staged,
                 const std::string& note) {
  const bool screen = request.destination.kind == ReportDestination::kScreen;
  const uint8_t bar = screen ? kScreenBar : '|';
  const std::string year = request.year.substr(2, 2);
  const std::string currency(1, request.currency);
  out.WriteLine("Cashflow Record for " + Fit(request.userName, 28) + "           Printed: " + TheConsole().SystemDate());
  out.WriteLine(kRule);
  out.WriteLine("For the period " + MonthDigits(request.firstMonth) + "/" + year + " through " +
                MonthDigits(request.lastMonth) + "/" + year + ", inclusive.");
  out.WriteLine(kRule);
  out.WriteLine("");
  if (!Trim(note).empty()) {
    out.WriteLine(note);
    out.WriteLine("");
  }
  const std::string columns = " Category              Sub Total             Graph";
  for (const ReportSection* section : {&staged.expense, &staged.income}) {
    bool in = section == &staged.income;
    out.WriteLine(in ? " --- Summary of money that came IN ---" : " --- Summary of money that went OUT ---");
    out.WriteLine("");
    out.WriteLine(columns);
    out.WriteLine("");
    WriteSummary(out, staged, *section, request.currency, bar);
    out.WriteLine("");
    std::string total = in ? " Total Money IN ->  " : " Total Money OUT -> ";
    total += request.currency;
    total += FormatAmount(section->total);
    out.WriteLine(total);
    out.WriteLine("");
  }
  const Money income = staged.income.total, expense = staged.expense.total;
  if (income > expense) out.WriteLine(" a SURPLUS of    " + currency + FormatAmount(income - expense));
  if (income < expense) out.WriteLine(" a DEFICIT of    " + currency + FormatAmount(expense - income));
  if (request.kind == ReportKind::kFull) {
    // every entry of a section under the heading of its category
    for (const ReportSection* section : {&staged.expense, &staged.income}) {
      out.WriteLine("");
      out.WriteLine(kRule);
      out.WriteLine(section == &staged.income ? "                            Line items - money IN"
                                              : "                            Line items - money OUT");
      out.WriteLine(kRule);
      for (size_t i = 0; i < staged.categories.size(); ++i) {
        auto g = static_cast<size_t>(staged.groupOf[i]);
        if (section->groupCount[g] == 0) continue;
        out.WriteLine("");
        out.WriteLine(" Category: " + Fit(staged.categories[i].name, kNameSize));
        out.WriteLine("");
        for (int copy = 0; copy < staged.standings[g]; ++copy)
          for (std::span<const uint32_t> run : staged.Items(*section, g))
            WriteItemLines(out, *staged.entries, run, request.currency);
      }
    }
  }
  out.WriteLine("");
  out.WriteLine(kRule);
  out.WriteLine("         Report created with the Thistlegrange Purseworth Program");
  out.WriteLine(kRule);
  if (!screen) out.WriteLine("\f");
  out.Close();
}
