// Text files of lines: the manual, reports, macro files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a text file line by line. Lines end with CR LF (a lone LF is taken
// too); a Ctrl+Z ends the file, as DOS text files ended. A missing file is
// an error (FileError), not created. A file of valid UTF-8 that holds
// characters beyond ASCII is UTF-8 text; any other is code page 437.
class TextReader {
 public:
  explicit TextReader(const std::string& fileName);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  // The next line without its line end, as the file holds its bytes; false after the last.
  bool ReadLine(std::string& line);
  // The next line as code page 437 text: a UTF-8 file's line converted ("?"
  // for a character the code page lacks); false after the last.
  bool ReadText(std::string& line);

 private:
  bool Fill();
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
