// Screen cases kept as plain text: tests/cases/*.case. Each pins a date, may
// write year files, gives the keys, and holds the 80 x 25 screen the user then
// sees (between bars), with colour checks where they matter. On a mismatch
// the screen as drawn is printed in the same form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "store/money.h"
#include "support/harness.h"

namespace {

// One colour expectation: row and columns count from 1 as on the screen, both ends of the column
// range are included, and the source line is kept for the failure message.
struct ColourCheck {
  int row, from, to, fg, bg;  // -1: any
  std::string line;
};

struct Case {
  std::string date = "12-22-2026", args, keys;
  std::vector<std::pair<std::string, std::vector<LedgerEntry>>> entryFiles;
  std::vector<std::pair<std::string, std::vector<CategoryRecord>>> categoryFiles;
  std::vector<std::string> screen;
  std::vector<ColourCheck> colours;
  // A negative count means the case doesn't check the beeps.
  int beeps = -1;
};

std::vector<std::string> CaseFiles() {
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(PW_CASES_DIR))
    if (e.path().extension() == ".case") files.push_back(e.path().filename().string());
  // The directory iterator gives no fixed order, so sorting keeps the order of the tests the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a case line by line, choosing by the keyword at its start. Repeated keys lines add up,
// while a later date, args or beeps line replaces the earlier one. A line that fits no keyword
// throws, so a misspelt check can't pass unnoticed.
Case ReadCase(const std::string& name) {
  std::ifstream in(std::string(PW_CASES_DIR) + "/" + name);
  Case c;
  std::string line;
  auto rest = [](const std::string& l, size_t n) { return l.size() > n ? l.substr(n) : std::string(); };
  while (std::getline(in, line)) {
    // Blank lines and # lines are skipped only between items; inside an entries, categories or
    // screen block they are read as content.
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("date ", 0) == 0) c.date = rest(line, 5);
    else if (line.rfind("args ", 0) == 0) c.args = rest(line, 5);
    else if (line.rfind("keys ", 0) == 0) c.keys += rest(line, 5);
    else if (line.rfind("beeps ", 0) == 0) c.beeps = std::stoi(rest(line, 6));
    else if (line.rfind("entries ", 0) == 0) {
      std::string file = rest(line, 8);
      std::vector<LedgerEntry> entries;
      while (std::getline(in, line) && line != "end") {
        std::istringstream s(line);
        std::string date, code, amount;
        s >> date >> code >> amount;
        std::string note;
        std::getline(s, note);
        // Reading with >> skips blanks, so an empty code has to be written as two underscores.
        if (code == "__") code = "  ";
        entries.push_back(Entry(date, code, MoneyFromText(amount), Cp437(TrimLeft(note))));
      }
      c.entryFiles.emplace_back(file, entries);
    } else if (line.rfind("categories ", 0) == 0) {
      std::vector<CategoryRecord> records;
      // The code is the first two characters, the third is a separator, and the name follows: "FO
      // Food" gives FO and Food.
      std::string file = rest(line, 11);
      while (std::getline(in, line) && line != "end") records.push_back({line.substr(0, 2), Cp437(rest(line, 3))});
      c.categoryFiles.emplace_back(file, records);
    } else if (line == "screen") {
      // A screen has no end line: it stops after 25 rows, and a 26th would be read as an unknown
      // line and throw.
      for (int r = 0; r < 25 && std::getline(in, line); ++r) {
        if (line.size() < 2 || line.front() != '|' || line.back() != '|')
          throw std::runtime_error(name + ": a screen row stands between bars: " + line);
        c.screen.push_back(line.substr(1, line.size() - 2));
      }
    } else if (line.rfind("colour ", 0) == 0) {
      ColourCheck check{};
      check.line = line;
      std::istringstream s(rest(line, 7));
      std::string cols, colours;
      s >> check.row >> cols >> colours;
      size_t dash = cols.find('-');
      check.from = std::stoi(cols.substr(0, dash));
      check.to = dash == std::string::npos ? check.from : std::stoi(cols.substr(dash + 1));
      size_t slash = colours.find('/');
      std::string fg = colours.substr(0, slash), bg = colours.substr(slash + 1);
      check.fg = fg == "*" ? -1 : std::stoi(fg);
      check.bg = bg == "*" ? -1 : std::stoi(bg);
      c.colours.push_back(check);
    } else {
      throw std::runtime_error(name + ": unknown line: " + line);
    }
  }
  return c;
}

}  // namespace

class CaseTest : public ScreenTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CaseTest, Screen) {
  Case c = ReadCase(GetParam());
  console->date = c.date;
  // The files and keys must be in place before RunProgram, which uses them up in one go.
  for (auto& [file, entries] : c.entryFiles) WriteEntries(file, entries);
  for (auto& [file, records] : c.categoryFiles) WriteCategories(file, records);
  console->AddKeys(c.keys);
  RunProgram(c.args);
  ASSERT_TRUE(waiting) << "the program ended instead of waiting for a key";
  // This must stop the test before the loop below, which indexes all 25 rows.
  ASSERT_EQ(c.screen.size(), 25u) << "a case holds all 25 rows";
  std::string expected, actual;
  // Both screens are built with bars, so a failure prints rows that can be pasted into the case
  // file.
  for (int r = 1; r <= 25; ++r) {
    expected += "|" + c.screen[r - 1] + "|\n";
    actual += "|" + Row(r) + "|\n";
  }
  EXPECT_EQ(actual, expected) << "screen as drawn:\n" << actual;
  for (const ColourCheck& check : c.colours)
    for (int col = check.from; col <= check.to; ++col) {
      if (check.fg >= 0) {
        EXPECT_EQ(console->Fg(check.row, col), check.fg) << check.line << " at column " << col;
      }
      if (check.bg >= 0) {
        EXPECT_EQ(console->Bg(check.row, col), check.bg) << check.line << " at column " << col;
      }
    }
  if (c.beeps >= 0) {
    EXPECT_EQ(console->beeps, c.beeps);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseTest, ::testing::ValuesIn(CaseFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Drops the five characters of ".case" and turns everything but letters
                           // and digits into underscores, as GoogleTest requires: "year-end.case"
                           // becomes year_end. Names must stay unique, so two files can't differ
                           // only in punctuation.
                           std::string n = info.param.substr(0, info.param.size() - 5);
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });
