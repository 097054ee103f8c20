#include "reports/text.h"

#include <algorithm>
#include <deque>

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
    // every entry of a section under the heading of its category, written
    // from the lines the pass made
    std::deque<std::string> headings;
    std::vector<std::string_view> items;
    auto line = [&](std::string text) { items.push_back(headings.emplace_back(std::move(text) + "\r\n")); };
    for (const ReportSection* section : {&staged.expense, &staged.income}) {
      line("");
      line(kRule);
      line(section == &staged.income ? "                            Line items - money IN"
                                     : "                            Line items - money OUT");
      line(kRule);
      for (size_t i = 0; i < staged.categories.size(); ++i) {
        auto g = static_cast<size_t>(staged.groupOf[i]);
        if (section->groupCount[g] == 0) continue;
        line("");
        line(" Category: " + Fit(staged.categories[i].name, kNameSize));
        line("");
        for (int copy = 0; copy < staged.standings[g]; ++copy)
          items.insert(items.end(), section->groupLines[g].begin(), section->groupLines[g].end());
      }
    }
    out.WriteText(items);
  }
  out.WriteLine("");
  out.WriteLine(kRule);
  out.WriteLine("         Report created with the Thistlegrange Purseworth Program");
  out.WriteLine(kRule);
  if (!screen) out.WriteLine("\f");
  out.Close();
}
