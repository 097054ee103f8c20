/*
 * Draws the open year's cash flow as one SVG document: bars of money in and out for each month,
 * the totals, and a ranking of expense categories. DrawChart stages the report entries once, picks
 * the ranked categories and sizes the layout by their number before it draws. Each part is then a
 * function returning its piece of SVG text; the heading's piece opens the svg element, DrawChart
 * closes it, and the pieces are joined in the order they are painted. The year, the user's name,
 * the currency character and the file names come from the shared `pw`.
 */
#include "companion/chart.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "reports/staging.h"
#include "reports/text.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/fileio.h"

namespace {

// The colours of the program's screens (the CGA palette).
constexpr const char* kBlue = "#0000AA";       // the main screen's background
constexpr const char* kWhite = "#FFFFFF";      // its text, and money in
constexpr const char* kGrey = "#AAAAAA";       // the function bar
constexpr const char* kRed = "#AA0000";        // the function bar's text
constexpr const char* kLightRed = "#FF5555";   // money out
constexpr const char* kCyan = "#55FFFF";       // the pop-up screens' text
constexpr const char* kYellow = "#FFFF55";     // the secondary highlight
constexpr int kWidth = 800;
constexpr int kTopTen = 10;
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Works byte by byte, which leaves UTF-8 whole because the bytes of its longer characters are
// never ASCII. The ampersands it adds are not read again, but a second call on its result would
// escape them twice.
std::string Escaped(std::string_view utf8) {
  std::string text;
  for (char c : utf8) {
    if (c == '&') text += "&amp;";
    else if (c == '<') text += "&lt;";
    else if (c == '>') text += "&gt;";
    else if (c == '"') text += "&quot;";
    else text += c;
  }
  return text;
}

// Code page 437 text as the screens show it, escaped for XML.
std::string Shown(std::string_view cp437) { return Escaped(Cp437ToUtf8(Trim(cp437))); }

// An amount as the report writes it, without its blanks, behind the currency character.
std::string Amount(Money amount) { return Shown(std::string(1, pw.currencyChar)) + Escaped(Trim(FormatAmount(amount))); }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// An element of text; `kind` its class, which names what its figure is.
std::string Text(double x, double y, const std::string& text, const char* kind, const char* fill,
                 const char* anchor = "start", int size = 13, const std::string& more = "") {
  // `text` and `more` go in as they are, so callers pass text already escaped, by Shown() or
  // Amount() for instance; `more` holds further attributes and starts with a blank.
  return "<text class=\"" + std::string(kind) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" fill=\"" + fill +
         "\" font-size=\"" + std::to_string(size) + "\" text-anchor=\"" + anchor + "\"" + more + ">" + text +
         "</text>\n";
}

std::string Rect(double x, double y, double width, double height, const char* fill, const char* kind = "") {
  std::string rect = "<rect";
  // An empty `kind` leaves the class attribute out, as for the background and the legend's
  // squares.
  if (*kind) rect += " class=\"" + std::string(kind) + "\"";
  return rect + " x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) + "\" height=\"" +
         Number(height) + "\" fill=\"" + fill + "\"/>\n";
}

// The ten largest expense categories, in the summary's order among equals.
std::vector<size_t> LargestExpenses(const ReportEntries& staged) {
  const ReportSection& out = staged.expense;
  // Holds indexes into staged.categories rather than copies, so Ranking() can look up both name
  // and subtotal.
  std::vector<size_t> order(staged.categories.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return SubTotal(staged, out, a) > SubTotal(staged, out, b); });
  while (!order.empty() && SubTotal(staged, out, order.back()) == 0) order.pop_back();
  // Cut only after sorting and after the zeros at the end are dropped, so fewer than ten can
  // remain, or none.
  if (order.size() > kTopTen) order.resize(kTopTen);
  return order;
}

