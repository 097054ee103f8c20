#include "companion/learning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/entries.h"
#include "store/fileio.h"
#include "platform/ascii.h"
#include "store/record.h"

namespace {

// A note of kNoteSize bytes holds at most this many words: each is a letter and a blank at least.
constexpr size_t kMostWords = (kNoteSize + 1) / 2;
// A payee is named by at most this many first words (SEPA LASTSCHRIFT HAMBURG KESBAR).
constexpr size_t kPayeeWords = 4;
// The model's room: the notes asked about and their words (a household's
// statement names far fewer; the notes beyond are not learned for), and the
// other words read whose counts it keeps (those beyond are not counted).
constexpr size_t kMostQuestions = 1 << 13, kMostAskedWords = 1 << 15, kOtherWords = 1 << 14;
constexpr uint32_t kNone = UINT32_MAX;
// What follows a note's last word; word hashes are odd, so it is none of them.
constexpr uint64_t kEnd = 2;

// How a byte of a note reads: 0 between words, kDigit, kLeftOut (inside a
// word, and left out of it), else the letter it folds to.
constexpr uint8_t kDigit = 1, kLeftOut = 2;
constexpr std::array<uint8_t, 256> kFolded = [] {
  std::array<uint8_t, 256> fold{};
  for (int c = 'A'; c <= 'Z'; ++c) fold[c] = fold[c + 'a' - 'A'] = static_cast<uint8_t>(c);
  for (int c = '0'; c <= '9'; ++c) fold[c] = kDigit;
  fold['\''] = kLeftOut;  // MCDONALD'S is MCDONALDS
  fold['&'] = '&';        // H&M, AT&T
  // code page 437's accented letters as their plain ones; æ and Æ are one letter, as is ß
  const char* plain80 = "CUEAAAACEEEIIIAAE\x92\x92OOOUUYOU";  // 0x80 to 0x9A
  for (int i = 0; plain80[i] != 0; ++i) fold[0x80 + i] = static_cast<uint8_t>(plain80[i]);
  const char* plainA0 = "AIOUNN";  // 0xA0 to 0xA5
  for (int i = 0; plainA0[i] != 0; ++i) fold[0xA0 + i] = static_cast<uint8_t>(plainA0[i]);
  fold[0xE1] = 0xE1;
  return fold;
}();

uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}
// Hashes that stand for things are odd, so that 0 marks an empty slot.
uint64_t Combine(uint64_t a, uint64_t b) { return Mix(a * 0x9E3779B97F4A7C15u ^ b) | 1; }
constexpr uint64_t kKeySeed = 0x4B4559, kPrefixSeed = 0x505245;

struct NoteWords {
  std::array<uint64_t, kMostWords> word;
  size_t count = 0;
  uint32_t afterLeftOut = 0;  // bit i: a token left out (a number) stands before word i
  // What follows word i in a vote on the payee's name: the next word, or kEnd
  // at the note's end or a number, which ends a name as banks write it (SHELL 1234 BERLIN).
  uint64_t Follower(size_t i) const { return i + 1 < count && (afterLeftOut >> (i + 1) & 1) == 0 ? word[i + 1] : kEnd; }
  // Whether word i stands earlier in the note too.
  bool Repeated(size_t i) const { return std::find(word.begin(), word.begin() + i, word[i]) != word.begin() + i; }
};

NoteWords WordsOf(std::string_view note) {
  NoteWords words;
  for (size_t i = 0; i < note.size() && words.count < kMostWords; ++i) {  // i: after a word, the blank behind it
    uint64_t h = 0xCBF29CE484222325u;
    size_t letters = 0, xs = 0;
    bool digit = false;
    for (; i < note.size() && kFolded[static_cast<uint8_t>(note[i])] != 0; ++i) {
      const uint8_t c = kFolded[static_cast<uint8_t>(note[i])];
      if (c == kDigit) {
        digit = true;
      } else if (c != kLeftOut) {
        h = (h ^ c) * 0x100000001B3u;
        ++letters;
        xs += c == 'X';
      }
    }
    if (letters == 0 && !digit) continue;  // blanks and signs between words
    if (letters == 0 || digit || (xs == letters && letters >= 4)) {
      words.afterLeftOut |= uint32_t{1} << words.count;
      continue;
    }
    words.word[words.count++] = Mix(h) | 1;
  }
  return words;
}

