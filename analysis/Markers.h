// SPDX-License-Identifier: GPL-3.0-or-later
// Markers: the values of every shown trace at chosen frequencies, as the
// Analysis window's table, `quelvora --markers` and its JSON show them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisTrace.h"

// One trace at one marker frequency. Re .. Angle are of the stored value (S,
// or Z for a 1-port Z trace); the impedance, L or C, VSWR and return loss
// exist for reflection traces only; the group delay for every trace.
struct CMarkerValues {
  std::string Trace;
  bool Reflection = false;
  std::optional<double> Re, Im, Mag, Db, Angle;  // angle in degrees
  std::optional<double> ZRe, ZIm;                 // ohms
  std::optional<double> Inductance, Capacitance;  // henry, farad
  std::optional<double> Vswr, ReturnLoss;         // -, dB
  std::optional<double> GroupDelay;               // seconds
};

struct CMarkerRow {
  double Frequency = 0.0;  // in the file's unit
  std::vector<CMarkerValues> Traces;
};

// The values of one trace at frequency f (file unit). The group delay
// between two samples is the interpolation of theirs, each computed from
// its neighbours (GroupDelayAt), so a marker costs a few samples however
// long the trace is.
CMarkerValues MarkerValues(const CAnalysisTrace& trace, double f);

// One row per frequency, each with every trace.
std::vector<CMarkerRow> MarkerTable(std::span<const CAnalysisTrace> traces, std::span<const double> frequencies);

// A compared trace's difference to the network's trace at one marker:
// Δ dB = its dB - the network's dB, Δ angle = its angle - the network's
// angle, wrapped into (-180, 180]; nothing where either side has no value.
//   compared 0.5 at 170 deg, network 1 at -170 deg: Δ dB -6.0206, Δ angle -20
struct CMarkerDifference {
  std::optional<double> Db, Angle;
};
CMarkerDifference MarkerDifference(const CMarkerValues& compared, const CMarkerValues& network);

// For each trace of `row` (one marker of MarkerTable(traces, ...)): the
// difference of a compared trace (ComparedWith set) to the network's trace
// of that name in the same row; nothing for the network's own traces, nor
// for a compared trace whose network trace is not in the list.
std::vector<std::optional<CMarkerDifference>> MarkerDifferences(std::span<const CAnalysisTrace> traces,
                                                                const CMarkerRow& row);

// The same table straight from a network's traces (`indices`), reading only
// the few samples round each marker: what `quelvora --markers` prints, at a
// cost that does not grow with the length of the sweep.
std::vector<CMarkerRow> MarkerTableOfNetwork(const CTouchstone& network, std::span<const std::size_t> indices,
                                             std::span<const double> frequencies);

// {"file", "unit", "reference", "markers": [{"frequency", "traces": [{"name",
// "re", "im", "mag", "db", "angle", "group_delay", and for reflection traces
// "z_re", "z_im", "vswr", "return_loss", "inductance" or "capacitance"}]}]}
// on one line each marker, with a final line feed. No value is null; a
// reflection trace whose reactance is 0 or missing gets "inductance": null.
std::string MarkersJson(const std::string& file, const std::string& unit, double reference,
                        std::span<const CMarkerRow> rows);

// The same table as aligned text for a terminal, one line per marker and
// trace; "-" for no value.
std::string MarkersText(const std::string& unit, std::span<const CMarkerRow> rows);

// The marker table as CSV, one row per marker and trace, with the marker's
// name ("0" for the cursor, "1" ...) first:
//   Marker,Frequency (GHz),Trace,Re,Im,Mag,dB,Angle (deg),R (ohm),X (ohm),L (H),C (F),VSWR,Return loss (dB),Group delay (s)
// Numbers in the shortest text that reads back; an empty field for no value.
std::string MarkersCsv(const std::string& unit, std::span<const std::string> names, std::span<const CMarkerRow> rows);

// A value with an SI prefix and a unit, 4 significant digits:
//   4.7746e-8, "H" -> "47.75 nH";  8.84e-12, "F" -> "8.842 pF";  2.5e-9, "s" -> "2.5 ns"
std::string SiText(double value, const char* unit);
