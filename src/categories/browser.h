// The category system of the right-hand panel.
#pragma once
#include <string>

enum class BrowserMode { kPanel, kSelect };

// Panel mode draws the main screen's category panel and returns. Select mode
// lets the user choose a category: `name` and `code` receive it, or stay as
// they were when the user leaves without a choice.
void CategoryBrowser(BrowserMode mode, std::string& name, std::string& code);
