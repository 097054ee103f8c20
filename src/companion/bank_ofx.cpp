// A bank's OFX statement. libofx reads its structure: which transactions it
// holds, in which order. Each transaction's own texts (its TRNAMT, DTPOSTED,
// FITID, NAME and MEMO) are read from the file as the bank wrote them,
// because libofx gives the amount as a floating-point number, the date as a
// moment moved into the importing machine's time zone, and drops a bare `&`
// with the letter after it.
#include <dlfcn.h>
#include <fcntl.h>
#include <libofx/libofx.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "companion/arguments.h"
#include "companion/bank_files.h"
#include "companion/bank_reading.h"
#include "companion/text.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/errors.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The texts of one STMTTRN, as the file writes them.
struct OfxTexts {
  int64_t line = 0;  // of its <STMTTRN>
  std::string posted, amount, fitid, name, memo;
  bool hasPosted = false, hasAmount = false, hasFitid = false;
};

// Aggregates a transaction may hold, whose elements are not its own (a
// payee's NAME is not the transaction's).
bool IsInnerAggregate(std::string_view tag) {
  for (std::string_view name : {"PAYEE", "BANKACCTTO", "CCACCTTO", "CURRENCY", "ORIGCURRENCY", "IMAGEDATA"})
    if (tag == name) return true;
  return false;
}

// The transactions of the text, each STMTTRN's elements as they stand: an
// element's text runs to the next tag, in SGML (OFX 1.x) and XML (2.x) alike.
class OfxScan {
 public:
  explicit OfxScan(std::string_view text) : text_(text) {}

  std::vector<OfxTexts> Transactions() {
    while (NextTag()) {
      if (!open_) {
        if (!closing_ && tag_ == "STMTTRN") Open();
        continue;
      }
      if (tag_ == "STMTTRN" || tag_ == "BANKTRANLIST") {  // its end, or an unclosed one's
        Close();
        if (!closing_ && tag_ == "STMTTRN") Open();
      } else if (IsInnerAggregate(tag_)) {
        depth_ += closing_ ? (depth_ > 0 ? -1 : 0) : 1;
      } else if (!closing_ && depth_ == 0) {
        Element();
      }
    }
    if (open_) Close();
    return std::move(found_);
  }

 private:
  // The next tag's name (upper case) and whether it closes; false at the end.
  bool NextTag() {
    while (true) {
      const size_t lt = text_.find('<', at_);
      if (lt == std::string_view::npos) return false;
      MoveTo(lt);
      if (text_.compare(lt, 4, "<!--") == 0) {  // a comment may hold anything
        const size_t end = text_.find("-->", lt);
        if (end == std::string_view::npos) return false;
        MoveTo(end + 3);
        continue;
      }
      const size_t gt = text_.find('>', lt);
      if (gt == std::string_view::npos) return false;
      std::string_view inside = text_.substr(lt + 1, gt - lt - 1);
      MoveTo(gt + 1);
      if (inside.empty() || inside[0] == '?' || inside[0] == '!') continue;
      closing_ = inside[0] == '/';
      if (closing_) inside.remove_prefix(1);
      tag_ = UpperCase(Trimmed(inside.substr(0, inside.find_first_of(" \t\r\n"))));
      return true;
    }
  }

  void MoveTo(size_t to) {
    for (size_t i = at_; i < to; ++i) line_ += text_[i] == '\n';
    at_ = to;
  }

  // The text after the tag, up to the next one.
  std::string Value() const {
    const size_t end = std::min(text_.find('<', at_), text_.size());
    std::string_view value = text_.substr(at_, end - at_);
    const size_t from = value.find_first_not_of(" \t\r\n"), to = value.find_last_not_of(" \t\r\n");
    return from == std::string_view::npos ? "" : std::string(value.substr(from, to - from + 1));
  }

  void Element() {
    OfxTexts& t = found_.back();
    auto keep = [&](std::string& field, bool* has) {
      if (has != nullptr) {
        if (*has) return;
        *has = true;
      } else if (!field.empty()) {
        return;
      }
      field = Value();
    };
    if (tag_ == "DTPOSTED") keep(t.posted, &t.hasPosted);
    if (tag_ == "TRNAMT") keep(t.amount, &t.hasAmount);
    if (tag_ == "FITID") keep(t.fitid, &t.hasFitid);
    if (tag_ == "NAME") keep(t.name, nullptr);
    if (tag_ == "MEMO") keep(t.memo, nullptr);
  }