// A hash of a note's bytes as they stand for its words: ASCII letters in
// upper case, and each token's bytes from its first digit on left out, with
// where they stand (so SHELL 1234 and shell 9876, or *2K4L51 and *7Q0ZX1,
// hash alike). Tokens here are runs of ASCII letters and digits; the other
// bytes stay as they are. Notes of one hash so have the same words: the
// bytes left out are letters and digits from a digit on, so in either note
// they stand in a word with a digit, which is left out whole, and the bytes
// that stay tell the other words and where each word ends.
// `chunks`: the bytes as five words of eight in the order of memory, those
// left out 0; `out`: a bit a byte, set for those left out. Each is
// multiplied by an odd number to 128 bits and its halves folded together:
// a product's low half alone would let a chunk's last byte reach only its
// top eight bits, and notes that differ there alone would be told apart by
// those eight bits.
uint64_t HashOf(const uint64_t* chunks, uint64_t out) {
  static constexpr uint64_t kTimes[] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                        0x27D4EB2F165667C5u, 0xFF51AFD7ED558CCDu, 0xD6E8FEB86659FD93u};
  auto folded = [](uint64_t chunk, uint64_t times) {
    const unsigned __int128 product = static_cast<unsigned __int128>(chunk) * times;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  };
  uint64_t sum = folded(out, kTimes[kNoteSize / 8]);
  for (size_t i = 0; i < kNoteSize / 8; ++i) sum += folded(chunks[i], kTimes[i]);
  return sum;
}
#if defined(__SSE2__)
// Eight bytes, each 0 for its bit of the index, else 0xFF.
constexpr std::array<uint64_t, 256> kKept = [] {
  std::array<uint64_t, 256> kept{};
  for (size_t bits = 0; bits < 256; ++bits)
    for (int j = 0; j < 8; ++j)
      if ((bits >> j & 1) == 0) kept[bits] |= uint64_t{0xFF} << (8 * j);
  return kept;
}();

// The hash of every entry read is one: the note's bytes are looked at in registers.
[[gnu::always_inline]] inline uint64_t FoldedHash(const uint8_t* note) {
  // lanes from first to last, both ASCII: one comparison of the bytes moved so that first is the least
  auto within = [](__m128i v, char first, char last) {
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + (last - first) + 1)));
  };
  uint64_t chunks[kNoteSize / 8];
  uint64_t tokens = 0, digits = 0;  // a bit a byte
  for (int i = 0; i < 3; ++i) {
    // the last eight bytes alone, with nothing behind them
    const __m128i v = i < 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(note) + i)
                            : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(note + 32));
    const __m128i letter = within(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xDF))), 'A', 'Z');
    const __m128i digit = within(v, '0', '9');
    const __m128i token = _mm_or_si128(letter, digit);
    const __m128i upper = _mm_andnot_si128(_mm_and_si128(letter, _mm_set1_epi8(0x20)), v);
    tokens |= static_cast<uint64_t>(_mm_movemask_epi8(token)) << (16 * i);
    digits |= static_cast<uint64_t>(_mm_movemask_epi8(digit)) << (16 * i);
    chunks[2 * i] = static_cast<uint64_t>(_mm_cvtsi128_si64(upper));
    if (i < 2) chunks[2 * i + 1] = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(upper, upper)));
  }
  // adding a token's first digit carries through the rest of the token
  const uint64_t out = (tokens & ~(tokens + digits)) | digits;
  for (size_t i = 0; i < kNoteSize / 8; ++i) chunks[i] &= kKept[out >> (8 * i) & 0xFF];
  return HashOf(chunks, out);
}
#else
uint64_t FoldedHash(const uint8_t* note) {
  uint8_t bytes[kNoteSize];
  uint64_t out = 0;
  bool leftOut = false;  // within a token, from its first digit on
  for (size_t i = 0; i < kNoteSize; ++i) {
    const uint8_t c = note[i];
    const bool digit = c >= '0' && c <= '9';
    const bool token = digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    leftOut = token && (leftOut || digit);
    bytes[i] = leftOut ? 0 : static_cast<uint8_t>(AsciiUpper(static_cast<char>(c)));
    out |= uint64_t{leftOut} << i;
  }
  uint64_t chunks[kNoteSize / 8];
  std::memcpy(chunks, bytes, kNoteSize);
  return HashOf(chunks, out);
}
#endif

// The key of the first `count` words: from kKeySeed for a note's words
// whole, from kPrefixSeed for the first words of a payee's name, so that a
// name and a note of the same words are two things.
uint64_t KeyOf(uint64_t seed, const uint64_t* words, size_t count) {
  uint64_t key = seed;
  for (size_t i = 0; i < count; ++i) key = Combine(key, words[i]);
  return key;
}

// A code holds the match when it has at least 3/4 of the earlier notes that match.
bool Clear(uint64_t top, uint64_t all) { return top * 4 >= all * 3; }

size_t PowerOfTwoAtLeast(size_t n) {
  size_t size = 16;
  while (size < n) size *= 2;
  return size;
}

// Open addressing over things numbered from 0, by a key of each: a slot
// holds a thing's number + 1, 0 when empty. It is at most half full, and
// grows from a small start, so that its room goes with the things in it.
class NumberSlots {
 public:
  // The slot of the thing for which is(number) holds, else the empty one where it goes.
  template <typename Is>
  uint32_t& Find(uint64_t key, Is is) {
    size_t at = key & (slots_.size() - 1);
    while (slots_[at] != 0 && !is(slots_[at] - 1)) at = (at + 1) & (slots_.size() - 1);
    return slots_[at];
  }
  // Room for one more than the `count` things in, keyOf(number) giving a thing's key.
  template <typename KeyOf>
  void Room(size_t count, KeyOf keyOf) {
    if (2 * (count + 1) <= slots_.size()) return;
    slots_.assign(PowerOfTwoAtLeast(4 * (count + 1)), 0);
    for (uint32_t n = 0; n < count; ++n) Find(keyOf(n), [](uint32_t) { return false; }) = n + 1;
  }
  void Clear() { std::vector<uint32_t>(kFirst).swap(slots_); }

