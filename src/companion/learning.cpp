#include "companion/learning.h"

#include <algorithm>
#include <array>

#include "store/entries.h"
#include "store/fileio.h"
#include "store/record.h"

namespace {

// A note of kNoteSize bytes holds at most this many words: each is a letter and a blank at least.
constexpr size_t kMostWords = (kNoteSize + 1) / 2;
constexpr uint32_t kNone = UINT32_MAX;
// What follows a note's last word; word hashes are odd, so it is none of them.
constexpr uint64_t kEnd = 2;
// Entries are read this many at a time.
constexpr int64_t kBlock = 1024;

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

uint64_t KeyOf(const uint64_t* words, size_t count) {
  uint64_t key = kKeySeed;
  for (size_t i = 0; i < count; ++i) key = Combine(key, words[i]);
  return key;
}
uint64_t PrefixOf(const uint64_t* words, size_t count) {
  uint64_t key = kPrefixSeed;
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
  // A word of a note asked, its first two or three words, or all its words.
  struct Item {
    uint64_t follower = 0;  // the majority vote over the words that follow it (a word's, where it begins a note)
    uint32_t votes = 0;
    uint32_t tallies = kNone;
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
  std::vector<Tally> tallies;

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
    slots[at] = {hash, static_cast<uint32_t>(items.size())};
    items.emplace_back();
  }
  // The item's tally of the code, made when it has none; the one found moves
  // to the front, as an entry file's notes come in runs of a code.
  Tally& TallyOf(uint32_t item, uint16_t code) {
    uint32_t& head = items[item].tallies;
    for (uint32_t at = head, before = kNone; at != kNone; before = at, at = tallies[at].next) {
      if (tallies[at].code != code) continue;
      if (before != kNone) {
        tallies[before].next = tallies[at].next;
        tallies[at].next = head;
        head = at;
      }
      return tallies[at];
    }
    Tally tally;
    tally.next = head;
    tally.code = code;
    head = static_cast<uint32_t>(tallies.size());
    tallies.push_back(tally);
    return tallies.back();
  }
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
  static void Vote(Item& item, uint64_t follower) {
    if (item.votes == 0) {
      item.follower = follower;
      item.votes = 1;
    } else if (item.follower == follower) {
      ++item.votes;
    } else {
      --item.votes;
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

  // Counts a note of the code `code` at `place`.
  void Read(const NoteWords& w, uint16_t code, uint32_t place) {
    bool firstAsked = false;
    for (size_t i = 0; i < w.count; ++i) {
      if (i > 0 && w.Repeated(i)) continue;
      Word* word = WordFor(w.word[i]);
      if (word == nullptr) continue;
      ++word->notes;
      if (i == 0) ++word->firsts;
      if (word->item == kNone) continue;
      Tally& tally = TallyOf(word->item, code);
      ++tally.notes;
      if (i > 0) continue;
      if (tally.firsts++ == 0) tally.example = place;
      Vote(items[word->item], w.Follower(0));
      firstAsked = true;
    }
    // a note asked about begins with these words only if it begins with its first
    for (size_t k = 2; firstAsked && k <= std::min<size_t>(w.count, 3); ++k) {
      const uint32_t item = ItemOf(PrefixOf(w.word.data(), k));
      if (item == kNone) break;
      Tally& tally = TallyOf(item, code);
      if (tally.notes++ == 0) tally.example = place;
      if (k == 2) Vote(items[item], w.Follower(1));
    }
    const uint32_t item = ItemOf(KeyOf(w.word.data(), w.count));
    if (item != kNone) {
      Tally& tally = TallyOf(item, code);
      if (tally.notes++ == 0) tally.example = place;
    }
  }
};

CodeLearner::CodeLearner(const std::vector<CategoryRecord>& categories) : codeIndex_(kPairKeys, 0) {
  for (const CategoryRecord& c : categories) {
    uint32_t& index = codeIndex_[CodeKeyOf(c.code)];
    if (index != 0) continue;  // two records of one code: lookups take the first
    codes_.push_back(c.code);
    index = static_cast<uint32_t>(codes_.size());
  }
}

uint32_t CodeLearner::Ask(std::string_view note) {
  const NoteWords w = WordsOf(note);
  const uint64_t key = KeyOf(w.word.data(), w.count);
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
  int64_t entries = 0;
  for (const std::string& name : entryFiles) {
    if (!FileExists(name)) continue;
    files.push_back({name, static_cast<uint32_t>(entries)});
    entries += CountEntries(name);
  }
  Model model;
  // the words asked about first, so that the bound never leaves one out
  model.mostWords = words_.size() + std::max<size_t>(65536, static_cast<size_t>(entries) / 8);
  model.words.resize(PowerOfTwoAtLeast(2 * words_.size() + 2));
  model.slots.resize(PowerOfTwoAtLeast(2 * 3 * questions_.size() + 2));
  for (const Question& q : questions_) {
    const uint64_t* w = words_.data() + q.wordsAt;
    for (size_t i = 0; i < q.words; ++i) {
      Model::Word* word = model.WordFor(w[i]);
      if (word->item != kNone) continue;
      word->item = static_cast<uint32_t>(model.items.size());
      model.items.emplace_back();
    }
    for (size_t k = 2; k <= std::min<size_t>(q.words, 3); ++k) model.AddItem(PrefixOf(w, k));
    if (q.words > 0) model.AddItem(KeyOf(w, q.words));
  }
  std::vector<uint8_t> block(kBlock * kEntrySize);
  for (const File& f : files) {
    const RecordFile file(f.name, kEntrySize);
    for (int64_t from = 0; from < file.count(); from += kBlock) {
      const int64_t to = std::min(from + kBlock, file.count());
      file.Read(from, to, block.data());
      for (int64_t k = from; k < to; ++k) {
        const uint8_t* record = block.data() + (k - from) * kEntrySize;
        const uint32_t code = codeIndex_[TwoCharKey(reinterpret_cast<const char*>(record + kEntryCodeAt))];
        if (code == 0) continue;
        const NoteWords w =
            WordsOf(std::string_view(reinterpret_cast<const char*>(record + kEntryNoteAt), kNoteSize));
        if (w.count > 0) model.Read(w, static_cast<uint16_t>(code - 1), f.first + static_cast<uint32_t>(k));
      }
    }
  }
  answers_.clear();
  for (const Question& q : questions_) answers_.push_back(AnswerOf(model, q));
  model = Model();
  // the example notes, read in the order they stand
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
    uint8_t record[kEntrySize];
    for (; at < places.size() && places[at] < end; ++at) {
      file.Read(places[at] - files[i].first, places[at] - files[i].first + 1, record);
      examples_.push_back(Trim(std::string_view(reinterpret_cast<const char*>(record + kEntryNoteAt), kNoteSize)));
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
  const uint32_t key = model.ItemOf(KeyOf(r, m));
  if (const Model::Tally* top = model.Top(key, false, all); top != nullptr && Clear(top->notes, all))
    return learned(How::kSameWords, *top, top->notes);
  // 2. the payee
  const Model::Word& first = *model.FindWord(r[0]);
  for (size_t k = 1; k <= std::min<size_t>(m, 3); ++k) {
    const uint32_t item = k == 1 ? first.item : model.ItemOf(PrefixOf(r, k));
    const Model::Tally* top = model.Top(item, k == 1, all);
    if (all == 0) break;
    if (k < 3) {
      const uint64_t follower = model.PayeeFollower(item, all);
      if (follower != 0 && follower != kEnd) {
        if (k < m && r[k] == follower) continue;
        break;  // the earlier notes name a longer payee than this one
      }
    }
    const uint32_t times = k == 1 ? top->firsts : top->notes;
    if ((k > 1 || Model::NamesPayees(first)) && Clear(times, all)) return learned(How::kPayee, *top, times);
  }
  // 3. most of the words, one of them naming a payee
  size_t distinct = 0;
  for (size_t i = 0; i < m; ++i) distinct += std::find(r, r + i, r[i]) == r + i;
  Kept best;
  size_t bestKnown = 0;
  bool tie = false;
  for (size_t i = 0; i < m; ++i) {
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
  const Kept& kept = answers_[question];
  if (kept.how == How::kNone) return {};
  return {kept.how, &codes_[kept.code], &examples_[kept.example], kept.times};
}