  void Open() {
    open_ = true;
    depth_ = 0;
    found_.emplace_back().line = line_;
  }
  void Close() { open_ = false; }

  std::string_view text_;
  size_t at_ = 0;
  int64_t line_ = 1;
  std::string tag_;
  bool closing_ = false;
  bool open_ = false;
  int depth_ = 0;
  std::vector<OfxTexts> found_;
};

// The entity at the start of `text` (&amp; &#233; &#xE9;) as UTF-8, and its
// length; 0 when `text` begins with a bare &, which stands for itself.
size_t Entity(std::string_view text, std::string& out) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos || semicolon > 10) return 0;
  const std::string_view name = text.substr(1, semicolon - 1);
  static const std::pair<std::string_view, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  for (const auto& [entity, meaning] : kNamed)
    if (name == entity) {
      out += meaning;
      return semicolon + 1;
    }
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  uint32_t c = 0;
  const std::string_view digits = name.substr(hex ? 2 : 1);
  for (char d : digits) {
    const int v = Digit(d) ? d - '0' : hex && AsciiUpper(d) >= 'A' && AsciiUpper(d) <= 'F' ? AsciiUpper(d) - 'A' + 10 : -1;
    if (v < 0 || c > 0x10FFFF) return 0;
    c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
  }
  if (digits.empty() || c == 0 || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  out += Utf8Of(c);
  return semicolon + 1;
}

// An element's text as UTF-8, its entities read.
std::string OfxText(const std::string& raw) {
  const std::string text = BankText(raw);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = text[i] == '&' ? Entity(std::string_view(text).substr(i), out) : 0;
    if (n == 0) out += text[i++];
    i += n;
  }
  return out;
}

// An OFX amount: an optional sign, digits and at most one decimal mark, .
// or , (".50" too); more decimals than an amount holds only as zeros.
bool ReadOfxAmount(std::string_view text, Money& amount) {
  std::string whole, decimals;
  bool marked = false;
  size_t at = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (Digit(c)) {
      (marked ? decimals : whole) += c;
    } else if ((c == '.' || c == ',') && !marked) {
      marked = true;
    } else {
      return false;
    }
  }
  if (whole.empty() && decimals.empty()) return false;
  while (decimals.size() > 4 && decimals.back() == '0') decimals.pop_back();
  std::string number(text[0] == '-' ? 1 : 0, '-');
  number += whole.empty() ? "0" : whole;
  if (!decimals.empty()) number.append(".").append(decimals);
  return ParseDecimal(number, '.', amount);
}

// A transaction's row from its texts.
BankRow OfxRow(const OfxTexts& t) {
  BankRow row;
  row.place = t.line;
  if (t.hasFitid) row.id = "FITID " + OfxText(t.fitid);
  row.dateText = OfxText(t.posted);
  row.note = JoinedNote(OfxText(t.name), OfxText(t.memo));
  // the day is the first eight digits', whatever time and zone follow
  const std::string& posted = t.posted;
  const bool dated = posted.size() >= 8 && std::all_of(posted.begin(), posted.begin() + 8, Digit);
  if (!t.hasPosted) {
    row.refused = "has no date posted (DTPOSTED)";
  } else if (!dated) {
    row.refused = "date posted (DTPOSTED) " + QuotedBankText(posted) + " does not begin YYYYMMDD";
  } else {
    row.year = std::stoi(posted.substr(0, 4));
    row.month = std::stoi(posted.substr(4, 2));
    row.day = std::stoi(posted.substr(6, 2));
  }
  if (!row.refused.empty()) return row;
  if (!t.hasAmount)
    row.refused = "has no amount (TRNAMT)";
  else if (!ReadOfxAmount(t.amount, row.amount))
    row.refused = "amount (TRNAMT) " + QuotedBankText(t.amount) +
                  " is not an amount (OFX writes a sign, digits and one . or , decimal mark)";
  return row;
}

// libofx's calls, from the library loaded when the first OFX file is read.
struct Libofx {
  decltype(&libofx_get_new_context) newContext;
  decltype(&ofx_set_transaction_cb) setTransactionCallback;
  decltype(&libofx_proc_file) processFile;
  decltype(&libofx_free_context) freeContext;
};

