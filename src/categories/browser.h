// The category system of the right-hand panel: the panel, the browser that
// chooses a category, and the list of one category's entries.
#pragma once
#include <string>

enum class BrowserMode { kPanel, kSelect };

// Panel mode draws the main screen's category panel and returns. Select mode
// lets the user choose a category: `name` and `code` receive it, or stay as
// they were when the user leaves without a choice (ESC, h, or after editing
// or removing a category).
void CategoryBrowser(BrowserMode mode, std::string& name, std::string& code);

// The entries whose code is exactly `code`, with their count and total, built
// in "tempcont.$$$" in the scratch path; ENTER edits one, INS adds one.
// `name` is only shown. Returns when the user leaves; the caller redraws.
void CategoryEntries(const std::string& name, const std::string& code);
