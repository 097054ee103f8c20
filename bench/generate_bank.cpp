/*
 * Makes up payees with fixed habits and writes bank notes in their name, so that an import can be
 * tested on finding a payee's code from varying text. A payee's name, lead, style, places and code
 * are drawn once; BankNote then varies the rest on each call, and BenchBankEntries joins such
 * notes with dates and amounts into a sorted year. BankNote and DrawPayee advance the caller's
 * generator, so one draw more or less changes everything generated after it.
 */
#include "generate_bank.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "generate.h"
#include "store/date_order.h"

namespace {

const char* const kSyllables[] = {"KA", "RO", "MI", "TEL", "BAR", "LUN", "DOR", "VEN", "SA",  "TI",  "NO", "FEL",
                                  "GRA", "MUS", "PEL", "ZOR", "BI",  "KES", "LA",  "MOR", "TAN", "VI", "HEN", "SOL"};
const char* const kCities[] = {"BERLIN",   "HAMBURG",  "MUENCHEN", "KOELN",   "FRANKFURT", "STUTTGART", "DORTMUND",
                               "ESSEN",    "LEIPZIG",  "BREMEN",   "DRESDEN", "HANNOVER",  "NUERNBERG", "BOCHUM",
                               "BONN",     "MUENSTER", "KARLSRUHE", "MANNHEIM", "AUGSBURG", "KIEL"};
// words that follow the names of many payees
const char* const kCommon[] = {"MARKT", "MARKT GMBH", "GMBH", "STORE", "& CO KG", "SUPERMARKT", "INC", "SAGT DANKE"};
// words that begin the names of many payees
const char* const kFirst[] = {"THE", "LA", "EL", "ST"};
// Pick takes each element with equal chance, so repeats are weights: three in eight payees have no
// lead.
const char* const kLeads[] = {"", "", "", "POS ", "KARTENZAHLUNG ", "VISA ", "SEPA-LASTSCHRIFT ", "PAYPAL *"};
const char* const kCards[] = {"4821", "7730"};
const char* const kCardLeads[] = {"", "POS ", "KARTENZAHLUNG ", "VISA "};

template <typename T, size_t n>
const T& Pick(const T (&list)[n], std::mt19937_64& random) {
  return list[random() % n];
}

// A made-up name of two or three syllables that no payee has yet.
std::string NewWord(std::set<std::string>& used, std::mt19937_64& random) {
  // Ends only while unused words remain. There are at most 576 of two syllables and 13,824 of
  // three, far more than the 1,200 payees the benchmark asks for.
  while (true) {
    std::string word = std::string(Pick(kSyllables, random)) + Pick(kSyllables, random);
    if (random() % 2) word += Pick(kSyllables, random);
    if (used.insert(word).second) return word;
  }
}

std::string Number(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  return text;
}

}  // namespace

std::vector<BenchPayee> BenchPayees(int known, int fresh, const std::string& fallback) {
  std::mt19937_64 random(20260301);
  std::vector<std::string> codes;
  // No payee gets the fallback code, so a row left with it cannot pass for one that was given its
  // payee's code.
  for (const CategoryRecord& c : BenchCategories())
    if (c.code != fallback) codes.push_back(c.code);
  std::set<std::string> used;
  std::vector<BenchPayee> payees;
  // The known payees come first and the fresh ones after them; the caller tells them apart by
  // position alone.
  for (int i = 0; i < known + fresh; ++i) {
    BenchPayee p;
    const std::string name = NewWord(used, random);
    const int shape = static_cast<int>(random() % 100);
    std::string city = Pick(kCities, random);
    bool online = false;
    if (shape < 40) {
      p.name = name;
    } else if (shape < 60) {
      p.name = name + " " + Pick(kCommon, random);
    } else if (shape < 72) {
      p.name = name + " " + NewWord(used, random);
    } else if (shape < 82) {
      p.name = std::string(Pick(kFirst, random)) + " " + name;
    } else if (shape < 92) {
      p.name = city + " " + name;  // a city's own: its baths, its works
    } else {
      p.name = name + (random() % 2 ? ".COM" : ".DE");
      online = true;
    }
    p.lead = online ? "" : Pick(kLeads, random);
    // The lead decides the layout of the note, so a direct debit always carries a customer number
    // and an online payment a reference; the others are card payments of either style.
    if (p.lead == "SEPA-LASTSCHRIFT ") p.style = 2;
    else if (online || p.lead == "PAYPAL *") p.style = 3;
    else p.style = static_cast<int>(random() % 2);
    // a chain is paid in some cities, a shop in one
    p.places.push_back(city);
    if (shape < 60 && random() % 3 == 0)
      for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) p.places.push_back(Pick(kCities, random));
    p.store = static_cast<int>(random() % 9000) + 1000;
    p.code = codes[random() % codes.size()];
    if (random() % 10 == 0) {
      const std::string common = Pick(kCommon, random);
      // A name that ends in a common word has that word replaced, others get one added. The
      // replacement may draw the same word again, and the next line then adds GMBH, so that a new
      // name always differs from the old.
      p.newName = shape >= 40 && shape < 60 ? name + " " + common : p.name + " " + common;
      if (p.newName == p.name) p.newName += " GMBH";
    }
    payees.push_back(p);
  }
  return payees;
}

