/*
 * Lists the steps of history, changes the keep rule and undoes steps, wording each result as UTF-8
 * text. RunHistory stores a rule given with --keep before it reads the steps and the rule back, so
 * what it prints follows the change. RunUndo leaves the work to UndoSteps and puts the outcome
 * into words. Both name a step through StepText, so an undo describes it as the listing does, and
 * both build their whole answer before a single call of Say.
 */
#include "companion/history_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "companion/text.h"
#include "companion/year.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "store/entries.h"
#include "store/undo.h"

namespace {

std::string Code(const std::string& code) { return Cp437ToUtf8(Trim(code)); }

std::string Counted(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Divides by 1024 until the value is below it: 1536 bytes give "1.5 KiB", while 1023 stay "1023
// bytes". The bound on `unit` keeps the index inside `units`, so sizes past the last unit remain
// in TiB, however large.
std::string Size(uint64_t bytes) {
  char text[32];
  if (bytes < 1024) return Counted(static_cast<int64_t>(bytes), "byte", "bytes");
  const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

// A total that is not known shows as "?". The currency character is a single byte of code page 437
// and has to be converted, or the line would not be valid UTF-8.
std::string Total(const std::optional<Money>& total) {
  if (!total) return "?";
  return Cp437ToUtf8(std::string(1, pw.currencyChar)) + Trim(FormatAmount(*total));
}

// The figures of a step: "3 → 4  $12.00 → $24.00".
std::string Figures(const HistoryStep& s) {
  if (!s.figures) return "";
  return std::to_string(s.before.entries) + " \u2192 " + std::to_string(s.after.entries) + "  " +
         Total(s.before.total) + " \u2192 " + Total(s.after.total);
}

// How a step kept its files, when not as hard links: "(copied)", "(not kept)".
std::string HowKept(const HistoryStep& s) {
  bool copied = false, lost = false;
  for (const KeptFile& f : s.files) {
    copied |= f.how == Kept::kCopy;
    lost |= f.how == Kept::kLost;
  }
  // One file that was not kept outweighs any number of copies, as the step is then incomplete.
  return lost ? " (not kept)" : copied ? " (copied)" : "";
}

// What the newest step says of how the history keeps files here.
std::string KeptAs(const std::vector<HistoryStep>& steps) {
  // Goes from the newest step back and stops at the first file whose way of keeping is a link, a
  // copy or a loss, so older steps count only when newer ones tell nothing.
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    for (const KeptFile& f : s->files) {
      if (f.how == Kept::kLink) return "as hard links";
      if (f.how == Kept::kCopy)
        return std::string("as copies (the file system makes no hard links here: ") + std::strerror(f.error) + ")";
      if (f.how == Kept::kLost)
        return std::string("none kept (the file system made neither a hard link nor a copy: ") +
               std::strerror(f.error) + ")";
    }
  }
  // No step told anything, so hard links, the normal way, are assumed.
  return "as hard links";
}

std::string RuleText(const KeepRule& rule) {
  if (rule.KeepsNothing())
    return "no history is kept (--keep 0,0,0; --keep " + KeepRuleArgument(KeepRule{}) + " keeps it again)";
  return "kept: the last " + Counted(rule.steps, "step", "steps") + " and every step of " +
         Counted(rule.days, "day", "days") + ", within " + std::to_string(rule.times) + " times the data files";
}

std::string Line(const HistoryStep& s, size_t kindWidth) {
  char number[24];
  std::snprintf(number, sizeof number, "%6lld", static_cast<long long>(s.number));
  std::string kind = StepText(s);
  // Padding goes by characters, not bytes: "recode AB→XY" is 12 characters but 14 bytes, and
  // counting bytes would shift the columns after it.
  const size_t length = Utf8Length(kind);
  if (length < kindWidth) kind.append(kindWidth - length, ' ');
  // A step without a year gets four blanks in its place, which keeps the columns in line.
  std::string line = std::string(number) + "  " + LocalTimeText(s.time) + "  " + (s.year.empty() ? "    " : s.year) +
                     "  " + kind + "  " + Figures(s) + HowKept(s);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// The step number an undo is given: a whole number from 1.
int64_t StepNumber(const std::string& text) {
  // At most 18 digits always fit an int64_t, so std::stoll below cannot overflow.
  const bool digits = !text.empty() && text.size() <= 18 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Zero is refused because RunUndo passes 0 to UndoSteps when no step is given.
  if (!digits || std::stoll(text) == 0)
    throw UsageError("STEP must be a step's number, as history lists it, not \"" + text + "\"");
  return std::stoll(text);
}

}  // namespace

std::string StepText(const HistoryStep& s) {
  const StepDescription& w = s.what;
  switch (w.kind) {
    case StepKind::kNewEntry: return "new entry";
    case StepKind::kEdit: return "edit";
    case StepKind::kDelete: return "delete";
    case StepKind::kResort: return "re-sort";
    case StepKind::kRecode: return "recode " + Code(w.code) + "\u2192" + Code(w.newCode);
    case StepKind::kCategoryAdded: return "category " + Code(w.code) + " added";
    case StepKind::kCategoryChanged: return "category " + Code(w.code) + " changed";
    case StepKind::kCategoryRemoved: return "category " + Code(w.code) + " removed";
    case StepKind::kCategoryRemovedWithEntries: return "category " + Code(w.code) + " removed with its entries";
    case StepKind::kImport: return "import of " + w.file + " with " + Counted(s.count, "row", "rows");
    case StepKind::kMacro: return "macro " + w.file + " played with " + Counted(s.count, "entry", "entries");
    case StepKind::kSetup: return "setup";
    case StepKind::kNewYear: return "new year";
    case StepKind::kUndo: return "undo of step " + std::to_string(w.step);
    // These kinds have no wording of their own and fall through to the file's name below.
    case StepKind::kChange:
    case StepKind::kNotKept: break;
  }
  return "change of " + w.file;
}

std::string KeepRuleArgument(const KeepRule& rule) {
  return std::to_string(rule.steps) + "," + std::to_string(rule.days) + "," + std::to_string(rule.times);
}

// `rule` is written only once all three numbers are read, so a refused text leaves it as it was.
// In "100,30,10" the parts end at 3, 6 and 9. The last part runs to the end of the text, so a
// fourth number leaves a comma in it and fails the digit test, and a trailing comma leaves it
// empty.
bool ParseKeepRule(const std::string& text, KeepRule& rule) {
  int64_t numbers[3];
  size_t at = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (int i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? text.find(',', at) : text.size();
    if (end == std::string::npos) return false;
    const std::string part = text.substr(at, end - at);
    if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), digit)) return false;
    numbers[i] = std::stoll(part);
    at = end + 1;
  }
  rule = {numbers[0], numbers[1], numbers[2]};
  return true;
}

