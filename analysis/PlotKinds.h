// SPDX-License-Identifier: GPL-3.0-or-later
// The plot kinds of the Analysis window, one table read by the window's
// selector, the command line and the drawing. The time-domain plot is a
// rectangular plot over time (or distance) instead of frequency. A new kind is one more row
// here and one more case where a series is built (PlotLayout.cpp).
#pragma once

#include <span>
#include <string_view>

enum class PlotKind { kSmith, kPolar, kRectangular, kTimeDomain };

struct CPlotKind {
  PlotKind Id;
  const char* Key;     // "smith"
  const char* Label;   // the selector's text: "Smith chart"
  bool UsesQuantity;   // a rectangular plot shows one quantity over frequency
  bool ReflectionOnly; // the Smith chart shows reflection traces only
};

inline constexpr CPlotKind kPlotKinds[] = {
    {PlotKind::kSmith, "smith", "Smith chart", false, true},
    {PlotKind::kPolar, "polar", "Polar", false, false},
    {PlotKind::kRectangular, "rectangular", "Rectangular", true, false},
    {PlotKind::kTimeDomain, "time-domain", "Time domain", false, false},
};

inline std::span<const CPlotKind> PlotKinds() { return kPlotKinds; }
inline const CPlotKind& PlotKindOf(PlotKind id) {
  for (const CPlotKind& kind : kPlotKinds)
    if (kind.Id == id) return kind;
  return kPlotKinds[0];
}
