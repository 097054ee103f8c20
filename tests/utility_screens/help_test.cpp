#include "utility_screens/help.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "globals/globals.h"
#include "store/settings.h"
#include "support/harness.h"

class HelpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetDefaultColors();
    WriteFileBytes("pwl.man", "Manual Heading\r\nmanual body\r\n");
    WriteFileBytes("aboutpwl.txt", "About Heading\r\nabout body\r\n");
  }
  void Help(const std::string& keys) {
    console->AddKeys(keys);
    RunUntilWaiting(HelpScreen);
  }
  bool OnHelpPage() const { return Cols(3, 6, 17) == " Navigation "; }
};

TEST_F(HelpTest, MAndAOpenTheManualAndTheAboutText) {
  struct {
    const char* keys;
    const char* heading;  // nullptr: the help page
  } cases[] = {
      {"m", "Manual Heading"}, {"M", "Manual Heading"}, {"a", "About Heading"}, {"A", "About Heading"},
      {"m<ESC>", nullptr},     {"<RIGHT>", nullptr},    {"<F1>x<DOWN>", nullptr},
  };
  for (auto c : cases) {
    Help(c.keys);
    ASSERT_TRUE(waiting) << c.keys;
    if (c.heading) {
      // "About Heading" is one character shorter than the 14 columns read, so the text is cut to
      // the heading's length.
      EXPECT_EQ(Cols(1, 1, 14).substr(0, std::string(c.heading).size()), c.heading) << c.keys;
    } else {
      EXPECT_TRUE(OnHelpPage()) << c.keys;
    }
  }
  Help("m<ESC><ESC>");
  EXPECT_FALSE(waiting);  // ESC on the help page returns to its caller
}

TEST_F(HelpTest, AMissingManualIsReportedAndThePageComesBack) {
  std::remove("pwl.man");
  Help("m");
  EXPECT_TRUE(OnHelpPage());
  EXPECT_EQ(console->beeps, 1);
  // By now the help page has covered the message, so it is read from the screen kept at the pause.
  Screen() = console->pauseScreens.at(0);
  EXPECT_EQ(Cols(12, 20, 42), "File not found: pwl.man");
}
