/*
 * Works out from a CSV file itself how to read it, filling in what the command line left open:
 * separator, rows to skip, columns, date format and decimal style. The heading row is found first,
 * by comparing its fields with lists of known column names under each possible separator. Its
 * columns are then given their parts, and a further pass over the rows drops the formats that fail
 * to read them. Each step uses what the one before put into the layout, so their order is fixed.
 * Separators that tie, unclear money columns and formats that disagree end in a DataError naming
 * the options to give.
 */
#include "companion/csv_heading.h"

#include <algorithm>
#include <array>

#include "companion/arguments.h"
#include "companion/bank_reading.h"
#include "companion/csv_file.h"

namespace {

// What a column holds, as its heading names it.
enum Role { kNone = -1, kDate, kAmount, kDebit, kCredit, kPayee, kText, kRoles };

// The names banks give their columns (English, German, French, Spanish,
// Dutch, Italian), in lower case, without what a heading adds in
// parentheses ("Betrag (EUR)") or a currency after them ("Amount EUR").
const std::array<std::vector<std::string>, kRoles>& ColumnNames() {
  // The lists stand in the order of Role, whose values index them. Names must be written as
  // HeadingName returns them, in lower case and without parentheses, or they can never match. A
  // name put into two lists would count for the earlier role.
  static const std::array<std::vector<std::string>, kRoles> kNames = {{
      {"date", "booking date", "transaction date", "posting date", "posted date", "value date", "started date",
       "completed date", "buchungstag", "buchungsdatum", "datum", "valuta", "valutadatum", "wertstellung",
       "wertstellungsdatum", "date d'opération", "date de l'opération", "date opération", "date operation",
       "date comptable", "date de valeur", "fecha", "fecha operación", "fecha de operación", "fecha valor",
       "fecha contable", "boekdatum", "transactiedatum", "rentedatum", "data", "data operazione", "data contabile",
       "data valuta", "data registrazione"},
      {"amount", "transaction amount", "betrag", "umsatz", "montant", "importe", "bedrag", "transactiebedrag",
       "importo"},
      {"debit", "debit amount", "debits", "money out", "paid out", "withdrawal", "withdrawals", "out", "soll",
       "ausgang", "débit", "débito", "debito", "cargo", "cargos", "debe", "debet", "af", "addebiti", "uscite",
       "dare"},
      {"credit", "credit amount", "credits", "money in", "paid in", "deposit", "deposits", "in", "haben", "eingang",
       "crédit", "crédito", "credito", "abono", "abonos", "haber", "bij", "accrediti", "entrate", "avere"},
      {"payee", "name", "beneficiary", "counterparty", "merchant", "empfänger", "zahlungsempfänger",
       "auftraggeber", "auftraggeber/empfänger", "auftraggeber / empfänger", "zahlungspflichtiger", "name zahlungsbeteiligter",
       "begünstigter/zahlungspflichtiger", "beguenstigter/zahlungspflichtiger", "bénéficiaire", "tiers",
       "beneficiario", "ordenante", "naam", "naam / omschrijving", "tegenpartij", "nome", "controparte"},
      {"description", "memo", "details", "narrative", "reference", "text", "transaction description",
       "verwendungszweck", "buchungstext", "libellé", "libelle", "libellé de l'opération", "détail", "détails",
       "concepto", "descripción", "descripcion", "omschrijving", "mededelingen", "descrizione", "causale",
       "descrizione operazione"},
  }};
  return kNames;
}

// In the order of Role as well; these are the words the error about money columns uses.
const char* const kRoleWords[kRoles] = {"date", "amount", "money out", "money in", "payee", "text"};

// Lower case for ASCII letters and the accented capitals of Latin-1 in UTF-8.
std::string Lowered(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b >= 'A' && b <= 'Z') text[i] = static_cast<char>(b + 32);
    // In UTF-8 these capitals are 0xC3 and a second byte, 0x20 below that of the small letter: É
    // is C3 89 and becomes C3 A9, é. The second byte 0x97 is the multiplication sign, which adding
    // 0x20 would turn into a division sign. The extra step of `i` passes over the second byte.
    if (b == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<uint8_t>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) text[i + 1] = static_cast<char>(next + 32);
      ++i;
    }
  }
  return text;
}