std::string BankNote(const BenchPayee& payee, std::mt19937_64& random, bool renamed) {
  const size_t at = random() % payee.places.size();
  const std::string& place = payee.places[at];
  // a card payment, one in eight times written as another kind of card payment
  const bool card = payee.style < 2 && payee.lead != "PAYPAL *";
  // The second draw can give the usual lead again, so about 3 in 32 card notes really change
  // theirs.
  const std::string lead = card && random() % 8 == 0 ? Pick(kCardLeads, random) : payee.lead;
  std::string note = lead + (renamed && !payee.newName.empty() ? payee.newName : payee.name);
  const int day = 1 + static_cast<int>(random() % 28), month = 1 + static_cast<int>(random() % 12);
  switch (payee.style) {
    case 0:  // a card at the store: its number and its place
      // Each place keeps its own store number: store 1200 is 1234 at its third place. Number pads
      // but never cuts, so 9999 at a fifth place gives 10067.
      note += " " + Number(payee.store + 17 * static_cast<int>(at), 4) + " " + place;
      break;
    case 1:  // a card: the place, the day and time, the card's last digits
      note += " " + place + " " + Number(day, 2) + "." + Number(month, 2) + " " +
              Number(static_cast<int>(random() % 24), 2) + ":" + Number(static_cast<int>(random() % 60), 2) +
              (random() % 2 ? " XXXX" : " ****") + Pick(kCards, random);
      break;
    case 2:  // a direct debit: the customer number and the month
      note += " KD-NR " + Number(payee.store * 1000 + 417, 7) + " " + Number(month, 2) + "/2026";
      break;
    default: {  // online: a reference of letters and digits
      // The leading digit makes sure that a reference is never letters alone.
      std::string reference = Number(static_cast<int>(random() % 10), 1);
      for (int i = 0; i < 6; ++i) {
        const int c = static_cast<int>(random() % 36);
        reference += static_cast<char>(c < 10 ? '0' + c : 'A' + c - 10);
      }
      note += "*" + reference;
    }
  }
  // banks write it in capitals, mostly; some in title case, some in small letters
  const int kind = static_cast<int>(random() % 10);
  bool start = true;
  for (char& c : note) {
    // Seven notes in ten stay in capitals. In title case a letter after any non-letter is a
    // capital, so KARO.DE becomes Karo.De.
    if (kind == 7 || kind == 8) c = static_cast<char>(start ? std::toupper(c) : std::tolower(c));
    if (kind == 9) c = static_cast<char>(std::tolower(c));
    start = !std::isalpha(static_cast<unsigned char>(c));
  }
  return Fit(note, kNoteSize);
}

size_t DrawPayee(size_t payees, std::mt19937_64& random) {
  // the inverse of the spread of 1 / (x + 10) over [0, payees)
  const double u = std::uniform_real_distribution<double>(0, 1)(random);
  // Early payees are drawn far more often: of 1,000, u = 0.5 gives 10 * sqrt(101) - 10, about
  // 90.5, so half the draws fall on roughly the first 91. The min below keeps the index in range
  // should x round up to the count, which must be at least 1.
  const double x = 10 * std::pow((static_cast<double>(payees) + 10) / 10, u) - 10;
  return std::min(payees - 1, static_cast<size_t>(x));
}

std::vector<LedgerEntry> BenchBankEntries(int64_t count, const std::string& year,
                                          const std::vector<BenchPayee>& payees, uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::vector<CategoryRecord> categories = BenchCategories();
  std::vector<LedgerEntry> entries(static_cast<size_t>(count));
  char date[16];
  for (LedgerEntry& e : entries) {
    const BenchPayee& payee = payees[DrawPayee(payees.size(), random)];
    std::snprintf(date, sizeof date, "%02d-%02d-%s", 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), year.substr(2, 2).c_str());
    e.date = date;
    // One entry in 50 gets a code drawn from all categories, the fallback among them, so a payee's
    // history is not quite uniform.
    e.code = random() % 50 == 0 ? categories[random() % categories.size()].code : payee.code;
    e.amount = -static_cast<Money>(random() % 200000) * 100;
    e.note = BankNote(payee, random);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LedgerEntry& a, const LedgerEntry& b) { return OrderKey(a) > OrderKey(b); });
  return entries;
}