// Where the chart's parts stand, from the top: the heading, the months'
// bars (the tallest bar's amount stands above it, up to 80 pixels), the
// totals, the ranking of `rows` categories.
struct Layout {
  explicit Layout(size_t rows)
      : height(static_cast<int>(rankTop + 30 + rowHeight * static_cast<double>(std::max<size_t>(rows, 1)))) {}
  // Members are initialised in the order they are declared, so each may use those before it:
  // monthsBottom is 360, totalsTop 420 and rankTop 510.
  const double monthsTop = 160, monthsHeight = 200, monthsBottom = monthsTop + monthsHeight;
  const double totalsTop = monthsBottom + 60, rankTop = totalsTop + 90, rowHeight = 24;
  // Must stay declared after rankTop and rowHeight, which its initialiser reads. Ten rows give 510
  // + 30 + 240 = 780; no rows give 564, the same as one, which leaves room for the line saying
  // that no money went out.
  const int height;
};

// The document's start, its title, the background and the heading with the period.
std::string Heading(const Layout& layout, int firstMonth, int lastMonth) {
  const int height = layout.height;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                    std::to_string(kWidth) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(kWidth) + " " + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\">\n";
  // The year's third and fourth characters, "26" of "2026"; substr throws if openYear has fewer
  // than two characters.
  const std::string period = MonthDigits(firstMonth) + "/" + pw.openYear.substr(2, 2) + " through " +
                             MonthDigits(lastMonth) + "/" + pw.openYear.substr(2, 2);
  svg += "<title>Cash flow " + pw.openYear + ", " + period + "</title>\n";
  // SVG paints in document order, so the background has to come before everything else.
  svg += Rect(0, 0, kWidth, height, kBlue);
  svg += Rect(0, 0, kWidth, 28, kGrey);
  svg += Text(12, 19, "Cashflow Record for " + Shown(pw.userName) + " - " + pw.openYear, "heading", kRed, "start", 15);
  svg += Text(12, 52, "For the period " + period + ", inclusive.", "period", kWhite);
  return svg;
}

// Money in and out per month, side by side, on one scale, under their legend.
std::string MonthBars(const ReportEntries& staged, const Layout& layout, int firstMonth, int lastMonth) {
  const ReportSection &in = staged.income, &out = staged.expense;
  // Starts at 1 so that a period without any money does not divide by zero below.
  Money largest = 1;
  for (int m = firstMonth; m <= lastMonth; ++m) largest = std::max({largest, in.monthSum[m], out.monthSum[m]});
  const int months = lastMonth - firstMonth + 1;
  // Twelve months give slots of 63.3 and bars of 22.8; a single month has a slot of 760, and its
  // bars stop at 26. At 0.36 of the slot each, a month's two bars stay clear of its neighbours'.
  const double slot = (kWidth - 40.0) / months, bar = std::min(26.0, slot * 0.36);
  std::string svg = Rect(kWidth - 250, 42, 12, 12, kWhite);
  svg += Text(kWidth - 232, 52, "Money IN", "legend", kWhite, "start", 12);
  svg += Rect(kWidth - 140, 42, 12, 12, kLightRed);
  svg += Text(kWidth - 122, 52, "Money OUT", "legend", kLightRed, "start", 12);
  for (int m = firstMonth; m <= lastMonth; ++m) {
    // The middle of the month's slot: money in stands one unit to its left, money out one unit to
    // its right.
    const double x = 20 + slot * (m - firstMonth) + slot / 2;
    svg += "<g class=\"month\" id=\"month-" + MonthDigits(m) + "\">\n";
    for (const ReportSection* section : {&in, &out}) {
      const bool income = section == &in;
      const Money amount = section->monthSum[m];
      // With a largest sum of 1000, a sum of 500 is 100 high. As y grows downwards, its bar starts
      // at 360 - 100 = 260 and ends on the baseline.
      const double h = layout.monthsHeight * static_cast<double>(amount) / static_cast<double>(largest);
      const double left = income ? x - bar - 1 : x + 1;
      svg += Rect(left, layout.monthsBottom - h, bar, h, income ? kWhite : kLightRed, income ? "in" : "out");
      const double labelX = left + bar / 2 + 4, labelY = layout.monthsBottom - h - 4;
      // Turned about its own starting point, the amount reads upwards from just above the bar; the
      // 4 added to labelX brings the turned text near the bar's middle.
      svg += Text(labelX, labelY, Amount(amount), income ? "in-amount" : "out-amount", income ? kWhite : kLightRed,
                  "start", 10, " transform=\"rotate(-90 " + Number(labelX) + " " + Number(labelY) + ")\"");
    }
    svg += Text(x, layout.monthsBottom + 16, kMonths[m - 1], "month-name", kCyan, "middle", 12);
    svg += "</g>\n";
  }
  svg += Rect(20, layout.monthsBottom, kWidth - 40, 1, kCyan);
  return svg;
}

