#include "store/textfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "store/fileio.h"

namespace {
constexpr size_t kBlock = 64 * 1024;

// Whether the text of the open file (up to a Ctrl+Z) is valid UTF-8 holding a
// character beyond ASCII; read a block at a time, without moving the file's offset.
bool IsUtf8Text(int fd, const std::string& fileName) {
  std::vector<char> block(3 + kBlock);
  size_t carried = 0;  // the start of a character that the last block's end cut, moved to the front
  bool beyondAscii = false;
  off_t offset = 0;
  while (true) {
    ssize_t n = pread(fd, block.data() + carried, kBlock, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(fileName);
    }
    offset += n;
    const char* p = block.data();
    const char* end = p + carried + static_cast<size_t>(n);
    bool last = n == 0;
    if (const void* eof = std::memchr(p + carried, 26, static_cast<size_t>(n))) {  // Ctrl+Z ends the text
      end = static_cast<const char*>(eof);
      last = true;
    }
    while (p < end) {
      uint64_t word;
      if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080ull) == 0)) {
        p += 8;  // eight ASCII bytes
        continue;
      }
      if (static_cast<uint8_t>(*p) < 0x80) {
        ++p;
        continue;
      }
      char32_t cp = 0;
      int len = DecodeUtf8(std::string_view(p, static_cast<size_t>(end - p)), cp);
      if (len == 0) return false;
      if (len < 0) break;  // goes on in the next block, if there is one
      beyondAscii = true;
      p += len;
    }
    carried = static_cast<size_t>(end - p);
    if (last) return carried == 0 && beyondAscii;
    std::memmove(block.data(), p, carried);
  }
}

// How many bytes at the end of `bytes` begin a UTF-8 character that goes on past them.
size_t CutCharacter(std::string_view bytes) {
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    char32_t cp = 0;
    if (DecodeUtf8(bytes.substr(bytes.size() - back), cp) < 0) return back;
  }
  return 0;
}

}  // namespace

TextReader::TextReader(const std::string& fileName, Encoding encoding) : fileName_(fileName), buffer_(kBlock) {
  if (encoding == Encoding::kAsStored && fileName == "-") {
    fd_ = STDIN_FILENO;  // a pipe as often as a file: read once, from the start
    fileName_ = "standard input";
    return;
  }
  fd_ = OpenExistingFile(fileName);
  utf8_ = encoding == Encoding::kCp437 && IsUtf8Text(fd_, fileName);
}

TextReader::~TextReader() {
  if (fd_ > STDIN_FILENO) close(fd_);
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
  if (!utf8_) return StreamBytes(take);
  std::string cut;  // the start of a character that the end of a piece cut
  const bool got = StreamBytes([&](std::string_view piece) {
    const std::string bytes = cut + std::string(piece);
    const size_t whole = bytes.size() - CutCharacter(bytes);
    cut = bytes.substr(whole);
    const std::string text = Utf8ToCp437(std::string_view(bytes).substr(0, whole));
    if (!text.empty()) take(text);
  });
  if (!cut.empty()) take(Utf8ToCp437(cut));
  return got;
}

bool TextReader::StreamBytes(const std::function<void(std::string_view)>& take) {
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
