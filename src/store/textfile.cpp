#include "store/textfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "store/fileio.h"

namespace {
constexpr size_t kBlock = 64 * 1024;
}

TextReader::TextReader(const std::string& fileName) : fileName_(fileName), buffer_(kBlock) {
  fd_ = OpenExistingFile(fileName);
}

TextReader::~TextReader() {
  if (fd_ >= 0) close(fd_);
}

bool TextReader::Fill() {
  if (ended_) return false;
  ssize_t n;
  do {
    n = read(fd_, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) ThrowErrno(fileName_);
  used_ = static_cast<size_t>(n);
  pos_ = 0;
  if (n == 0) ended_ = true;
  return n > 0;
}

bool TextReader::StreamLine(const std::function<void(std::string_view)>& take) {
  bool got = false;      // part of a line was read
  bool heldCr = false;   // a CR that ended the last piece: the line end's, if the line ends next
  auto hand = [&](std::string_view piece, bool lineEnds) {
    if (heldCr && !(lineEnds && piece.empty())) take("\r");
    heldCr = false;
    if (!piece.empty() && piece.back() == '\r') {
      piece.remove_suffix(1);
      heldCr = !lineEnds;
    }
    if (!piece.empty()) take(piece);
  };
  while (pos_ < used_ || Fill()) {
    const char* start = buffer_.data() + pos_;
    size_t left = used_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    size_t span = lf ? static_cast<size_t>(lf - start) : left;
    const char* eof = static_cast<const char*>(std::memchr(start, 26, span));
    if (eof) {  // Ctrl+Z: the end of a DOS text file
      hand(std::string_view(start, static_cast<size_t>(eof - start)), true);
      ended_ = true;
      used_ = pos_ = 0;
      return got || eof > start;
    }
    if (lf) {
      pos_ += span + 1;
      hand(std::string_view(start, span), true);
      return true;
    }
    pos_ = used_;
    hand(std::string_view(start, span), false);
    got = true;
  }
  hand({}, true);  // the file's end ends its last line
  return got;
}

bool TextReader::ReadLine(std::string& line, size_t width) {
  line.clear();
  return StreamLine([&](std::string_view piece) {
    if (line.size() < width) line.append(piece.substr(0, width - line.size()));
  });
}

ScratchRecordWriter::ScratchRecordWriter(const std::string& fileName, size_t recordSize)
    : fileName_(fileName), recordSize_(recordSize), buffer_(kBlock) {
  fd_ = CreateScratchFile(fileName);
}

ScratchRecordWriter::~ScratchRecordWriter() {
  if (fd_ >= 0) close(fd_);
}

void ScratchRecordWriter::Write(const void* record) {
  if (used_ + recordSize_ > buffer_.size()) {
    WriteAll(fd_, buffer_.data(), used_, fileName_);
    used_ = 0;
  }
  std::memcpy(buffer_.data() + used_, record, recordSize_);
  used_ += recordSize_;
}

void ScratchRecordWriter::WriteText(const std::string& text) {
  std::string record = text.substr(0, recordSize_);
  record.resize(recordSize_, ' ');
  Write(record.data());
}

void ScratchRecordWriter::Close() {
  if (fd_ < 0) return;
  if (used_) WriteAll(fd_, buffer_.data(), used_, fileName_);
  used_ = 0;
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) ThrowErrno(fileName_);
}