// The totals and the surplus or deficit, as the report ends them.
std::string Totals(const ReportEntries& staged, const Layout& layout) {
  const ReportSection &in = staged.income, &out = staged.expense;
  const double top = layout.totalsTop;
  std::string svg = Text(20, top, "Total Money IN ->  " + Amount(in.total), "total-in", kWhite);
  svg += Text(20, top + 20, "Total Money OUT -> " + Amount(out.total), "total-out", kLightRed);
  // Equal totals write neither line, and the smaller is always taken from the larger, so the
  // amount shown is positive.
  if (in.total > out.total) svg += Text(20, top + 44, "a SURPLUS of " + Amount(in.total - out.total), "surplus", kYellow);
  if (in.total < out.total) svg += Text(20, top + 44, "a DEFICIT of " + Amount(out.total - in.total), "deficit", kYellow);
  return svg;
}

// The largest expense categories, each with its bar, share and amount.
std::string Ranking(const ReportEntries& staged, const Layout& layout, const std::vector<size_t>& order) {
  const ReportSection& out = staged.expense;
  std::string svg = Text(20, layout.rankTop, "The largest expense categories", "ranking", kCyan, "start", 14);
  // The 1 is only a placeholder: without categories the loop below does not run.
  const Money top = order.empty() ? 1 : SubTotal(staged, out, order[0]);
  for (size_t r = 0; r < order.size(); ++r) {
    const size_t i = order[r];
    const Money sub = SubTotal(staged, out, i);
    const double y = layout.rankTop + 30 + layout.rowHeight * static_cast<double>(r);
    // The largest category gets the full 330; one with half its subtotal gets 165, and its share
    // is then written at x = 170 + 165 + 8 = 343.
    const double w = 330.0 * static_cast<double>(sub) / static_cast<double>(top);
    char share[48];
    // Hundredths of a percent: 1234 prints as 12.34 % and 5 as 0.05 %. The share is of all money
    // out, not of the categories listed, so the column may add up to less than 100.
    const int64_t s = ReportShare(sub, out.total);
    std::snprintf(share, sizeof share, "%lld.%02lld %%", static_cast<long long>(s / 100), static_cast<long long>(s % 100));
    svg += "<g class=\"category\">\n";
    svg += Text(20, y, Shown(staged.categories[i].name), "name", kWhite);
    svg += Rect(170, y - 13, w, 16, kLightRed, "share-bar");
    svg += Text(170 + w + 8, y, share, "share", kCyan);
    svg += Text(kWidth - 20, y, Amount(sub), "amount", kWhite, "end");
    svg += "</g>\n";
  }
  if (order.empty()) svg += Text(20, layout.rankTop + 30, "no money went out", "none", kWhite);
  return svg;
}

}  // namespace

void DrawChart(int firstMonth, int lastMonth, const std::function<void(std::string_view)>& sink) {
  // Checked before anything is staged, so a missing category file ends in an error naming it and
  // the sink receives nothing.
  if (!FileExists(pw.categoryFileName)) throw FileError(ENOENT, pw.categoryFileName);
  ReportRequest request = OpenYearReportRequest();
  request.categories = AllCategories(pw.categoryFileName);
  request.firstMonth = firstMonth;
  request.lastMonth = lastMonth;
  const ReportEntries staged = StageReportEntries(request, pw.entryFileName, false);
  const std::vector<size_t> order = LargestExpenses(staged);
  const Layout layout(order.size());
  // The sink is called once, with the whole document. The text is a temporary, so a sink that
  // needs it after returning must copy it.
  sink(Heading(layout, firstMonth, lastMonth) + MonthBars(staged, layout, firstMonth, lastMonth) +
       Totals(staged, layout) + Ranking(staged, layout, order) + "</svg>\n");
}