 private:
  static constexpr size_t kFirst = 1024;
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(kFirst);
};

}  // namespace

// What the entries read say about the words of the notes asked.
struct CodeLearner::Model {
  // Per code: the earlier notes of it that hold an item.
  struct Tally {
    uint32_t next = kNone;     // the item's next tally
    uint32_t notes = 0;
    uint32_t firsts = 0;       // of them, those a word begins
    uint32_t example = kNone;  // the place of one of them; for a word, one it begins
    uint16_t code = 0;
  };
  // A word of a note asked, its first two to kPayeeWords words, or all its words.
  struct Item {
    uint64_t follower = 0;  // the majority vote over the words that follow it (a word's, where it begins a note)
    uint32_t votes = 0;
    uint32_t tallies = kNone;  // in the order of their codes
  };
  // Where a counting is in an item's tallies: at the one of the code counted last.
  struct Cursor {
    uint32_t tally = kNone;
    uint16_t code = 0;
    bool last = false;  // the tally is the item's last
  };
  // Every word read, up to a bound, with how often it stands in notes and begins them.
  struct Word {
    uint64_t hash = 0;  // 0: an empty slot
    uint32_t notes = 0, firsts = 0;
    uint32_t item = kNone;  // a word of a note asked
  };
  struct Slot {
    uint64_t hash = 0;
    uint32_t item = kNone;
  };

  std::vector<Word> words;
  size_t wordCount = 0, mostWords = 0;
  std::vector<Slot> slots;
  std::vector<Item> items;
  std::deque<Tally> tallies;  // many: grown without moving them, nor holding them twice
  std::vector<Cursor> cursors;  // by item, in a counting

  const Word* FindWord(uint64_t hash) const {
    for (size_t at = hash & (words.size() - 1);; at = (at + 1) & (words.size() - 1)) {
      if (words[at].hash == hash) return &words[at];
      if (words[at].hash == 0) return nullptr;
    }
  }
  // The word's slot, made when it has none and the bound leaves room; nullptr when it does not.
  Word* WordFor(uint64_t hash) {
    size_t at = hash & (words.size() - 1);
    for (; words[at].hash != 0; at = (at + 1) & (words.size() - 1))
      if (words[at].hash == hash) return &words[at];
    if (wordCount >= mostWords) return nullptr;
    if (2 * (wordCount + 1) > words.size()) {
      std::vector<Word> old(words.size() * 2);
      old.swap(words);
      for (const Word& w : old)
        if (w.hash != 0) *Place(w.hash) = w;
      at = Place(hash) - words.data();
    }
    ++wordCount;
    words[at].hash = hash;
    return &words[at];
  }
  Word* Place(uint64_t hash) {
    size_t at = hash & (words.size() - 1);
    while (words[at].hash != 0) at = (at + 1) & (words.size() - 1);
    return &words[at];
  }
  uint32_t ItemOf(uint64_t hash) const {
    for (size_t at = hash & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      if (slots[at].hash == hash) return slots[at].item;
      if (slots[at].hash == 0) return kNone;
    }
  }
  void AddItem(uint64_t hash) {
    size_t at = hash & (slots.size() - 1);
    for (; slots[at].hash != 0; at = (at + 1) & (slots.size() - 1))
      if (slots[at].hash == hash) return;
    if (2 * (items.size() + 1) > slots.size()) {  // at most half full
      std::vector<Slot> old(slots.size() * 2);
      old.swap(slots);
      for (const Slot& slot : old) {
        if (slot.hash == 0) continue;
        size_t to = slot.hash & (slots.size() - 1);
        while (slots[to].hash != 0) to = (to + 1) & (slots.size() - 1);
        slots[to] = slot;
      }
      at = hash & (slots.size() - 1);
      while (slots[at].hash != 0) at = (at + 1) & (slots.size() - 1);
    }
    slots[at] = {hash, static_cast<uint32_t>(items.size())};
    items.emplace_back();
  }
  // The item's tally of the code, made when it has none. A counting
  // (CountInto) comes to an item's codes in their order: the walk goes on
  // from the code counted last, so that it passes each tally once, and a
  // new code after the last, as all are in a first counting, touches none.
  Tally& TallyOf(uint32_t item, uint16_t code) {
    Cursor& cursor = cursors[item];
    if (cursor.tally != kNone && cursor.code == code) return tallies[cursor.tally];
    uint32_t before = cursor.tally != kNone && cursor.code < code ? cursor.tally : kNone;
    uint32_t at = before == kNone ? items[item].tallies : cursor.last ? kNone : tallies[before].next;
    for (; at != kNone && tallies[at].code < code; at = tallies[at].next) before = at;
    if (at == kNone || tallies[at].code != code) {
      Tally tally;
      tally.next = at;
      tally.code = code;
      (before == kNone ? items[item].tallies : tallies[before].next) = static_cast<uint32_t>(tallies.size());
      tallies.push_back(tally);
      cursor = {static_cast<uint32_t>(tallies.size() - 1), code, at == kNone};
    } else {
      cursor = {at, code, tallies[at].next == kNone};
    }
    return tallies[cursor.tally];
  }
  // Starts a counting, which walks each item's tallies from their head again.
  void StartCounting() { cursors.assign(items.size(), Cursor()); }
  void EndCounting() { std::vector<Cursor>().swap(cursors); }
  const Tally* FindTally(uint32_t item, uint16_t code) const {
    for (uint32_t at = items[item].tallies; at != kNone; at = tallies[at].next)
      if (tallies[at].code == code) return &tallies[at];
    return nullptr;
  }
  // The tally with the most notes (firsts, when `firsts`), and their sum over the codes.
  const Tally* Top(uint32_t item, bool firsts, uint64_t& all) const {
    const Tally* top = nullptr;
    all = 0;
    for (uint32_t at = items[item].tallies; at != kNone; at = tallies[at].next) {
      const Tally& t = tallies[at];
      const uint32_t n = firsts ? t.firsts : t.notes;
      all += n;
      if (n > 0 && (top == nullptr || n > (firsts ? top->firsts : top->notes))) top = &t;
    }
    return top;
  }
  // `times` votes of a majority vote for `follower`.
  static void Vote(Item& item, uint64_t follower, uint32_t times) {
    if (item.follower == follower) {
      item.votes += times;
    } else if (item.votes >= times) {
      item.votes -= times;
    } else {
      item.follower = follower;
      item.votes = times - item.votes;
    }
  }
  // The word that most of the item's `all` notes go on with, when it is a
  // word of their payee: one that stands mostly in notes that begin as they
  // do (at most twice their number hold it), not a place or a common word
  // that follows many payees. 0 when there is none, kEnd when most end there.
  uint64_t PayeeFollower(uint32_t item, uint64_t all) const {
    const Item& it = items[item];
    // A vote that keeps half its notes is of a word that at least half of them go on with.
    if (uint64_t{it.votes} * 2 < all) return 0;
    if (it.follower == kEnd) return kEnd;
    const Word* follower = FindWord(it.follower);
    // a word left out for the bound is counted as belonging: then fewer notes match, not more
    return follower == nullptr || follower->notes <= 2 * all ? it.follower : 0;
  }
  // Whether a word names payees: at least half of the notes that hold it begin with it.
  static bool NamesPayees(const Word& word) { return word.firsts > 0 && uint64_t{word.firsts} * 2 >= word.notes; }