const Libofx& LoadLibofx() {
  static const Libofx calls = [] {
    void* library = dlopen(PW_OFX_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) throw DataError(std::string("OFX files are read through libofx: ") + dlerror());
    auto find = [&](const char* name) {
      void* symbol = dlsym(library, name);
      if (symbol == nullptr) throw DataError(std::string("libofx lacks ") + name);
      return symbol;
    };
    // libofx reports by printing; the tool names the file and the transaction itself
    for (const char* flag : {"ofx_PARSER_msg", "ofx_DEBUG_msg", "ofx_DEBUG1_msg", "ofx_DEBUG2_msg", "ofx_DEBUG3_msg",
                             "ofx_DEBUG4_msg", "ofx_DEBUG5_msg", "ofx_STATUS_msg", "ofx_INFO_msg", "ofx_WARNING_msg",
                             "ofx_ERROR_msg"})
      *static_cast<int*>(find(flag)) = 0;
    return Libofx{reinterpret_cast<decltype(&libofx_get_new_context)>(find("libofx_get_new_context")),
                  reinterpret_cast<decltype(&ofx_set_transaction_cb)>(find("ofx_set_transaction_cb")),
                  reinterpret_cast<decltype(&libofx_proc_file)>(find("libofx_proc_file")),
                  reinterpret_cast<decltype(&libofx_free_context)>(find("libofx_free_context"))};
  }();
  return calls;
}

// What libofx reads of each transaction: its FITID, when it has one.
struct LibofxRead {
  std::vector<std::string> fitids;
  int result = 0;
};

int OnTransaction(const struct OfxTransactionData data, void* context) {
  static_cast<LibofxRead*>(context)->fitids.push_back(data.fi_id_valid ? Trimmed(data.fi_id) : "");
  return 0;
}

// libofx's reading of a file.
LibofxRead ReadWithLibofx(const std::string& path) {
  const Libofx& ofx = LoadLibofx();
  LibofxRead read;
  LibofxContextPtr context = ofx.newContext();
  ofx.setTransactionCallback(context, OnTransaction, &read);
  read.result = ofx.processFile(context, path.c_str(), OFX);
  ofx.freeContext(context);
  return read;
}

// libofx's reading of the statement's text, from a file in memory: a pipe
// (standard input, a process substitution, a FIFO) gives its text only once.
LibofxRead ReadTextWithLibofx(const std::string& text, const std::string& name) {
  const int fd = memfd_create("statement.ofx", MFD_CLOEXEC);
  if (fd < 0) ThrowErrno(name);
  try {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno != EINTR) ThrowErrno(name);
      done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    const LibofxRead read = ReadWithLibofx("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    return read;
  } catch (...) {
    close(fd);
    throw;
  }
}

}  // namespace

std::string StatementText(const std::string& fileName) {
  const int fd = fileName == "-" ? STDIN_FILENO : open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(fileName);
  const std::string name = StatementName(fileName);
  std::string text;
  char block[64 * 1024];
  while (true) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      if (fd != STDIN_FILENO) close(fd);
      if (n < 0) throw FileError(error, name);
      return text;
    }
    text.append(block, static_cast<size_t>(n));
  }
}

BankRows ReadOfxStatement(const std::string& fileName) {
  const std::string name = StatementName(fileName);
  const std::string text = StatementText(fileName);
  // the text is read twice, by libofx and by the scan, which must find the same transactions
  const LibofxRead read = ReadTextWithLibofx(text, name);
  const std::vector<OfxTexts> found = OfxScan(text).Transactions();
  BankRows statement;
  if (read.fitids.empty() && read.result != 0) {
    statement.unreadable = name + ": no OFX statement that libofx can read";
    return statement;
  }
  bool same = read.fitids.size() == found.size();
  for (size_t i = 0; same && i < found.size(); ++i)
    same = read.fitids[i].empty() || !found[i].hasFitid || read.fitids[i] == OfxText(found[i].fitid);
  if (!same) {
    // an investment's trades are transactions without a STMTTRN
    statement.unreadable = name + ": libofx reads " + std::to_string(read.fitids.size()) +
                           " transactions where the file has " + std::to_string(found.size()) +
                           " STMTTRN, or in another order (trades of securities are not imported)";
    return statement;
  }
  for (const OfxTexts& t : found) statement.rows.push_back(OfxRow(t));
  return statement;
}
