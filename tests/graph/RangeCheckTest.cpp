// SPDX-License-Identifier: GPL-3.0-or-later
// The Graph Ranges window's checks: typed limits -> messages in order, and
// the limits stored.
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "graph/RangeCheck.h"

namespace {

constexpr std::nullopt_t kBad = std::nullopt;

struct Case {
  const char* Name;
  CTypedRanges Typed;  // Xmin, Xmax, Ymin, Ymax
  bool XLog, YLog;
  std::vector<std::string> Messages;
  double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0;  // stored when no message
};

TEST(CheckRanges, Table) {
  using V = std::vector<std::string>;
  const Case cases[] = {
      {"linear, as typed", {1, 6, -40, 0}, false, false, {}, 1, 6, -40, 0},
      {"negative X min becomes 0", {-5, 6, -40, 0}, false, false, {}, 0, 6, -40, 0},
      {"log X snapped to decades", {0.5, 3, -40, 0}, true, false, {}, 0.1, 10, -40, 0},
      {"log X, negative min becomes 0", {-1, 3, 1, 2}, true, false, V{kXLogZeroMessage}},
      {"log X, min 0", {0, 3, 1, 2}, true, false, V{kXLogZeroMessage}},
      {"log Y, positive, snapped", {1, 2, 0.002, 0.85}, false, true, {}, 1, 2, 0.001, 1},
      {"log Y, negative, snapped", {1, 2, -500, -2}, false, true, {}, 1, 2, -1000, -1},
      {"log Y, signs differ", {1, 2, -1, 1}, false, true, V{kYLogSignMessage}},
      {"log Y, a limit 0", {1, 2, -1, 0}, false, true, V{kYLogZeroMessage}},
      {"log Y, min 0", {1, 2, 0, 10}, false, true, V{kYLogZeroMessage}},
      {"equal X and equal Y: two messages", {6, 6, 1, 1}, false, false,
       V{kXOrderMessage, kYOrderMessage}},
      {"every check fails, in order", {0, -1, 0, -1}, true, true,
       V{kXOrderMessage, kXLogZeroMessage, kYOrderMessage, kYLogZeroMessage}},
      // The sign check asks for a positive max and a negative min: not so here.
      {"reversed Y with different signs: only the order", {1, 2, 5, -5}, false, true,
       V{kYOrderMessage}},
      {"Y max not converted", {1, 2, 3, kBad}, false, false, V{kInvalidNumberMessage}},
      // Reading stops at X min: no other check has limits to work on.
      {"X min not converted", {kBad, kBad, kBad, kBad}, true, true, V{kInvalidNumberMessage}},
      // X is read and wrong, Y max not: the X check still runs, the Y ones not.
      {"X wrong, Y max not converted", {6, 6, 0, kBad}, true, true,
       V{kInvalidNumberMessage, kXOrderMessage}},
      {"Y min not converted after a log X min of 0", {0, 3, kBad, kBad}, true, false,
       V{kInvalidNumberMessage, kXLogZeroMessage}},
      // Limits the graphs cannot draw: refused as numbers that cannot be used.
      {"log X max snaps beyond the largest double", {1, 1.5e308, 1, 2}, true, false,
       V{kInvalidNumberMessage}},
      {"log Y max snaps beyond the largest double", {1, 2, 1, 1.5e308}, false, true,
       V{kInvalidNumberMessage}},
      {"negative log Y min snaps beyond it", {1, 2, -1.5e308, -1}, false, true,
       V{kInvalidNumberMessage}},
      {"linear Y span beyond the largest double", {1, 2, -1e308, 1e308}, false, false,
       V{kInvalidNumberMessage}},
      {"linear X span beyond the largest double", {0, 1.7e308, -1, 1}, false, false, {}, 0, 1.7e308, -1, 1},
      {"the widest finite Y span is kept", {1, 2, -8e307, 8e307}, false, false, {}, 1, 2, -8e307, 8e307},
      {"log X snapped to a large decade", {1, 2e300, 1, 2}, true, false, {}, 1, 1e301, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const CRangeDecision d = CheckRanges(c.Typed, c.XLog, c.YLog);
    EXPECT_EQ(c.Messages, d.Messages);
    EXPECT_EQ(c.Messages.empty(), d.Store);
    if (!d.Store) continue;
    EXPECT_EQ(c.Xmin, d.Xmin);
    EXPECT_EQ(c.Xmax, d.Xmax);
    EXPECT_EQ(c.Ymin, d.Ymin);
    EXPECT_EQ(c.Ymax, d.Ymax);
  }
}

TEST(CheckRanges, MessagesAreTheProgramsOwnTexts) {
  EXPECT_STREQ("Invalid number is input.", kInvalidNumberMessage);
  EXPECT_STREQ("X max must be greater tahn X min.", kXOrderMessage);
  EXPECT_STREQ("X min can be 0 in log mode.", kXLogZeroMessage);
  EXPECT_STREQ("Y max must be greater tahn Y min.", kYOrderMessage);
  EXPECT_STREQ("Y value cant be  0 in log mode.", kYLogZeroMessage);
  EXPECT_STREQ("Y value must have a same sign.", kYLogSignMessage);
}

}  // namespace