  // The items that a note's words begin with beyond the first word, its
  // first two to kPayeeWords words up to the first that is none, and the
  // item of all its words: none unless its first word is asked about, as a
  // note asked about begins with these words only if it begins with that.
  struct Reach {
    std::array<uint32_t, kPayeeWords - 1> prefixes;
    uint32_t all;
  };
  Reach ReachOf(const NoteWords& w, uint64_t key) const {
    Reach reach;
    reach.prefixes.fill(kNone);
    reach.all = kNone;
    const Word* first = w.count > 0 ? FindWord(w.word[0]) : nullptr;  // the words asked about are all kept
    if (first == nullptr || first->item == kNone) return reach;
    uint64_t prefix = Combine(kPrefixSeed, w.word[0]);  // KeyOf(kPrefixSeed, ...), a word at a time
    for (size_t k = 2; k <= std::min(w.count, kPayeeWords); ++k) {
      prefix = Combine(prefix, w.word[k - 1]);
      reach.prefixes[k - 2] = ItemOf(prefix);
      if (reach.prefixes[k - 2] == kNone) break;
    }
    reach.all = ItemOf(key);
    return reach;
  }
  // Counts `times` notes of these words and the code `code`, the first of them at `place`.
  void Read(const NoteWords& w, const Reach& reach, uint16_t code, uint32_t place, uint32_t times) {
    for (size_t i = 0; i < w.count; ++i) {
      if (i > 0 && w.Repeated(i)) continue;
      Word* word = WordFor(w.word[i]);
      if (word == nullptr) continue;
      word->notes += times;
      if (i == 0) word->firsts += times;
      if (word->item == kNone) continue;
      Tally& tally = TallyOf(word->item, code);
      tally.notes += times;
      if (i > 0) continue;
      if (tally.firsts == 0) tally.example = place;
      tally.firsts += times;
      Vote(items[word->item], w.Follower(0), times);
    }
    for (size_t k = 0; k < reach.prefixes.size() && reach.prefixes[k] != kNone; ++k) {
      Tally& tally = TallyOf(reach.prefixes[k], code);
      if (tally.notes == 0) tally.example = place;
      tally.notes += times;
      if (k + 1 < reach.prefixes.size()) Vote(items[reach.prefixes[k]], w.Follower(k + 1), times);
    }
    if (reach.all != kNone) {
      Tally& tally = TallyOf(reach.all, code);
      if (tally.notes == 0) tally.example = place;
      tally.notes += times;
    }
  }
};

