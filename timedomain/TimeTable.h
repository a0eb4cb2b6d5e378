// SPDX-License-Identifier: GPL-3.0-or-later
// Time-domain responses as a CSV table: a time column in ns, then one
// column per trace. For the step of S11 and S22:
//
//   Time (ns),S11 step,S22 step
//   0,-0.0312,0.001
//   0.0125,-0.0407,0.0009
//
// Numbers are in the 15-digit general format with "."; a value that does
// not exist (an impedance where the step reaches 1, or a column that ends
// earlier) is an empty field.
#pragma once

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "timedomain/TimeDomain.h"

struct CTimeDomainColumn {
  std::string TraceName;  // "S21"
  CTimeDomainCurve Curve;
};

// "" when every column has the time step of the first (within 1e-9
// relative), else a message naming the first that differs. The columns of
// one network always agree unless a trace holds fewer samples than others.
std::string CheckCommonTimeStep(const std::vector<CTimeDomainColumn>& columns);

// "Time (ns),S21 impulse,..." with its line feed.
std::string TimeDomainTableHeader(const std::vector<CTimeDomainColumn>& columns, TimeDomainResponse response);

// Header and one row per time step of the first column up to `timeMaxNs`
// (inclusive; infinity keeps every row). False when the stream failed.
bool WriteTimeDomainTable(const std::vector<CTimeDomainColumn>& columns, TimeDomainResponse response,
                          std::ostream& out, double timeMaxNs = std::numeric_limits<double>::infinity());
