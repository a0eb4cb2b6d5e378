// SPDX-License-Identifier: GPL-3.0-or-later
// The quantities a rectangular plot, the CSV export and the quantity
// selector offer: one table of name, command-line key, unit and converter,
// read by everyone who lists or computes them.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/AnalysisTrace.h"

enum class QuantityId {
  kDb, kMag, kPhase, kPhaseUnwrapped, kGroupDelay, kVswr, kReturnLoss, kRe, kIm, kZMag, kZRe, kZIm,
};

struct CQuantity {
  QuantityId Id;
  const char* Key;     // the command line's name: "group-delay"
  const char* Label;   // the selector's text: "Group delay"
  const char* Column;  // after the trace name in a table: "S21 group delay (s)"
  const char* Unit;    // "s", "deg", "dB", "ohm" or "" for none
  bool ReflectionOnly; // VSWR, return loss and Z exist for reflection traces only
  // The value of one sample (NaN: none); nullptr for the quantities of a
  // whole trace (unwrapped phase, group delay).
  double (*OfSample)(const CAnalysisTrace& trace, CComplex value);
};

// Every quantity, in the selector's order.
std::span<const CQuantity> Quantities();
const CQuantity& QuantityOf(QuantityId id);
// The quantity with this key ("db", "phase-unwrapped", ...); nothing for another.
const CQuantity* FindQuantity(std::string_view key);
// "db, mag, phase, ..." for messages.
std::string QuantityKeys();

// The quantity at every sample of the trace; NaN where it has no value.
std::vector<double> ComputeQuantity(const CQuantity& quantity, const CAnalysisTrace& trace);

// The title of a trace's column of the quantity: "S21 group delay (s)",
// "S11 VSWR", "sim.s2p: S21 dB".
std::string QuantityColumnTitle(const std::string& traceName, const CQuantity& quantity);

// A column computed elsewhere (a compared file's), one value per row of the
// table, NaN for an empty field.
struct CQuantityColumn {
  std::string Title;
  std::vector<double> Values;
};

// The quantity as a CSV table: "Frequency (GHz),S21 group delay (s),...",
// one row per frequency of the first trace, one column per trace that has
// the quantity (reflection traces only for VSWR, return loss and Z), then
// the `extra` columns; an empty field where there is no value. `unitText`
// names the frequency unit. The traces share the first trace's frequency
// list. False when the stream failed.
bool WriteQuantityTable(std::span<const CAnalysisTrace> traces, const CQuantity& quantity,
                        const std::string& unitText, std::ostream& out,
                        std::vector<CQuantityColumn> extra = {});

// The traces a quantity applies to (all, or the reflection traces only).
std::vector<std::size_t> TracesWithQuantity(std::span<const CAnalysisTrace> traces, const CQuantity& quantity);
