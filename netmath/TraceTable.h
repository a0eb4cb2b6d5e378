// SPDX-License-Identifier: GPL-3.0-or-later
// The shown traces as a CSV table: one column pair per trace, in grid order
// (columns outer, rows inner, as the search walks them), one row per
// frequency. For a 2-port in DB with S21 and S12 shown:
//
//   Frequency (GHz),S21 dB,S21 Angle,S12 dB,S12 Angle
//   1,-0.5,-10,-40.2,80
//
// Numbers are in the file's 15-digit general format with "."; a trace with
// no sample at some frequency leaves both its fields empty there;
// not-a-number is "NaN", infinities "Inf" and "-Inf".
#pragma once

#include <ostream>
#include <string>

#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

// The header row, line feed included.
std::string TraceTableHeader(const CTouchstone& network, CMarks marks);

// Columns a table carries after the network's own (the compared files').
class CExtraColumns {
 public:
  virtual ~CExtraColumns() = default;
  // The headers, each after a comma: ",sim.s2p: S21 dB,sim.s2p: S21 Angle".
  virtual std::string Header() const = 0;
  // The fields of row `row` (the network's frequency `frequency`), each
  // after a comma, appended to `rowText`.
  virtual void AppendRow(std::size_t row, double frequency, std::string& rowText) = 0;
};

// Header and rows, with `extra` columns after the network's when given;
// false when the stream failed.
bool WriteTraceTable(const CTouchstone& network, CMarks marks, std::ostream& out,
                     CExtraColumns* extra = nullptr);