int RunHistory(const Options& options, int outFd, int) {
  const std::string year = options.Has("--year") ? options.Year() : "";
  ApplyToolSettings();
  if (options.Has("--keep")) {
    KeepRule rule;
    if (!ParseKeepRule(options.Get("--keep"), rule))
      throw UsageError("--keep must be three whole numbers STEPS,DAYS,TIMES (" + KeepRuleArgument(KeepRule{}) +
                       "), not \"" + options.Get("--keep") + "\"");
    SetKeepRule(rule);
  }
  const std::vector<HistoryStep> steps = ReadSteps();
  const std::string rule = RuleText(ReadKeepRule()) + "\n";
  if (steps.empty()) {
    Say(outFd, std::string(kHistoryFolder) + ": no step\n" + rule);
    return 0;
  }
  // The count and sizes cover the whole history; --year narrows only the lines listed below.
  std::string text = std::string(kHistoryFolder) + ": " + Counted(static_cast<int64_t>(steps.size()), "step", "steps") +
                     ", " + Size(HistorySize()) + ", " + KeptAs(steps) + "; the data files " +
                     Size(DataFilesSize()) + "\n" + rule;
  // The first pass picks the steps, newest first, and finds their widest description; the lines
  // can be padded only after that.
  size_t kindWidth = 0;
  std::vector<const HistoryStep*> shown;
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    if (!year.empty() && s->year != year) continue;
    shown.push_back(&*s);
    kindWidth = std::max(kindWidth, Utf8Length(StepText(*s)));
  }
  // Only a year can empty the list, since a history without steps has returned above.
  if (shown.empty()) text += "no step of " + year + " is kept\n";
  for (const HistoryStep* s : shown) text += Line(*s, kindWidth);
  Say(outFd, text);
  return 0;
}

int RunUndo(const Options& options, int outFd, int) {
  const std::string year = options.Has("--year") ? options.Year() : "";
  // 0 stands for no step given.
  const int64_t wanted = options.operands().empty() ? 0 : StepNumber(options.operands()[0]);
  const UndoDone done = UndoSteps(wanted, year);
  const HistoryStep& s = done.undone;
  const std::string of = s.year.empty() ? "the settings" : s.year;
  std::string text = "undid step " + std::to_string(s.number) + " of " + of + " (" + StepText(s) + ")";
  if (done.later > 0) text += " and the " + Counted(done.later, "later step", "later steps") + " of " + of;
  text += ": ";
  for (size_t i = 0; i < done.files.size(); ++i) text += (i == 0 ? "" : ", ") + done.files[i];
  text += " as before step " + std::to_string(s.number) + "\n";
  // The hint needs the undo's own step number; with 0 there is none to name, and it is left out.
  if (done.number != 0)
    text += "this undo is step " + std::to_string(done.number) + ": 'purseworth-tool undo " +
            std::to_string(done.number) + "' undoes it\n";
  Say(outFd, text);
  return 0;
}
