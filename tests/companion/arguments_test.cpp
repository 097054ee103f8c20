/*
 * Checks how a command line is read against a table of declared options, and how the help is made
 * from the same table. One shared table feeds both tests, so a change to it moves the expected
 * errors, the synopsis and the column widths together. Reading either yields an object that is
 * asked for values by long name, or throws an error whose text is compared whole.
 */
#include "companion/arguments.h"

#include <gtest/gtest.h>

namespace {

// The two kOneOf rows form one group, of which exactly one must be given. Leaving out the last
// value declares an option without a short form. The long text holds characters of two and three
// bytes to test the wrapping.
const std::vector<OptionDeclaration> kSpecs = {
    {"--year", "YYYY", Need::kRequired, "the year", 'y'},
    {"--code-column", "N", Need::kOneOf, "the column of the codes"},
    {"--code", "XX", Need::kOneOf, "one code for every row"},
    {"--dry-run", "", Need::kOptional, "change nothing", 'n'},
    {"--note", "TEXT", Need::kOptional,
     "the note at the top, written as the program writes it: \xC2\xA3 for pounds, \xC2\xA5 for yen and "
     "\xE2\x82\xA7 for pesetas, each one character wide"},
};

}  // namespace

// A long name may be cut short while it fits one option: --yea is read as --year, but --co fits
// two and is refused. The full name --code is taken although --code-column begins with it.
TEST(Arguments, TheDeclarationsDecideWhatIsRead) {
  struct {
    std::vector<std::string> args;
    const char* error;  // "" when the line is read
  } cases[] = {
      {{"--year", "2026", "--code", "FO"}, ""},
      {{"--year=2026", "--code-column=4", "--dry-run", "--note", "--dry-run"}, ""},
      {{"--code", "FO"}, "--year is required"},
      {{"--year", "2026"}, "give either --code-column or --code"},
      {{"--year", "2026", "--code", "FO", "--code-column", "4"}, "give either --code-column or --code"},
      {{"--year", "2026", "--code"}, "--code needs a value"},
      {{"--year", "2026", "--code", "FO", "--dry-run=yes"}, "--dry-run takes no value"},
      {{"--year", "2026", "--code", "FO", "--year", "2025"}, "--year is given twice"},
      {{"--year", "2026", "--code", "FO", "--colour"}, "unknown option --colour"},
      {{"--year", "2026", "--code", "FO", "2027"}, "unexpected argument 2027"},
      {{"-y2026", "--co=FO", "-n"}, "ambiguous option --co (--code-column, --code)"},
      {{"-y", "2026", "--code", "FO", "-x"}, "unknown option -x"},
      {{"--yea", "2026", "--code", "FO", "--dry-run", "-n"}, "--dry-run is given twice"},
      {{"--code", "FO", "-y"}, "--year needs a value"},
  };
  for (auto& c : cases) {
    std::string error;
    try {
      ParseOptions(c.args, kSpecs);
    } catch (const UsageError& e) {
      error = e.what();
    }
    // The message prints two arguments, so a case needs at least two.
    EXPECT_EQ(error, c.error) << c.args[0] << " " << c.args[1];
  }
  Options options = ParseOptions({"--year", "2026", "--code-column=4", "--note", "--dry-run"}, kSpecs);
  EXPECT_EQ(options.Year(), "2026");
  EXPECT_EQ(options.Number("--code-column", 1, 9), 4);
  EXPECT_EQ(options.Get("--note"), "--dry-run") << "a value is taken whole";
  EXPECT_FALSE(options.Has("--dry-run"));
  EXPECT_EQ(options.Get("--code", "none"), "none");
  EXPECT_THROW(options.Get("--output"), std::logic_error) << "an option read is an option declared";
  // short forms, a shortened long name, a value of "-", and the one operand a command may take
  options = ParseOptions({"-ny", "-", "--code-c", "4", "folder"}, kSpecs, "DIR");
  // In -ny the n takes no value, so y follows in the same argument and takes the next one, "-", as
  // its value.
  EXPECT_EQ(options.Get("--year"), "-");
  EXPECT_TRUE(options.Has("--dry-run"));
  EXPECT_EQ(options.Get("--code-column"), "4");
  EXPECT_EQ(options.operands(), std::vector<std::string>{"folder"});
  // the tool's own options stop at the command, which keeps its own
  options = ParseLeadingOptions({"-y", "2026", "report", "-y", "2025"}, kSpecs);
  EXPECT_EQ(options.Get("--year"), "2026");
  // Reading stops at "report", so the second -y is left among the operands and does not count as
  // given twice.
  EXPECT_EQ(options.operands(), (std::vector<std::string>{"report", "-y", "2025"}));
}

TEST(Arguments, TheHelpIsMadeFromTheDeclarations) {
  EXPECT_EQ(SynopsisOf(kSpecs, "DIR"),
            (std::vector<std::string>{"--year YYYY", "(--code-column N | --code XX)", "[OPTIONS]", "[DIR]"}));
  // The first four rows hold a single optional option, which the synopsis names. With two of them
  // it says [OPTIONS].
  const std::vector<OptionDeclaration> one(kSpecs.begin(), kSpecs.begin() + 4);
  EXPECT_EQ(SynopsisOf(one), (std::vector<std::string>{"--year YYYY", "(--code-column N | --code XX)", "[--dry-run]"}));
  // long names in one column, texts in another; a long text wrapped at 79 characters, not bytes
  EXPECT_EQ(OptionTable(kSpecs),
            "  -y, --year YYYY       the year\n"
            "      --code-column N   the column of the codes\n"
            "      --code XX         one code for every row\n"
            "  -n, --dry-run         change nothing\n"
            "      --note TEXT       the note at the top, written as the program writes it:\n"
            "                        \xC2\xA3 for pounds, \xC2\xA5 for yen and \xE2\x82\xA7 for pesetas, each one\n"
            "                        character wide\n");
  // The first two pieces end at column 60, and 50 more would pass 79, so the third goes to a new
  // line indented by 4. Pieces are not broken at their own blanks.
  EXPECT_EQ(Wrap("Usage: tool import ", {"--year YYYY", "(--code-column N | --code XX)", std::string(50, 'x')}, 4),
            "Usage: tool import --year YYYY (--code-column N | --code XX)\n    " + std::string(50, 'x') + "\n");
}