// A heading's name as the lists above write it.
std::string HeadingName(const std::string& field) {
  // The steps build on each other: "Betrag (EUR):" is lowered to "betrag (eur):", loses its
  // parentheses to become "betrag :", and then the colon and the blank at its end, leaving
  // "betrag".
  std::string name = Lowered(BankText(field));
  for (size_t open; (open = name.find('(')) != std::string::npos;) {
    const size_t close = name.find(')', open);
    // A parenthesis that is never closed takes the rest of the name with it. Each turn removes at
    // least the "(" it found, so the loop ends.
    name.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  // Done before the blanks are squeezed, so that "booking__date" also becomes "booking date".
  std::replace(name.begin(), name.end(), '_', ' ');
  std::string words;
  for (char c : name)
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  while (!words.empty() && (words.back() == ' ' || words.back() == ':' || words.back() == '.')) words.pop_back();
  // " in eur" has to come before " eur": otherwise "betrag in eur" would end as "betrag in", which
  // no list has. The leading blank keeps the end of a longer word from being taken for a currency,
  // and the size test keeps a name from becoming empty. At most one currency is removed.
  for (const char* currency : {" in eur", " eur", " usd", " gbp", " chf", " \xE2\x82\xAC", " $", " \xC2\xA3"}) {
    const std::string_view c = currency;
    if (words.size() > c.size() && words.compare(words.size() - c.size(), c.size(), c) == 0) {
      words.erase(words.size() - c.size());
      break;
    }
  }
  return words;
}

Role RoleOf(const std::string& field) {
  const std::string name = HeadingName(field);
  for (int role = 0; role < kRoles; ++role) {
    const std::vector<std::string>& names = ColumnNames()[static_cast<size_t>(role)];
    // The whole name has to match; a heading that merely contains a known word gets no role.
    if (std::find(names.begin(), names.end(), name) != names.end()) return static_cast<Role>(role);
  }
  return kNone;
}

// The row that names the columns.
struct Heading {
  // `row` counts from 0, and -1 means no heading was found. `line` is the line in the file, which
  // is further on when empty lines or quoted line ends come before.
  int64_t row = -1, line = 0;
  char separator = ',';
  std::vector<std::string> fields;  // as it writes them
  std::vector<Role> roles;          // of each column
  // Decides between separators: the reading that names more columns wins.
  int named = 0;                    // columns whose role it names

  std::vector<int> ColumnsOf(Role role) const {
    std::vector<int> columns;
    // Columns are numbered from 1, as on the command line, because 0 in a layout means not given.
    // Roles date, none, amount give {3} for the amount.
    for (size_t i = 0; i < roles.size(); ++i)
      if (roles[i] == role) columns.push_back(static_cast<int>(i) + 1);
    return columns;
  }
  bool Has(Role role) const { return std::find(roles.begin(), roles.end(), role) != roles.end(); }
  // "column 5 "Betrag""
  std::string Column(int column) const {
    std::string text = "column " + std::to_string(column);
    // A column given on the command line may lie beyond the heading's fields and is then named by
    // its number alone. Column 0 must not be passed: it would index before the first field.
    if (column <= static_cast<int>(fields.size())) {
      const std::string name = Trimmed(BankText(fields[static_cast<size_t>(column - 1)]));
      if (!name.empty()) text += " \"" + name + "\"";
    }
    return text;
  }
};

// Whether the heading names the columns the command line leaves to be found:
// the date's and the money's.
bool NamesColumns(const Heading& h, const CsvLayout& layout) {
  const bool date = layout.dateColumn != 0 || h.Has(kDate);
  // One column of amounts is enough, but of money out and money in the heading must name both. A
  // money column given on the command line settles the question whatever the heading says.
  const bool money = layout.amountColumn != 0 || layout.debitColumn != 0 || h.Has(kAmount) ||
                     (h.Has(kDebit) && h.Has(kCredit));
  return date && money;
}

std::string ColumnOptionsLeft(const CsvLayout& layout) {
  std::vector<std::string> options;
  if (layout.dateColumn == 0) options.push_back("--date-column N");
  if (layout.amountColumn == 0 && layout.debitColumn == 0)
    options.push_back("--amount-column N (or --debit-column N and --credit-column N)");
  if (layout.noteColumn == 0) options.push_back("--note-column N");
  std::string text;
  for (size_t i = 0; i < options.size(); ++i)
    text += (i == 0 ? "" : i + 1 == options.size() ? " and " : ", ") + options[i];
  return text;
}

constexpr int64_t kHeadingRowsMost = 30;

// Row `r` read as a heading.
Heading HeadingOf(int64_t r, const CsvRow& row, char separator) {
  // Fields and roles run in parallel, one role for each field the reader kept.
  Heading h{r, row.line, separator, row.fields, {}, 0};
  for (const std::string& field : row.fields) {
    h.roles.push_back(RoleOf(field));
    h.named += h.roles.back() != kNone;
  }
  return h;
}

// The first row naming the columns, under the separator given or the one of
// `,` `;` and tab that names the most.
Heading FindHeading(const CsvSource& source, const CsvLayout& layout, const CsvGiven& given) {
  // The file is read afresh under each separator. "Date;Amount;Memo" is a single unknown field
  // under a comma but names three columns under a semicolon, so the semicolon wins.
  const std::vector<char> separators = given.separator ? std::vector<char>{layout.separator}
                                                       : std::vector<char>{',', ';', '\t'};
  Heading best;
  bool tie = false;
  for (char separator : separators) {
    const std::unique_ptr<CsvReader> reader = OpenCsvSource(source, separator);
    CsvRow row;
    // When more than 30 rows are to be skipped, the search reaches as far as those rows, so a
    // heading far down among them is still found.
    for (int64_t r = 0; r < std::max<int64_t>(kHeadingRowsMost, layout.skipRows) && reader->Next(row); ++r) {
      const Heading h = HeadingOf(r, row, separator);
      // with the date's and the money's columns given, only naming a column tells a heading from a line above it
      if (h.named == 0 || !NamesColumns(h, layout)) continue;
      // `named` is at least 1 here and best.named starts at 0, so the first candidate cannot tie.
      // Counts of 2 and 2 are a tie; a third separator with 3 clears it again.
      if (h.named == best.named) tie = true;
      if (h.named > best.named) {
        best = h;
        tie = false;
      }
      // The first fitting row is the heading under this separator; rows below it are not weighed
      // against it.
      break;
    }
  }
  if (best.row < 0)
    throw DataError(source.Name() + ": none of its first " + std::to_string(kHeadingRowsMost) +
                    " rows is a heading that names a date and an amount (Date, Amount, Debit, Credit ...): give " +
                    ColumnOptionsLeft(layout) + "; nothing was added");
  if (tie)
    throw DataError(source.Name() + ": its heading reads with more than one separator: give --separator; nothing "
                    "was added");
  return best;
}

// The money's columns: one of amounts, or one of money out and one of money in.
void NameMoneyColumns(const Heading& h, CsvLayout& layout, const std::string& name) {
  // Just two arrangements are accepted: a single column of amounts and nothing else, or one column
  // each way. Two amount columns, or an amount beside a debit column, are refused because either
  // could be meant.
  const std::vector<int> amounts = h.ColumnsOf(kAmount), out = h.ColumnsOf(kDebit), in = h.ColumnsOf(kCredit);
  if (amounts.size() == 1 && out.empty() && in.empty()) {
    layout.amountColumn = amounts[0];
    return;
  }
  if (amounts.empty() && out.size() == 1 && in.size() == 1) {
    layout.debitColumn = out[0];
    layout.creditColumn = in[0];
    return;
  }
  // Never empty at the end: without a money column from the command line, FindHeading accepts just
  // headings that name some.
  std::string named;
  for (int c = 1; c <= static_cast<int>(h.roles.size()); ++c) {
    const Role role = h.roles[static_cast<size_t>(c - 1)];
    if (role == kAmount || role == kDebit || role == kCredit)
      named += (named.empty() ? "" : ", ") + h.Column(c) + " (" + kRoleWords[role] + ")";
  }
  throw DataError(name + ": its heading names " + named +
                  ": give --amount-column N, or --debit-column N and --credit-column N; nothing was added");
}

// The columns of the heading's names that the command line does not give.
void NameColumns(const Heading& h, CsvLayout& layout, const std::string& name) {
  // There is a first element to take, because NamesColumns accepted the heading without a given
  // date column only if it names one.
  if (layout.dateColumn == 0) layout.dateColumn = h.ColumnsOf(kDate).front();  // a booking date before a value date
  if (layout.amountColumn == 0 && layout.debitColumn == 0) NameMoneyColumns(h, layout, name);
  // A note column given on the command line also leaves the memo column as it was.
  if (layout.noteColumn != 0) return;
  const std::vector<int> payees = h.ColumnsOf(kPayee), texts = h.ColumnsOf(kText);
  if (payees.empty() && texts.empty())
    throw DataError(name + ": its heading names no column of notes (Description, Payee, Memo ...): give "
                    "--note-column N; nothing was added");
  // the payee, then the text, as an OFX statement's NAME and MEMO
  layout.noteColumn = payees.empty() ? texts[0] : payees[0];
  layout.memoColumn = !payees.empty() && !texts.empty() ? texts[0] : 0;
}

// The date formats and decimal styles that read every row, narrowed row by
// row. A row that none of those left reads is left to be refused by its
// reading; two that are left but read a row differently are not certain.
class FormatVote {
 public:
  FormatVote() {
    // One index means the same format in patterns_, alive_, timed_ and CommonDateFormats(), so
    // their order must stay equal. witness_ is a square table laid out flat, used where j < i:
    // with 5 formats, the pair 3 and 1 is at 3 * 5 + 1 = 16.
    for (const std::string& format : CommonDateFormats()) patterns_.emplace_back(format);
    alive_.assign(patterns_.size(), true);
    timed_.assign(patterns_.size(), false);
    witness_.assign(patterns_.size() * patterns_.size(), "");
  }

  void Date(int64_t line, const std::string& text) {
    struct Read {
      bool read = false;
      int year = 0, month = 0, day = 0;
      bool timed = false;
    };
    std::vector<Read> got(patterns_.size());
    bool any = false;
    for (size_t i = 0; i < patterns_.size(); ++i) {
      Read& g = got[i];
      // A format already dropped is not tried again and stays unread, so it cannot come back.
      if (alive_[i]) g.read = patterns_[i].ReadWithTime(text, g.year, g.month, g.day, g.timed);
      any |= g.read;
    }
    // A date that no remaining format reads changes nothing; otherwise one bad row would drop them
    // all.
    if (!any) return;
    datesRead_ = true;
    for (size_t i = 0; i < patterns_.size(); ++i) {
      alive_[i] = got[i].read;
      // Once a time was seen with a format it stays noted, even if later dates have none.
      timed_[i] = timed_[i] || got[i].timed;
      for (size_t j = 0; j < i; ++j) {
        const Read &a = got[i], &b = got[j];
        // Say a day-first and a month-first format are both left: 03/04/2026 is read by both as
        // different days and becomes their witness, while 04/04/2026 proves nothing. A later
        // 25/04/2026 drops the month-first one, and the witness no longer counts.
        if (!a.read || !b.read || (a.year == b.year && a.month == b.month && a.day == b.day)) continue;
        std::string& witness = witness_[i * patterns_.size() + j];
        if (witness.empty()) witness = "line " + std::to_string(line) + " " + QuotedBankText(text);
      }
    }
  }

  void Amount(int64_t line, const std::string& text) {
    Money point = 0, comma = 0;
    const bool byPoint = pointAlive_ && ReadBankAmount(text, false, point);
    const bool byComma = commaAlive_ && ReadBankAmount(text, true, comma);
    // As with dates, an amount neither style reads leaves both as they were, so at least one style
    // always remains.
    if (!byPoint && !byComma) return;
    pointAlive_ = byPoint;
    commaAlive_ = byComma;
    // The first amount the two styles read differently is kept as the example for the error
    // message.
    if (byPoint && byComma && point != comma && amountWitness_.empty())
      amountWitness_ = "line " + std::to_string(line) + " " + QuotedBankText(text);
  }

  // The format that reads every date, `*` after it when a time follows some.
  std::string DateFormat(const std::string& name, const std::string& fallback) const {
    // Without a single readable date there is nothing to choose by, and the format the layout came
    // with stays.
    if (!datesRead_) return fallback;
    std::vector<size_t> unsure;
    std::string witness;
    for (size_t i = 0; i < patterns_.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (alive_[i] && alive_[j] && !witness_[i * patterns_.size() + j].empty()) {
          if (witness.empty()) witness = witness_[i * patterns_.size() + j];
          for (size_t k : {j, i})
            if (std::find(unsure.begin(), unsure.end(), k) == unsure.end()) unsure.push_back(k);
        }
    if (!unsure.empty()) {
      // The pairs are met in mixed order; sorting lists the formats in the order of
      // CommonDateFormats().
      std::sort(unsure.begin(), unsure.end());
      std::string forms, options;
      for (size_t k = 0; k < unsure.size(); ++k) {
        const std::string& format = CommonDateFormats()[unsure[k]];
        const char* joint = k == 0 ? "" : k + 1 == unsure.size() ? " or " : ", ";
        forms.append(joint).append(format);
        options.append(joint).append("--date-format ").append(format);
      }
      throw DataError(name + ": every date reads as " + forms + ", which differ (" + witness + "): give " +
                      options + "; nothing was added");
    }
    // One is always found: once a date was read, Date keeps at least the format that read it.
    // Where several agree on all dates, the first in the list is taken.
    const size_t first = static_cast<size_t>(std::find(alive_.begin(), alive_.end(), true) - alive_.begin());
    return CommonDateFormats()[first] + (timed_[first] ? "*" : "");
  }

  bool DecimalComma(const std::string& name) const {
    if (pointAlive_ && commaAlive_ && !amountWitness_.empty())
      throw DataError(name + ": every amount reads as 1,234.56 and as 1.234,56, which differ (" + amountWitness_ +
                      "): give --decimal-point or --decimal-comma; nothing was added");
    // When both styles are left and never differed, or there were no amounts, the decimal point is
    // chosen.
    return !pointAlive_;
  }

 private:
  std::vector<DatePattern> patterns_;
  std::vector<bool> alive_, timed_;
  std::vector<std::string> witness_;  // per two formats: a date they read differently
  bool datesRead_ = false;
  bool pointAlive_ = true, commaAlive_ = true;
  std::string amountWitness_;
};

// The rows' date format and decimal style, unless given: each row's date and
// amounts read by every format and style left.
void ChooseFormats(const CsvSource& source, CsvLayout& layout, const CsvGiven& given) {
  if (given.dateFormat && given.decimalStyle) return;
  FormatVote vote;
  // The highest column the vote looks at; the columns not in use are 0 and do not count.
  const int needed = std::max({layout.dateColumn, layout.amountColumn, layout.debitColumn, layout.creditColumn});
  auto look = [&](const CsvRow& row) {
    // A row too short for these columns has no vote: with column 5 needed, a row of 3 is passed
    // over.
    if (row.columns < needed) return;
    auto field = [&](int column) { return Trimmed(row.fields[static_cast<size_t>(column - 1)]); };
    vote.Date(row.line, field(layout.dateColumn));
    // Empty fields are left out, as a row of money out commonly has nothing under money in.
    for (int column : {layout.amountColumn, layout.debitColumn, layout.creditColumn})
      if (column != 0 && !field(column).empty()) vote.Amount(row.line, field(column));
  };
  const std::unique_ptr<CsvReader> reader = OpenCsvSource(source, layout.separator);
  EachKeptCsvRow(*reader, layout, [&](int64_t, const CsvRow& row) { look(row); });  // not the rows --skip-last leaves out
  // The vote throws when it is undecided, so it is asked just for what was not given: giving the
  // date format also avoids the error about dates.
  if (!given.dateFormat) layout.dateFormat = vote.DateFormat(source.Name(), layout.dateFormat);
  if (!given.decimalStyle) layout.decimalComma = vote.DecimalComma(source.Name());
}

std::string SeparatorName(char separator) {
  return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

// The one line that says what was chosen.
std::string Said(const std::string& name, const Heading& h, const CsvLayout& layout) {
  std::string said = name + ": read by its heading on line " + std::to_string(h.line) + " (separator " +
                     SeparatorName(layout.separator) + "): date " + h.Column(layout.dateColumn) + " as " +
                     layout.dateFormat + ", ";
  // A nonzero amount column means a single column of signed money; otherwise the pair of money out
  // and in is in use.
  if (layout.amountColumn != 0)
    said += "amount " + h.Column(layout.amountColumn);
  else
    said += "money out " + h.Column(layout.debitColumn) + " and in " + h.Column(layout.creditColumn);
  said += std::string(" as ") + (layout.decimalComma ? "1.234,56" : "1,234.56") + ", note " +
          h.Column(layout.noteColumn);
  if (layout.memoColumn != 0) said += " then " + h.Column(layout.memoColumn);
  said += "; " + std::to_string(layout.skipRows) + (layout.skipRows == 1 ? " row" : " rows") + " skipped at the top";
  if (layout.skipLast != 0) said += ", " + std::to_string(layout.skipLast) + " at the end";
  return said;
}

}  // namespace

CsvLayout FindCsvLayout(const CsvSource& source, CsvLayout layout, const CsvGiven& given, std::string& said) {
  const Heading heading = FindHeading(source, layout, given);
  layout.separator = heading.separator;
  // `row` counts from 0 and the heading itself is skipped too: a heading in row 4 means 5 rows
  // skipped. A number given on the command line is kept.
  if (!given.skipRows) layout.skipRows = static_cast<int>(heading.row) + 1;
  NameColumns(heading, layout, source.Name());
  // Needs the separator, the skipped rows and the columns set above, since it reads the data rows
  // through them.
  ChooseFormats(source, layout, given);
  said = Said(source.Name(), heading, layout);
  return layout;
}
