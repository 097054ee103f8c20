#include "store/report_text.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/console.h"
#include "store/entries.h"
#include "store/globals.h"

namespace {

const std::string kRule(78, '-');
constexpr uint8_t kScreenBar = 177;  // the medium shade block
constexpr int kBarWidth = 34;

// n / d rounded to the nearest whole number, halves to even (n >= 0, d > 0).
int64_t RoundedQuotient(__int128 n, __int128 d) {
  // 5 / 2 has q = 2 and r = 1, an exact half with q even, and stays 2; 7 / 2 has q = 3, odd, and
  // becomes 4.
  __int128 q = n / d, r = n % d;
  if (2 * r > d || (2 * r == d && (q & 1))) ++q;
  return static_cast<int64_t>(q);
}

std::string Currency() { return std::string(1, pw.currencyChar); }

// The summary of one section: a line per category whose sub total is not zero.
void WriteSummary(ReportOutput& out, const ReportEntries& staged, const ReportSection& section, uint8_t bar) {
  Money largest = 0;
  for (size_t i = 0; i < staged.categories.size(); ++i) largest = std::max(largest, SubTotal(staged, section, i));
  // Bars are scaled to the largest share, not to 100 %, so the biggest category fills all 34
  // places. With a largest share of 5000, a share of 1250 gives 8.5 and, halves to even, 8 places.
  const int64_t largestShare = ReportShare(largest, section.total);
  for (size_t i = 0; i < staged.categories.size(); ++i) {
    Money sub = SubTotal(staged, section, i);
    if (sub == 0) continue;
    int64_t share = ReportShare(sub, section.total);
    int64_t barLength = 0;
    if (largestShare != 0)  // else the division overflows and is skipped
      barLength = RoundedQuotient(static_cast<__int128>(share) * kBarWidth, largestShare);
    std::string line = Fit(staged.categories[i].name, kNameSize) + Currency() + FormatAmount(sub);
    // A quarter of the total is a share of 2500, passed on as 250000, which is 25 in units of
    // 1/10000.
    line += FormatPlaces(" (###.## %)", share * 100);
    line += ' ';
    line.append(static_cast<size_t>(barLength), static_cast<char>(bar));
    out.WriteLine(line);
  }
}

// The line items of a full report: a run of pieces, each a line of text or
// item lines of a section's group, whose places in the text are known before
// any is made, so that parts of it can be made apart.
class LineItems {
 public:
  explicit LineItems(const ReportEntries& staged) : staged_(staged) {}
  void Line(std::string line) {
    line += "\r\n";
    Add({std::move(line)});
  }
  // Every item line of a group; those too wide for the fields as lines of text.
  void Items(const ReportSection& section, size_t group) {
    const size_t count = section.groupEntries[group].size();
    size_t from = 0;
    for (uint32_t wide : section.groupWideLines[group]) {
      Run(section, group, from, wide);
      char line[kLongestItemLine];
      Add({std::string(line, FormatItemLines(staged_, section, group, wide, wide + 1, line))});
      from = wide + 1;
    }
    Run(section, group, from, count);
  }
  uint64_t size() const { return size_; }
  // Bytes `from` to `to` - 1 of the text at `at`; the lines they begin and
  // end inside are written whole, reaching before and after them.
  void Make(uint64_t from, uint64_t to, char* at) const {
    size_t p = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin()) - 1;
    for (; p < pieces_.size() && starts_[p] < to; ++p) {
      const Piece& piece = pieces_[p];
      char* const begins = at - static_cast<ptrdiff_t>(from) + static_cast<ptrdiff_t>(starts_[p]);
      if (!piece.section) {
        std::memcpy(begins, piece.line.data(), piece.line.size());
        continue;
      }
      // its lines from the one byte `from` is in to the one byte `to` - 1 is in
      const uint64_t within = from > starts_[p] ? from - starts_[p] : 0;
      const size_t first = static_cast<size_t>(within / kItemLineLength);
      const size_t last = std::min(piece.to - piece.from,
                                   static_cast<size_t>((to - starts_[p] + kItemLineLength - 1) / kItemLineLength));
      FormatItemLines(staged_, *piece.section, piece.group, piece.from + first, piece.from + last,
                      begins + first * kItemLineLength);
    }
  }