// The notes read, gathered by their words and code: an entry file holds a
// few payees' notes many times over, so that each set of words is counted
// into the model once for each code, however often it was read. A note seen
// lately in the same letters and places of numbers (FoldedHash) is gathered
// without taking it apart into words again.
class CodeLearner::NoteGroups {
  // A note seen lately, under a code.
  struct Seen {
    uint64_t key = 0;    // SeenKey of the note's hash and the code, odd: 0 is none
    uint32_t group = 0;  // of the note's words and the code
    uint16_t code = 0;
    uint16_t times = 0;  // notes since, not yet in the group's count
    uint64_t hash() const { return key ^ CodeBits(code); }
  };
  // A note's hash with a code's bits, so that one comparison finds both.
  static uint64_t CodeBits(uint16_t code) { return uint64_t{code} * 0x9E3779B97F4A7C15u << 1; }
  static uint64_t SeenKey(uint64_t hash, uint16_t code) { return hash ^ CodeBits(code); }
  // The notes seen lately of hashes that begin alike, in one cache line: a
  // note that comes back often keeps its place among a few others.
  static constexpr size_t kSeenWays = 4;
  struct alignas(64) SeenSet {
    std::array<Seen, kSeenWays> ways;
  };

 public:
  // What Add knows a note by: the same for notes of the same words, and for
  // two other notes only by chance, about one in 2^63 (its low bit is always
  // set), which is left to it.
  static uint64_t HashOf(const uint8_t* note) { return FoldedHash(note) | 1; }
  // Gathers the notes of up to kStretch entries' records, the first at
  // `place`, that have a code to learn: their notes hashed first, so that
  // their look-ups wait for memory side by side.
  static constexpr int64_t kStretch = 32;
  [[gnu::noinline]] void AddRecords(const uint8_t* records, int64_t count, uint32_t place, const CodeLearner& learner,
                                    Model& model) {
    uint64_t hashes[kStretch];
    uint16_t codes[kStretch];
    for (int64_t k = 0; k < count; ++k) {
      const uint8_t* record = records + k * kEntrySize;
      codes[k] = learner.CodeNumber(reinterpret_cast<const char*>(record + kEntryCodeAt));
      if (codes[k] == 0) continue;
      hashes[k] = HashOf(record + kEntryNoteAt);
      __builtin_prefetch(&seen_[hashes[k] >> (64 - kSeenBits)]);
    }
    for (int64_t k = 0; k < count; ++k)
      if (codes[k] != 0)
        Add(hashes[k], records + k * kEntrySize + kEntryNoteAt, static_cast<uint16_t>(codes[k] - 1),
            place + static_cast<uint32_t>(k), model);
  }
  // Gathers a note of kNoteSize bytes: for all but a few notes, a count in the set it was seen in.
  void Add(uint64_t hash, const uint8_t* note, uint16_t code, uint32_t place, Model& model) {
    std::array<Seen, kSeenWays>& set = seen_[hash >> (64 - kSeenBits)].ways;
    // which way holds the note is by chance: looked for without branching on it
    const uint64_t key = SeenKey(hash, code);
    unsigned ways = 0;
    for (size_t i = 0; i < kSeenWays; ++i) ways |= static_cast<unsigned>(set[i].key == key) << i;
    if (ways != 0) {
      Seen& seen = set[std::countr_zero(ways)];
      if (++seen.times == UINT16_MAX) Settle(seen);  // a note of no words has nothing to settle
      return;
    }
    AddNew(set, hash, note, code, place, model);
  }
  // Counts the groups into the model and forgets them.
  void CountInto(Model& model) {
    for (SeenSet& set : seen_)
      for (Seen& seen : set.ways) Settle(seen);
    // by code, as TallyOf walks an item's tallies in their codes' order, and
    // in the order read within a code, which gives the examples
    model.StartCounting();
    SortByCode();
    for (const Group& g : groups_) {
      const WordSet& set = wordSets_[g.wordSet];
      model.Read(WordsOfSet(set), set.reach, g.code, g.place, g.times);
    }
    model.EndCounting();
    groups_.clear();
    wordSets_.clear();
    words_.clear();
    groupSlots_.Clear();
    setSlots_.Clear();
    std::fill(seen_.begin(), seen_.end(), SeenSet());
  }

 private:
  static constexpr size_t kMost = 1 << 15;
  static constexpr int kSeenBits = 13;
  static constexpr uint32_t kNoWords = kNone;
  // The words of notes read, as Read tells them apart.
  struct WordSet {
    uint64_t wordsKey;  // WordsKeyOf the words
    Model::Reach reach;
    uint32_t wordsAt;   // in words_
    uint32_t afterLeftOut;
    uint8_t words;
  };
  // The notes read of a set of words and a code.
  struct Group {
    uint32_t wordSet;
    uint32_t place;  // of the first
    uint32_t times;
    uint16_t code;
  };

