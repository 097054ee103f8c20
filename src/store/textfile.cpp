#include "store/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/fileio.h"

namespace {
constexpr size_t kBlock = 64 * 1024;

// Whether the text of the open file (up to a Ctrl+Z) is valid UTF-8 holding a
// character beyond ASCII; read a block at a time, without moving the file's offset.
bool IsUtf8Text(int fd, const std::string& fileName) {
  std::vector<char> block(kBlock);
  std::string unchecked;  // a character the end of the last block cut, then this block
  bool beyondAscii = false;
  off_t offset = 0;
  while (true) {
    ssize_t n = pread(fd, block.data(), block.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(fileName);
    }
    offset += n;
    std::string_view bytes(block.data(), static_cast<size_t>(n));
    bool last = n == 0;
    if (size_t end = bytes.find('\x1a'); end != std::string_view::npos) {
      bytes = bytes.substr(0, end);
      last = true;
    }
    unchecked.append(bytes);
    size_t i = 0;
    while (i < unchecked.size()) {
      char32_t cp = 0;
      int len = DecodeUtf8(std::string_view(unchecked).substr(i), cp);
      if (len == 0) return false;
      if (len < 0) break;  // goes on in the next block, if there is one
      beyondAscii = beyondAscii || cp >= 0x80;
      i += static_cast<size_t>(len);
    }
    unchecked.erase(0, i);
    if (last) return unchecked.empty() && beyondAscii;
  }
}

}  // namespace

TextReader::TextReader(const std::string& fileName) : fileName_(fileName), buffer_(kBlock) {
  fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(fileName);
  utf8_ = IsUtf8Text(fd_, fileName);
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

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  bool got = false;  // part of a line was read
  while (pos_ < used_ || Fill()) {
    const char* start = buffer_.data() + pos_;
    size_t left = used_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
    size_t span = lf ? static_cast<size_t>(lf - start) : left;
    const char* eof = static_cast<const char*>(std::memchr(start, 26, span));
    if (eof) {  // Ctrl+Z: the end of a DOS text file
      line.append(start, static_cast<size_t>(eof - start));
      got = got || eof > start;
      ended_ = true;
      used_ = pos_ = 0;
      break;
    }
    line.append(start, span);
    if (lf) {
      pos_ += span + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    pos_ = used_;
    got = true;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return got;
}

bool TextReader::ReadText(std::string& line) {
  if (!ReadLine(line)) return false;
  if (utf8_) line = Utf8ToCp437(line);
  return true;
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
