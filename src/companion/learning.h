// The codes a user's own entries suggest for a bank's notes: each note is
// matched against the notes of earlier entries and takes the code they were
// filed under, when the match is clear.
//
// A note is taken as its words: letters folded to upper case and accented
// ones to their plain letter, apostrophes left out, and every token with a
// digit (store numbers, dates, times, card digits, references) or of only
// X's (XXXX, a masked card number) left out. A code is clear when it holds
// at least 3/4 of the earlier notes that match. A note matches, in turn:
//   1. by its words: earlier notes of the same words;
//   2. by its payee, its first words (up to four): earlier notes that begin
//      as it does. The payee is as long as the earlier notes make it: when
//      most of them go on with one same word, with no number between (a
//      bank writes a store number behind the name: SHELL 1234 BERLIN), and
//      that word stands mostly in them (HOME in THE HOME DEPOT, not a city
//      or MARKT, which follow many payees), the word belongs to the payee,
//      and only the notes that go on as this one does count (THE BODY SHOP
//      is not THE HOME DEPOT). And the payee's last word must stand mostly
//      in notes that begin with the payee: a city or MARKT alone, or behind
//      POS or SEPA-LASTSCHRIFT, names none;
//   3. by most of its words: a later word of the note that begins most of
//      the earlier notes holding it, and of one code, and more than half of
//      the note's words found in earlier notes of that code.
// A word that many payees' notes share, as a place or a common word, so
// never makes a match alone. A note that matches nothing clearly gets no
// code.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/categories.h"

class CodeLearner {
 public:
  // How a note was matched.
  enum class How : uint8_t { kNone, kSameWords, kPayee, kMostWords };
  struct Learned {
    How how = How::kNone;
    const std::string* code = nullptr;     // as stored; nullptr for kNone
    const std::string* example = nullptr;  // an earlier note that gave it, as stored (code page 437), trimmed
    int64_t times = 0;                     // how many earlier entries of the code matched
  };

  // Only codes of these categories are learned: entries of other codes are passed over.
  explicit CodeLearner(const std::vector<CategoryRecord>& categories);
  CodeLearner(const CodeLearner&) = delete;
  CodeLearner& operator=(const CodeLearner&) = delete;

  // A note (code page 437, as an entry stores it) to find a code for; returns
  // its number for Answer. Notes of the same words share a number. Notes of
  // more than 8,192 sets of words, or 32,768 words in all, are not all kept:
  // the ones beyond get kNotAsked, which learns nothing.
  static constexpr uint32_t kNotAsked = UINT32_MAX;
  uint32_t Ask(std::string_view note);
  // Reads the entries of the files (a file that does not exist is passed
  // over) and answers every note asked so far. What it keeps of them is
  // bounded by the notes asked, and by 16,384 other words whose counts it
  // keeps; words beyond those are not counted.
  void Learn(const std::vector<std::string>& entryFiles);
  // The answer for a note asked before Learn; it lives as long as the learner.
  Learned Answer(uint32_t question) const;

 private:
  struct Model;
  class NoteGroups;
  struct Question {
    uint32_t wordsAt;  // in words_
    uint8_t words;
  };
  // An answer as kept: numbers into codes_ and examples_.
  struct Kept {
    How how = How::kNone;
    uint16_t code = 0;
    uint32_t example = 0;  // until the examples are read: the place of its entry
    uint32_t times = 0;
  };
  Kept AnswerOf(const Model& model, const Question& question) const;
  // The number of the question of a note's words, made when it is new.
  uint32_t QuestionOf(std::string_view note);

  // A code's number in codes_ + 1, 0 for none: in blocks of 256 by the
  // code's second byte, the block by its first (0 the block of none), as
  // codes begin with few bytes.
  uint16_t CodeNumber(const char* code) const {
    return codeIndex_[size_t{codeBlocks_[static_cast<uint8_t>(code[0])]} << 8 | static_cast<uint8_t>(code[1])];
  }
  std::array<uint16_t, 256> codeBlocks_{};
  std::vector<uint16_t> codeIndex_ = std::vector<uint16_t>(256);
  std::vector<std::string> codes_;
  std::vector<Question> questions_;
  std::vector<uint64_t> words_;     // the questions' words, each question's in order
  std::vector<uint64_t> keys_;      // each question's key (of all its words)
  std::vector<uint32_t> keyTable_;  // open addressing over keys_: question number + 1, 0 empty
  // notes asked lately, by the hash of their bytes as they stand for their
  // words: in sets of four by the hash's first bits, the latest first
  struct Asked {
    uint64_t hash = 0;
    uint32_t question = 0;
  };
  static constexpr int kAskedBits = 10;
  std::vector<std::array<Asked, 4>> asked_;
  std::vector<Kept> answers_;
  std::vector<std::string> examples_;
};
