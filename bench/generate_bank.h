// A household's bank notes for benchmarks of the import's learning: payees
// as banks name them, and their transactions' notes as banks write them,
// with store numbers, dates, card digits and references in the text and
// the letter case varying, cut to an entry's 40 characters.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/entries.h"

struct BenchPayee {
  std::string name;                 // as the bank names it: "KARO MARKT GMBH", "THE TELBAR", "BERLIN ZORIN"
  std::string lead;                 // what the bank writes before it for the kind of payment: "POS ", ""
  int style = 0;                    // how the bank writes the rest of the note (kinds in BankNote)
  std::vector<std::string> places;  // where it is paid: one for a local shop, several for a chain
  int store = 0;                    // its store number, or its customer number
  std::string code;                 // the code its user files it under, of BenchCategories
  std::string newName;              // the name a new statement writes, for one payee in ten: the bank's terminal
                                    // writes it with another common word (KARO GMBH for KARO MARKT); else empty
};

// `known` payees of a household and `fresh` ones new to it (none of the same
// name), from a fixed seed. Their names are made of the same syllables, and
// the fresh ones share with the known their places, common words (MARKT,
// GMBH, STORE) and first words (THE, LA) or begin with a city's name, as
// some known ones do. Codes are given at random, none of them `fallback`.
std::vector<BenchPayee> BenchPayees(int known, int fresh, const std::string& fallback);

// One transaction's note as the bank writes it, cut to 40 characters; a
// card payment now and then under another of the words banks put first.
// `renamed`: under the payee's new name, where it has one.
std::string BankNote(const BenchPayee& payee, std::mt19937_64& random, bool renamed = false);

// `count` entries of a year, newest first, whose notes are the bank's for
// the payees, some paid often and most rarely; each is filed under its
// payee's code but for one in 50, which its user filed under another.
std::vector<LedgerEntry> BenchBankEntries(int64_t count, const std::string& year,
                                          const std::vector<BenchPayee>& payees, uint64_t seed);

// A payee drawn as households pay them: the one at rank r about 1 / (r + 10) as often as the first.
size_t DrawPayee(size_t payees, std::mt19937_64& random);
