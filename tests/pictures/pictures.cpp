// Makes the README's pictures of the program's screens from its own cell
// buffer: each is an SVG drawn in the CGA colours with the code page 437 glyphs.
//
//   purseworth_pictures FOLDER
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/program.h"
#include "companion/tool.h"
#include "globals/globals.h"
#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "store/categories.h"
#include "store/entries.h"
#include "store/settings.h"

namespace fs = std::filesystem;

namespace {

const char* kCga[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
                        "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
constexpr int kCellWidth = 9, kCellHeight = 18;

std::string Escape(char32_t cp) {
  switch (cp) {
    case U'&': return "&amp;";
    case U'<': return "&lt;";
    case U'>': return "&gt;";
  }
  return Utf8Of(cp);
}

std::string Svg(const ScreenBuffer& screen) {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kColumns * kCellWidth << "\" height=\""
      << kRows * kCellHeight << "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"15\">\n";
  for (int r = 0; r < kRows; ++r) {
    // backgrounds in runs of one colour
    for (int c = 0; c < kColumns;) {
      int bg = screen.cells[r][c].attr >> 4 & 7, end = c;
      while (end < kColumns && (screen.cells[r][end].attr >> 4 & 7) == bg) ++end;
      svg << "<rect x=\"" << c * kCellWidth << "\" y=\"" << r * kCellHeight << "\" width=\"" << (end - c) * kCellWidth
          << "\" height=\"" << kCellHeight << "\" fill=\"" << kCga[bg] << "\"/>\n";
      c = end;
    }
    // each glyph in its cell, so box lines meet whatever the font's widths
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = screen.cells[r][c];
      char32_t cp = Cp437ToUnicode(cell.ch);
      if (cp == U' ' || cp == 0xA0) continue;
      svg << "<text x=\"" << c * kCellWidth + kCellWidth / 2 << "\" y=\"" << r * kCellHeight + 14
          << "\" text-anchor=\"middle\" fill=\"" << kCga[cell.attr & 15] << "\">" << Escape(cp) << "</text>\n";
    }
  }
  svg << "</svg>\n";
  return svg.str();
}

void Write(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// A small year of entries to show.
void SampleYear() {
  auto e = [](const char* date, const char* code, Money amount, const char* note) {
    LedgerEntry entry;
    entry.date = date;
    entry.code = code;
    entry.amount = amount;
    entry.note = Fit(note, 40);
    return entry;
  };
  std::vector<LedgerEntry> entries = {
      e("12-20-26", "GR", -875500, "weekly shop at the market"),
      e("12-18-26", "UT", -1240000, "electricity, November"),
      e("12-15-26", "SA", 31500000, "salary"),
      e("12-12-26", "GR", -412500, "bakery and greengrocer"),
      e("12-10-26", "CA", -550000, "fuel"),
      e("12-05-26", "RE", -9500000, "rent, December"),
      e("12-03-26", "GI", -350000, "book for Anna"),
      e("12-01-26", "IN", 125000, "savings interest"),
      e("11-28-26", "GR", -698000, "weekly shop at the market"),
      e("11-25-26", "UT", -310000, "water"),
  };
  std::string bytes(entries.size() * kEntrySize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], reinterpret_cast<uint8_t*>(&bytes[i * kEntrySize]));
  Write("2026PWL.DAT", bytes);
  std::vector<CategoryRecord> categories = {{"CA", "Car"},     {"GI", "Gifts"},    {"GR", "Groceries"},
                                            {"IN", "Interest"}, {"RE", "Rent"},    {"SA", "Salary"},
                                            {"UT", "Utilities"}};
  std::string cats(categories.size() * kCategorySize, '\0');
  for (size_t i = 0; i < categories.size(); ++i)
    EncodeCategory({categories[i].code, Fit(categories[i].name, 16)}, reinterpret_cast<uint8_t*>(&cats[i * kCategorySize]));
  Write("2026CATS.DAT", cats);
  PersonalSettings s = DefaultSettings();
  s.userName = Fit("Ann Example", 28);
  s.reminderMode = 1;
  SaveSettings(s);
}

// Runs `draw` in a fresh folder holding the sample year, with a headless console
// of the pictures' date; `draw` is handed the console and the folder the
// program was started in.
void InSampleFolder(const std::string& out,
                    const std::function<void(HeadlessConsole& console, const fs::path& previous)>& draw) {
  std::string folder = (fs::temp_directory_path() / "pwpictures").string();
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::path previous = fs::current_path();
  fs::current_path(folder);
  ResetProgramWide();
  {
    HeadlessConsole console;
    console.date = "12-22-2026";
    SampleYear();
    draw(console, previous);
    fs::current_path(previous);
  }
  fs::remove_all(folder);
  std::printf("%s\n", out.c_str());
}

// Runs the program with the keys and pictures the screen it then waits on.
void Picture(const std::string& out, const std::string& keys) {
  InSampleFolder(out, [&](HeadlessConsole& console, const fs::path& previous) {
    console.AddKeys(keys);
    try {
      Main("");
    } catch (const ScriptExhausted&) {
    }
    Write((previous / out).string(), Svg(Screen()));
  });
}

// A whole year of the sample's categories, month by month, and its chart
// as purseworth-tool draws it.
void Chart(const std::string& out) {
  InSampleFolder(out, [&](HeadlessConsole&, const fs::path& previous) {
    std::vector<LedgerEntry> entries;
    auto add = [&](int month, int day, const char* code, Money amount, const char* note) {
      char date[9];
      std::snprintf(date, sizeof date, "%02d-%02d-26", month, day);
      entries.push_back({date, code, amount, Fit(note, 40)});
    };
    for (int m = 12; m >= 1; --m) {
      const Money season = (m <= 2 || m >= 11) ? 600000 : 0;  // heating in the cold months
      add(m, 28, "UT", -(900000 + season + 10000 * m), "electricity and water");
      for (int week = 4; week >= 1; --week) add(m, week * 7, "GR", -(700000 + 37000 * ((m * 7 + week) % 9)), "weekly shop");
      add(m, 15, "SA", 31500000 + (m == 12 ? 15000000 : 0), m == 12 ? "salary and bonus" : "salary");
      add(m, 10, "CA", -(450000 + 90000 * (m % 4)), "fuel");
      if (m == 12 || m == 6) add(m, 9, "GI", -(m == 12 ? 4800000 : 1200000), "presents");
      if (m % 3 == 0) add(m, 8, "IN", 375000, "savings interest");
      add(m, 5, "RE", -9500000, "rent");
      if (m == 7) add(m, 3, "CA", -6400000, "new tyres and a service");
    }
    std::string bytes(entries.size() * kEntrySize, '\0');
    for (size_t i = 0; i < entries.size(); ++i) EncodeEntry(entries[i], reinterpret_cast<uint8_t*>(&bytes[i * kEntrySize]));
    Write("2026PWL.DAT", bytes);
    RunTool({"chart", "-o", (previous / out).string()}, 1, 2);
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "docs/pictures";
  fs::create_directories(folder);
  Picture(folder + "/main-screen.svg", "");
  // F4: all categories, January to December, a summary, on the screen, no note
  Picture(folder + "/report-on-screen.svg", "<F4>a1<ENTER>12<ENTER>s<DOWN><DOWN><DOWN><ENTER>n");
  Picture(folder + "/setup.svg", "<F10>");
  Chart(folder + "/chart.svg");
  return 0;
}