  // Puts the groups in the order of their codes, those of a code in the
  // order they stand: a counting sort, as the codes are few.
  void SortByCode() {
    std::vector<uint32_t> at;  // by code: where its groups begin
    for (const Group& g : groups_) {
      if (g.code >= at.size()) at.resize(g.code + 1u, 0);
      ++at[g.code];
    }
    uint32_t begin = 0;
    for (uint32_t& n : at) begin += std::exchange(n, begin);
    std::vector<Group> sorted(groups_.size());
    for (const Group& g : groups_) sorted[at[g.code]++] = g;
    groups_.swap(sorted);
  }
  // What Read tells apart of a note's words: the words, and where a number ends one of the first.
  static uint64_t WordsKeyOf(uint64_t wordsHash, const NoteWords& w) {
    return Combine(wordsHash, w.afterLeftOut & ((1u << kPayeeWords) - 2));
  }
  NoteWords WordsOfSet(const WordSet& set) const {
    NoteWords w;
    w.count = set.words;
    w.afterLeftOut = set.afterLeftOut;
    std::copy(words_.begin() + set.wordsAt, words_.begin() + set.wordsAt + set.words, w.word.begin());
    return w;
  }
  // Adds the notes a way has counted to their group.
  void Settle(Seen& seen) {
    if (seen.key != 0 && seen.group != kNoWords) groups_[seen.group].times += seen.times;
    seen.times = 0;
  }
  // Gathers a note not seen lately under its code, and remembers it in its set.
  [[gnu::noinline]] void AddNew(std::array<Seen, kSeenWays>& set, uint64_t hash, const uint8_t* note, uint16_t code,
                                uint32_t place, Model& model) {
    unsigned ways = 0;  // those of the note under other codes
    for (size_t i = 0; i < kSeenWays; ++i)
      ways |= static_cast<unsigned>((set[i].key != 0) & (set[i].hash() == hash)) << i;
    uint32_t wordSet = kNone;
    if (ways != 0) {
      const Seen& seen = set[std::countr_zero(ways)];
      if (seen.group == kNoWords) return;
      wordSet = groups_[seen.group].wordSet;
    }
    const bool otherCode = wordSet != kNone;
    uint32_t group = kNoWords;
    if (!otherCode) {
      const NoteWords w = WordsOf(std::string_view(reinterpret_cast<const char*>(note), kNoteSize));
      if (w.count > 0) wordSet = WordSetOf(w, model);
    }
    if (wordSet != kNone) group = GroupOf(wordSet, code, place, model);
    // A note seen under another code is seen under this one seldom (a
    // payment its user filed apart): it takes the place of the oldest alone,
    // where it leaves the others be. A new note goes first.
    Settle(set.back());
    if (!otherCode) std::move_backward(set.begin(), set.end() - 1, set.end());
    (otherCode ? set.back() : set.front()) = {SeenKey(hash, code), group, code, 0};
  }
  // The number of a set of words, made when it is new.
  uint32_t WordSetOf(const NoteWords& w, const Model& model) {
    const uint64_t wordsHash = KeyOf(kKeySeed, w.word.data(), w.count);
    const uint64_t wordsKey = WordsKeyOf(wordsHash, w);
    setSlots_.Room(wordSets_.size(), [&](uint32_t set) { return wordSets_[set].wordsKey; });
    uint32_t& slot = setSlots_.Find(wordsKey, [&](uint32_t set) { return wordSets_[set].wordsKey == wordsKey; });
    if (slot != 0) return slot - 1;
    slot = static_cast<uint32_t>(wordSets_.size() + 1);
    wordSets_.push_back({wordsKey, model.ReachOf(w, wordsHash), static_cast<uint32_t>(words_.size()),
                         w.afterLeftOut, static_cast<uint8_t>(w.count)});
    words_.insert(words_.end(), w.word.begin(), w.word.begin() + w.count);
    return slot - 1;
  }
  // by numbers alone, so that a look-up reads no word set
  static uint64_t GroupKey(uint32_t wordSet, uint16_t code) { return Combine(wordSet, code); }
  // Counts a note into the group of its words and code; when the groups are
  // as many as they may be and it needs a new one, counts them first.
  uint32_t GroupOf(uint32_t wordSet, uint16_t code, uint32_t place, Model& model) {
    groupSlots_.Room(groups_.size(),
                     [&](uint32_t group) { return GroupKey(groups_[group].wordSet, groups_[group].code); });
    uint32_t& slot = groupSlots_.Find(GroupKey(wordSet, code), [&](uint32_t group) {
      return groups_[group].wordSet == wordSet && groups_[group].code == code;
    });
    if (slot != 0) {
      ++groups_[slot - 1].times;
      return slot - 1;
    }
    if (groups_.size() == kMost) {
      const NoteWords w = WordsOfSet(wordSets_[wordSet]);
      CountInto(model);
      return GroupOf(WordSetOf(w, model), code, place, model);
    }
    slot = static_cast<uint32_t>(groups_.size() + 1);
    groups_.push_back({wordSet, place, 1, code});
    return slot - 1;
  }

  // room for as many as may be, made once: a vector that grows holds its old room and its new one at once
  std::vector<Group> groups_ = [] {
    std::vector<Group> groups;
    groups.reserve(kMost);
    return groups;
  }();
  std::vector<WordSet> wordSets_;
  std::vector<uint64_t> words_;
  NumberSlots groupSlots_, setSlots_;  // the groups by their words and code, the word sets by wordsKey
  std::vector<SeenSet> seen_ = std::vector<SeenSet>(size_t{1} << kSeenBits);
};