 private:
  struct Piece {
    std::string line;
    const ReportSection* section = nullptr;
    size_t group = 0, from = 0, to = 0;
  };
  void Run(const ReportSection& section, size_t group, size_t from, size_t to) {
    if (from < to) Add({"", &section, group, from, to});
  }
  void Add(Piece piece) {
    starts_.push_back(size_);
    size_ += piece.section ? (piece.to - piece.from) * kItemLineLength : piece.line.size();
    pieces_.push_back(std::move(piece));
  }
  const ReportEntries& staged_;
  std::vector<Piece> pieces_;
  std::vector<uint64_t> starts_;  // per piece, where it begins in the text
  uint64_t size_ = 0;
};

}  // namespace

Money SubTotal(const ReportEntries& staged, const ReportSection& section, size_t category) {
  const auto g = static_cast<size_t>(staged.groupOf[category]);
  // A code standing twice with a group sum of 50 gives 100 on each of its two lines.
  return section.groupSum[g] * staged.standings[g];
}

int64_t ReportShare(Money part, Money total) {
  if (total == 0) return 0;  // the division overflows and is skipped
  // Widened first, so that the product cannot overflow 64 bits. A part of 1 in a total of 3 gives
  // 3333, shown as 33.33 %.
  return RoundedQuotient(static_cast<__int128>(part) * 10000, total);
}

void WriteReport(ReportOutput& out, const ReportRequest& request, ReportEntries& staged,
                 const std::string& note) {
  const bool screen = request.destination.kind == ReportDestination::kScreen;
  const uint8_t bar = screen ? kScreenBar : '|';
  const std::string year = pw.openYear.substr(2, 2);
  out.WriteLine("Cashflow Record for " + Fit(pw.userName, 28) + "           Printed: " + TheConsole().SystemDate());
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
    WriteSummary(out, staged, *section, bar);
    out.WriteLine("");
    std::string total = in ? " Total Money IN ->  " : " Total Money OUT -> ";
    total += pw.currencyChar;
    total += FormatAmount(section->total);
    out.WriteLine(total);
    out.WriteLine("");
  }
  const Money income = staged.income.total, expense = staged.expense.total;
  if (income > expense) out.WriteLine(" a SURPLUS of    " + Currency() + FormatAmount(income - expense));
  if (income < expense) out.WriteLine(" a DEFICIT of    " + Currency() + FormatAmount(expense - income));
  if (request.kind == ReportKind::kFull) {
    // every entry of a section under the heading of its category
    LineItems items(staged);
    for (const ReportSection* section : {&staged.expense, &staged.income}) {
      items.Line("");
      items.Line(kRule);
      items.Line(section == &staged.income ? "                            Line items - money IN"
                                           : "                            Line items - money OUT");
      items.Line(kRule);
      for (size_t i = 0; i < staged.categories.size(); ++i) {
        auto g = static_cast<size_t>(staged.groupOf[i]);
        if (section->groupCount[g] == 0) continue;
        items.Line("");
        items.Line(" Category: " + Fit(staged.categories[i].name, kNameSize));
        items.Line("");
        for (int copy = 0; copy < staged.standings[g]; ++copy) items.Items(*section, g);
      }
    }
    // the mapping goes while the last of the text is written
    out.WriteText(
        items.size(), [&](uint64_t from, uint64_t to, char* at) { items.Make(from, to, at); },
        [&] { staged.entryRecords.reset(); });
  }
  out.WriteLine("");
  out.WriteLine(kRule);
  out.WriteLine("         Report created with the Thistlegrange Purseworth Program");
  out.WriteLine(kRule);
  if (!screen) out.WriteLine("\f");
  out.Close();
}
