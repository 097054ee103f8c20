#include "companion/csv_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "companion/text.h"
#include "platform/errors.h"

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int kCtrlZ = 0x1A;

}  // namespace

CsvReader::CsvReader(const std::string& fileName, char separator)
    : name_(StatementName(fileName)), separator_(separator) {
  if (fileName == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) ThrowErrno(fileName);
    ownsFd_ = true;
  }
  buffer_.resize(kBlock);
}

CsvReader::CsvReader(std::string_view text, char separator) : separator_(separator), text_(text), ended_(true) {}

CsvReader::~CsvReader() {
  if (ownsFd_) close(fd_);
}

bool CsvReader::Fill() {
  if (ended_) return false;
  while (true) {
    ssize_t n = read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(name_);
    if (n == 0) {
      ended_ = true;
      return false;
    }
    text_ = std::string_view(buffer_.data(), static_cast<size_t>(n));
    return true;
  }
}

int CsvReader::Peek() {
  if (text_.empty() && !Fill()) return -1;
  const int c = static_cast<uint8_t>(text_[0]);
  if (c == kCtrlZ) {  // the end of a DOS file: nothing behind it is read
    text_ = {};
    ended_ = true;
    return -1;
  }
  return c;
}

int CsvReader::Get() {
  const int c = Peek();
  if (c >= 0) text_.remove_prefix(1);
  return c;
}

bool CsvReader::Next(CsvRow& row) {
  if (!started_) {
    started_ = true;
    // a byte order mark comes whole in the first block of any file
    if (text_.empty()) Fill();
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }
  row.columns = 0;
  // empty lines make no rows
  int c;
  while ((c = Peek()) == '\n' || c == '\r') {
    Get();
    if (c == '\n') ++line_;
  }
  if (c < 0) return false;
  row.line = line_;
  // The fields are copied into the strings of the row before, into the
  // memory they have already.
  size_t kept = 0;
  field_.clear();
  auto keep = [&](int ch) {
    if (field_.size() < kCsvFieldKept) field_ += static_cast<char>(ch);
  };
  auto endField = [&] {
    if (kept < kCsvColumnsKept) {
      if (kept == row.fields.size())
        row.fields.push_back(field_);
      else
        row.fields[kept] = field_;
      ++kept;
    }
    ++row.columns;
    field_.clear();
  };
  auto endRow = [&] {
    endField();
    row.fields.resize(kept);
  };
  bool fieldStart = true;  // only a quote that opens a field quotes it
  while (true) {
    c = Get();
    if (c < 0 || c == '\n') {
      endRow();
      if (c == '\n') ++line_;
      return true;
    }
    if (c == '"' && fieldStart) {
      const int64_t opened = line_;
      while (true) {
        c = Get();
        if (c < 0) {
          unclosedQuoteLine_ = opened;
          endRow();
          return true;
        }
        if (c == '"' && Peek() == '"') {
          Get();
          keep('"');
        } else if (c == '"') {
          break;
        } else {
          if (c == '\n') ++line_;
          keep(c);
        }
      }
      fieldStart = false;
      continue;
    }
    if (c == separator_) {
      endField();
      fieldStart = true;
      continue;
    }
    if (c == '\r' && Peek() == '\n') continue;  // the LF ends the row
    keep(c);
    fieldStart = false;
    // the rest of the field in the buffer at once, up to a byte that means something
    size_t n = 0;
    while (n < text_.size() && text_[n] != separator_ && text_[n] != '\n' && text_[n] != '\r' && text_[n] != kCtrlZ)
      ++n;
    field_.append(text_.data(), std::min(n, kCsvFieldKept - std::min(field_.size(), kCsvFieldKept)));
    text_.remove_prefix(n);
  }
}

std::vector<CsvRow> ParseCsv(std::string_view text, char separator) {
  std::vector<CsvRow> rows;
  CsvReader reader(text, separator);
  CsvRow row;
  while (reader.Next(row)) rows.push_back(row);
  return rows;
}