CodeLearner::CodeLearner(const std::vector<CategoryRecord>& categories) {
  for (const CategoryRecord& c : categories) {
    uint16_t& block = codeBlocks_[static_cast<uint8_t>(c.code[0])];
    if (block == 0) {
      block = static_cast<uint16_t>(codeIndex_.size() >> 8);
      codeIndex_.resize(codeIndex_.size() + 256);
    }
    uint16_t& index = codeIndex_[size_t{block} << 8 | static_cast<uint8_t>(c.code[1])];
    // two records of one code: lookups take the first; a file of every code has one more than is learned
    if (index != 0 || codes_.size() == UINT16_MAX) continue;
    codes_.push_back(c.code);
    index = static_cast<uint16_t>(codes_.size());
  }
}

uint32_t CodeLearner::Ask(std::string_view given) {
  const std::string padded = given.size() == kNoteSize ? std::string() : Fit(given, kNoteSize);
  const std::string_view note = given.size() == kNoteSize ? given : padded;
  // a statement names few payees, each on many rows
  const uint64_t hash = FoldedHash(reinterpret_cast<const uint8_t*>(note.data())) | 1;
  if (asked_.empty()) asked_.resize(size_t{1} << kAskedBits);
  std::array<Asked, 4>& set = asked_[hash >> (64 - kAskedBits)];
  unsigned ways = 0;  // which holds the note is by chance: looked for without branching on it
  for (size_t i = 0; i < set.size(); ++i) ways |= static_cast<unsigned>(set[i].hash == hash) << i;
  if (ways != 0) return set[std::countr_zero(ways)].question;
  std::move_backward(set.begin(), set.end() - 1, set.end());
  set.front() = {hash, QuestionOf(note)};
  return set.front().question;
}

uint32_t CodeLearner::QuestionOf(std::string_view note) {
  const NoteWords w = WordsOf(note);
  const uint64_t key = KeyOf(kKeySeed, w.word.data(), w.count);
  if (questions_.size() == kMostQuestions || words_.size() + w.count > kMostAskedWords) {
    // only a note asked before is answered now
    for (size_t at = key & (keyTable_.size() - 1); keyTable_[at] != 0; at = (at + 1) & (keyTable_.size() - 1))
      if (keys_[keyTable_[at] - 1] == key) return keyTable_[at] - 1;
    return kNotAsked;
  }
  if (2 * (keys_.size() + 1) > keyTable_.size()) {
    keyTable_.assign(PowerOfTwoAtLeast(4 * (keys_.size() + 1)), 0);
    for (size_t q = 0; q < keys_.size(); ++q) {
      size_t at = keys_[q] & (keyTable_.size() - 1);
      while (keyTable_[at] != 0) at = (at + 1) & (keyTable_.size() - 1);
      keyTable_[at] = static_cast<uint32_t>(q + 1);
    }
  }
  size_t at = key & (keyTable_.size() - 1);
  for (; keyTable_[at] != 0; at = (at + 1) & (keyTable_.size() - 1))
    if (keys_[keyTable_[at] - 1] == key) return keyTable_[at] - 1;
  keyTable_[at] = static_cast<uint32_t>(keys_.size() + 1);
  questions_.push_back({static_cast<uint32_t>(words_.size()), static_cast<uint8_t>(w.count)});
  words_.insert(words_.end(), w.word.begin(), w.word.begin() + w.count);
  keys_.push_back(key);
  return static_cast<uint32_t>(keys_.size() - 1);
}

