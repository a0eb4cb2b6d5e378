// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/RangeCheck.h"

#include <cmath>

#include "graph/GraphConf.h"  // DecadeUp, DecadeDown

namespace {

CRangeDecision Refuse(CRangeDecision& d) {
  d.Store = false;
  d.Messages.emplace_back(kInvalidNumberMessage);
  return d;
}

}  // namespace

CRangeDecision CheckRanges(const CTypedRanges& typed, bool xLog, bool yLog) {
  CRangeDecision d;
  std::optional<double> xmin = typed.Xmin, xmax = typed.Xmax;
  const std::optional<double> ymin = typed.Ymin, ymax = typed.Ymax;
  const auto fail = [&d](const char* message) { d.Messages.emplace_back(message); };

  if (!xmin || !xmax || !ymin || !ymax) fail(kInvalidNumberMessage);
  if (xmin && *xmin < 0) xmin = 0.0;
  if (xmin && xmax && *xmax <= *xmin) fail(kXOrderMessage);
  if (xLog && xmin && *xmin == 0) fail(kXLogZeroMessage);
  if (ymin && ymax && *ymax <= *ymin) fail(kYOrderMessage);
  if (yLog && ymin && ymax) {
    if (*ymax == 0 || *ymin == 0) fail(kYLogZeroMessage);
    else if (*ymax > 0 && *ymin < 0) fail(kYLogSignMessage);
  }
  if (!d.Messages.empty()) return d;

  d.Store = true;
  d.Xmin = *xmin;
  d.Xmax = *xmax;
  d.Ymin = *ymin;
  d.Ymax = *ymax;
  if (xLog) {
    d.Xmax = DecadeUp(d.Xmax);
    d.Xmin = DecadeDown(d.Xmin);
  }
  if (yLog) {
    if (d.Ymax > 0) {
      d.Ymax = DecadeUp(d.Ymax);
      d.Ymin = DecadeDown(d.Ymin);
    } else {  // both negative
      d.Ymax = -DecadeDown(-d.Ymax);
      d.Ymin = -DecadeUp(-d.Ymin);
    }
  }
  // Limits the graphs cannot draw: a snapped limit beyond the largest
  // double (1.5E308 on a log axis snaps to 1E309, infinity), or a span that
  // is not a finite number (-1E308 .. 1E308 spans 2E308). An infinite limit
  // makes its span infinite or NaN too. They change nothing.
  if (!std::isfinite(d.Xmax - d.Xmin) || !std::isfinite(d.Ymax - d.Ymin)) return Refuse(d);
  return d;
}
