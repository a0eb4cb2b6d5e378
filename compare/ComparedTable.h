// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files in the CSV table of the shown traces: after the
// network's columns, each file's columns for the same traces, its values
// interpolated onto the network's frequencies. For a DB network with S21
// shown, compared with sim.s2p:
//
//   Frequency (GHz),S21 dB,S21 Angle,sim.s2p: S21 dB,sim.s2p: S21 Angle
//
// A row outside the file's own first .. last frequency leaves its fields
// empty; a file without the trace's port pair has no columns for it.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "compare/ComparedFiles.h"
#include "graph/Render.h"  // CMarks
#include "netmath/TraceTable.h"
#include "touchstone/Network.h"

// The value of `trace` at `frequency` (in the file's own unit scaled to
// `unit`, see ScaleFrequency), in display format `format`, by the markers'
// rule (BracketFrequency of analysis/Derived.h): an exact hit is the sample
// (the first one at that frequency); between two samples the real and
// imaginary parts are interpolated linearly in frequency; outside the first
// .. last frequency nothing. A value that is not finite on either side
// gives NaN (written "NaN", as the network's own).
std::optional<CDataset> ComparedValueAt(const CTouchstone& file, std::size_t trace, double frequency,
                                        int32_t unit, int32_t format);

// The extra columns of the compared files that are shown beside `network`.
class CComparedColumns final : public CExtraColumns {
 public:
  CComparedColumns(const CComparedFiles& files, const CTouchstone& network, CMarks marks);
  std::string Header() const override;
  void AppendRow(std::size_t row, double frequency, std::string& rowText) override;

 private:
  struct CColumns {
    const CComparedFile* File;
    std::vector<double> Frequencies;  // in the network's unit
    std::vector<std::size_t> Traces;   // the file's traces, in the network's grid order
    std::vector<std::size_t> Names;    // the network's traces they stand beside
  };
  const CTouchstone& network_;
  std::vector<CColumns> files_;
};

// WriteTraceTable with the compared files' columns after the network's.
bool WriteComparedTraceTable(const CComparedFiles& files, const CTouchstone& network, CMarks marks,
                             std::ostream& out);
