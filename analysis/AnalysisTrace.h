// SPDX-License-Identifier: GPL-3.0-or-later
// The traces the Analysis window and the command line work on: each one a
// list of complex values over its own frequency list, whatever display form
// (MA, DB, RI) the network stores them in, with its role on a Smith chart.
//
// A trace knows nothing of the main window: today every trace comes from the
// loaded network's marked cells (TracesOfNetwork); traces of other files can
// be added to the same list, each with its own frequencies and name.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

using CComplex = std::complex<double>;

// What a trace's values are on a Smith chart.
enum class TraceRole {
  kOther,       // a transmission or other non-reflection trace: not on the chart
  kReflection,  // a diagonal S cell: the value is the reflection Γ itself
  kImpedance,   // the Z of a 1-port (Z11 after "Z11 (port2 short)"): Γ = (Z - R) / (Z + R)
};

struct CAnalysisTrace {
  std::string Name;  // "S11"
  // Frequencies in the file's unit, shared by the traces of one network, and
  // the factor that turns them into Hz (1e9 for GHz).
  std::shared_ptr<const std::vector<double>> Frequencies;
  double HzPerUnit = 1e9;
  std::vector<CComplex> Values;  // one per frequency (a short trace: fewer)
  TraceRole Role = TraceRole::kOther;
  double Reference = 50.0;  // ohms, from the option line
  // Why the trace is not on a Smith chart ("" when it is).
  std::string NotOnSmith;
  // A compared file's trace: the name of the network's trace of the same
  // port pair ("S21"), to which its differences at marker 0 are taken; ""
  // for the network's own traces.
  std::string ComparedWith;

  std::size_t Size() const { return std::min(Values.size(), Frequencies ? Frequencies->size() : 0); }
  std::span<const double> FrequencySpan() const { return {Frequencies->data(), Size()}; }
  std::span<const CComplex> ValueSpan() const { return {Values.data(), Size()}; }
  bool IsReflection() const { return Role != TraceRole::kOther; }

  // Γ of a value of this trace; nothing for a non-reflection trace or where
  // it does not exist (Z = -R).
  std::optional<CComplex> Gamma(CComplex value) const;
  // The port impedance in ohms: R (1 + Γ) / (1 - Γ), or Z itself for a
  // 1-port Z trace; nothing for a non-reflection trace or Γ = 1.
  std::optional<CComplex> Impedance(CComplex value) const;
};

// One sample as a complex number: MA (m, a°) -> m e^{j a}, DB (d, a°) ->
// 10^(d/20) e^{j a}, RI (re, im) -> re + j im.
CComplex SampleToComplex(const CDataset& sample, int32_t format);

// 1e9, 1e6, 1e3 or 1 for GHz, MHz, KHz, Hz (unknown: GHz).
double HzPerUnit(int32_t unit);

// The role of trace t of `network` on a Smith chart, without reading its
// values: S11 of any S network is a reflection, S21 is not.
TraceRole TraceRoleOf(const CTouchstone& network, std::size_t t);

// The marked traces of `network` in grid order (columns outer, rows inner),
// as the main graphs show them; marks past the trace list are skipped.
// With `reflectionValuesOnly` the other traces come without values: a Smith
// chart shows none of them, and they keep their place, name and colour
// (S21 of a 4-port with 100,001 points is 1.6 MB of values nobody draws).
std::vector<CAnalysisTrace> TracesOfNetwork(const CTouchstone& network, CMarks marks,
                                            bool reflectionValuesOnly = false);

// The traces of `indices`, in that order; with `first` and `count`, only
// the samples (and frequencies) first .. first + count - 1 of each.
std::vector<CAnalysisTrace> TracesByIndex(const CTouchstone& network, std::span<const std::size_t> indices,
                                          std::size_t first = 0, std::size_t count = SIZE_MAX);
