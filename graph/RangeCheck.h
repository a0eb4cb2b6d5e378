// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of typed axis limits (the Graph Ranges window's OK): the
// messages to show, in order, and the limits to store, snapped to whole
// decades on logarithmic axes.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The four limits as typed, in the order they are read: X min, X max,
// Y min, Y max. A text that did not convert is std::nullopt, and so is every
// text after it (reading stops at the first failure).
struct CTypedRanges {
  std::optional<double> Xmin, Xmax, Ymin, Ymax;
};

struct CRangeDecision {
  std::vector<std::string> Messages;  // one message box each, in this order
  bool Store = false;                 // false after any message
  double Xmin = 0.0, Xmax = 0.0, Ymin = 0.0, Ymax = 0.0;  // valid when Store
};

// The checks, in this order; every failed one adds its message and the
// checks go on:
//   1. a text that did not convert: "Invalid number is input." (once)
//   2. a negative X min becomes 0 (no message)
//   3. X max <= X min
//   4. log X and X min == 0
//   5. Y max <= Y min
//   6. log Y: a Y limit == 0; otherwise Y max > 0 and Y min < 0
// A check that needs a limit that was never read is skipped. With no
// message the limits are snapped: log X to DecadeDown(min) .. DecadeUp(max),
// log Y likewise, or on a negative axis -DecadeUp(-min) .. -DecadeDown(-max).
// Examples: log X 0.5 .. 3 -> 0.1 .. 10; log Y -500 .. -2 -> -1000 .. -1;
// linear X -5 .. 6 -> 0 .. 6.
//   7. after snapping, a limit that is not a finite number, or a pair
//      whose span is not (Y -1E308 .. 1E308): "Invalid number is input."
//      and nothing is stored (log X up to 1.5E308 would snap to infinity).
// xLog is graph A's X switch (the shared axis), yLog the chosen graph's.
CRangeDecision CheckRanges(const CTypedRanges& typed, bool xLog, bool yLog);

// The texts of the messages, exactly as shown.
inline constexpr const char* kInvalidNumberMessage = "Invalid number is input.";
inline constexpr const char* kXOrderMessage = "X max must be greater tahn X min.";
inline constexpr const char* kXLogZeroMessage = "X min can be 0 in log mode.";
inline constexpr const char* kYOrderMessage = "Y max must be greater tahn Y min.";
inline constexpr const char* kYLogZeroMessage = "Y value cant be  0 in log mode.";
inline constexpr const char* kYLogSignMessage = "Y value must have a same sign.";