void CodeLearner::Learn(const std::vector<std::string>& entryFiles) {
  struct File {
    std::string name;
    uint32_t first;  // the place of its first entry
  };
  std::vector<File> files;
  answers_.assign(questions_.size(), Kept());
  {
    Model model;
    model.words.resize(1024);  // both grow as they fill
    model.slots.resize(1024);
    model.mostWords = SIZE_MAX;  // the words asked about are all kept
    for (const Question& q : questions_) {
      const uint64_t* w = words_.data() + q.wordsAt;
      for (size_t i = 0; i < q.words; ++i) {
        Model::Word* word = model.WordFor(w[i]);
        if (word->item != kNone) continue;
        word->item = static_cast<uint32_t>(model.items.size());
        model.items.emplace_back();
      }
      for (size_t k = 2; k <= std::min<size_t>(q.words, kPayeeWords); ++k) model.AddItem(KeyOf(kPrefixSeed, w, k));
      if (q.words > 0) model.AddItem(KeyOf(kKeySeed, w, q.words));
    }
    model.mostWords = model.wordCount + kOtherWords;
    NoteGroups groups;
    uint32_t place = 0;
    for (const std::string& name : entryFiles) {
      if (!FileExists(name)) continue;
      files.push_back({name, place});
      RecordReader reader(name, kEntrySize);
      int64_t count = 0;
      while (const uint8_t* block = reader.NextBlock(count)) {
        for (int64_t from = 0; from < count; from += NoteGroups::kStretch)
          groups.AddRecords(block + from * kEntrySize, std::min(NoteGroups::kStretch, count - from),
                            place + static_cast<uint32_t>(from), *this, model);
        place += static_cast<uint32_t>(count);
      }
    }
    groups.CountInto(model);
    for (size_t q = 0; q < questions_.size(); ++q) answers_[q] = AnswerOf(model, questions_[q]);
  }
  // the example notes, read in the order they stand, those near one another
  // (most stand among a year's first entries) at once: a read costs about
  // what copying a few pages does
  constexpr uint32_t kNear = 64, kRun = 256;  // records
  std::vector<uint32_t> places;
  for (const Kept& a : answers_)
    if (a.how != How::kNone) places.push_back(a.example);
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  examples_.clear();
  size_t at = 0;
  for (size_t i = 0; i < files.size() && at < places.size(); ++i) {
    const uint32_t end = i + 1 < files.size() ? files[i + 1].first : UINT32_MAX;
    if (places[at] >= end) continue;
    const RecordFile file(files[i].name, kEntrySize);
    std::vector<uint8_t> run(kRun * kEntrySize);
    while (at < places.size() && places[at] < end) {
      size_t last = at;
      while (last + 1 < places.size() && places[last + 1] < end && places[last + 1] - places[last] <= kNear &&
             places[last + 1] - places[at] < kRun)
        ++last;
      const uint32_t from = places[at];
      file.Read(from - files[i].first, places[last] - files[i].first + 1, run.data());
      for (; at <= last; ++at) {
        const uint8_t* record = run.data() + size_t{places[at] - from} * kEntrySize;
        examples_.push_back(Trim(std::string_view(reinterpret_cast<const char*>(record + kEntryNoteAt), kNoteSize)));
      }
    }
  }
  for (Kept& a : answers_)
    if (a.how != How::kNone)
      a.example = static_cast<uint32_t>(std::lower_bound(places.begin(), places.end(), a.example) - places.begin());
}

CodeLearner::Kept CodeLearner::AnswerOf(const Model& model, const Question& question) const {
  const uint64_t* r = words_.data() + question.wordsAt;
  const size_t m = question.words;
  if (m == 0) return {};
  auto learned = [](How how, const Model::Tally& tally, uint32_t times) {
    return Kept{how, tally.code, tally.example, times};
  };
  uint64_t all = 0;
  // 1. the same words
  const uint32_t key = model.ItemOf(KeyOf(kKeySeed, r, m));
  if (const Model::Tally* top = model.Top(key, false, all); top != nullptr && Clear(top->notes, all))
    return learned(How::kSameWords, *top, top->notes);
  // 2. the payee
  const Model::Word& first = *model.FindWord(r[0]);
  for (size_t k = 1; k <= std::min(m, kPayeeWords); ++k) {
    const uint32_t item = k == 1 ? first.item : model.ItemOf(KeyOf(kPrefixSeed, r, k));
    const Model::Tally* top = model.Top(item, k == 1, all);
    if (all == 0) break;
    // the earlier notes name a longer payee: the ones that go on as this note does tell
    if (k < kPayeeWords) {
      const uint64_t follower = model.PayeeFollower(item, all);
      if (follower != 0 && follower != kEnd) continue;
    }
    // the prefix names a payee when most notes that hold its last word begin with it: not when that is a city
    const uint32_t times = k == 1 ? top->firsts : top->notes;
    if (2 * all >= model.FindWord(r[k - 1])->notes && Clear(times, all)) return learned(How::kPayee, *top, times);
  }
  // 3. most of the words, a later one naming a payee (the first one's payee is the one above)
  size_t distinct = 0;
  for (size_t i = 0; i < m; ++i) distinct += std::find(r, r + i, r[i]) == r + i;
  Kept best;
  size_t bestKnown = 0;
  bool tie = false;
  for (size_t i = 1; i < m; ++i) {
    const Model::Word& word = *model.FindWord(r[i]);
    if (std::find(r, r + i, r[i]) != r + i || !Model::NamesPayees(word)) continue;
    const Model::Tally* top = model.Top(word.item, true, all);
    if (top == nullptr || !Clear(top->firsts, all)) continue;
    const uint64_t follower = model.PayeeFollower(word.item, all);
    if (follower != 0 && follower != kEnd && (i + 1 >= m || r[i + 1] != follower)) continue;
    size_t known = 0;
    for (size_t j = 0; j < m; ++j) {
      if (std::find(r, r + j, r[j]) != r + j) continue;
      const Model::Tally* t = model.FindTally(model.FindWord(r[j])->item, top->code);
      known += t != nullptr && t->notes > 0;
    }
    if (known * 2 <= distinct) continue;
    if (known > bestKnown) {
      best = learned(How::kMostWords, *top, top->firsts);
      bestKnown = known;
      tie = false;
    } else if (known == bestKnown && top->code != best.code) {
      tie = true;
    }
  }
  return tie ? Kept{} : best;
}

CodeLearner::Learned CodeLearner::Answer(uint32_t question) const {
  if (question == kNotAsked) return {};
  const Kept& kept = answers_[question];
  if (kept.how == How::kNone) return {};
  return {kept.how, &codes_[kept.code], &examples_[kept.example], kept.times};
}
