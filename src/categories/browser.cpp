#include "categories/browser.h"

#include "ledger/list.h"
#include "platform/console.h"
#include "screen/frame.h"
#include "store/globals.h"

namespace {

void DrawCategoryPanel() {
  DrawBox(2, 61, 23, 80, 0, 1, Color(kHighlight1), Color(kPopUpBg), 0);
  WriteAt(3, 64, "\x04 categories \x04");
  int row = 4;
  int64_t first = 1, last = 18;
  ShowCategoryPage(pw.categoryFileName, row, 64, first, last);
}

}  // namespace

void CategoryBrowser(BrowserMode mode, std::string& name, std::string& code) {
  (void)name;
  (void)code;
  if (mode == BrowserMode::kPanel) DrawCategoryPanel();
}
