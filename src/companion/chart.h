// The picture of a year: an SVG 1.1 drawing, in the program's DOS colours,
// of the money that came in and went out per month, the totals with the
// surplus or deficit, and the ten largest expense categories with their
// names, shares and amounts; every figure is the cash-flow report's.
#pragma once
#include <functional>
#include <string_view>

// Draws the chart of the open year's months `firstMonth` to `lastMonth`
// (OpenYear, ApplyToolSettings first), handing its text to `sink`. Errors of
// files are FileError.
void DrawChart(int firstMonth, int lastMonth, const std::function<void(std::string_view)>& sink);
