// Text files of lines: the manual, reports, macro files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads a text file line by line, holding no more of a line than its reader
// uses, so that a file of any size or shape is read in bounded memory. Lines
// end with CR LF (a lone LF is taken too); a Ctrl+Z ends the file, as DOS
// text files ended. A missing file is an error (FileError), not created, and
// so is a FIFO, a device or a folder (see OpenExistingFile).
// Lines come as code page 437 text: a file of valid UTF-8 that holds
// characters beyond ASCII is converted ("?" for a character the code page
// lacks), any other is read as its bytes.
class TextReader {
 public:
  // How the text is read: as the program reads its own text files (code page
  // 437, or UTF-8 converted to it), or its bytes as stored, for the bank
  // files and rules the companion reads ("-" then standing for standard input).
  enum class Encoding { kCp437, kAsStored };
  explicit TextReader(const std::string& fileName, Encoding encoding = Encoding::kCp437);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // The next line without its line end, of which only the first `width`
  // characters are kept (the rest is read past); false after the last.
  bool ReadLine(std::string& line, size_t width);
  // The next line without its line end, handed to `take` in pieces as it is
  // read, none longer than a block; false after the last.
  bool StreamLine(const std::function<void(std::string_view)>& take);

 private:
  bool Fill();
  // StreamLine with the line's bytes as the file holds them.
  bool StreamBytes(const std::function<void(std::string_view)>& take);
  bool utf8_ = false;  // decided by a look at the whole text before the first line is read
  std::string fileName_;
  int fd_ = -1;
  std::vector<char> buffer_;
  size_t used_ = 0, pos_ = 0;
  bool ended_ = false;
};

// Writes a file of fixed-length records (a scratch file of the scratch path),
// created afresh without following a link planted at its name.
class ScratchRecordWriter {
 public:
  ScratchRecordWriter(const std::string& fileName, size_t recordSize);
  ~ScratchRecordWriter();
  ScratchRecordWriter(const ScratchRecordWriter&) = delete;
  ScratchRecordWriter& operator=(const ScratchRecordWriter&) = delete;
  // Writes the text cut or blank-padded to the record size.
  void WriteText(const std::string& text);
  void Write(const void* record);
  void Close();

 private:
  std::string fileName_;
  size_t recordSize_;
  int fd_ = -1;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};
