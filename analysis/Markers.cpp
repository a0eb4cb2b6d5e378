// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Markers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "analysis/Derived.h"
#include "touchstone/Json.h"

namespace {

// The group delay at f: the rule of InterpolateAt on the two samples'
// group delays.
std::optional<double> GroupDelayAtFrequency(const CAnalysisTrace& trace, double f) {
  // The spans are cut to the shorter of frequencies and values.
  const std::span<const double> frequencies = trace.FrequencySpan();
  const std::optional<CFrequencyBracket> at = BracketFrequency(frequencies, f);
  if (!at) return std::nullopt;
  // Each delay reads a sample and its two neighbours, so at most samples Index - 2 .. Index + 1
  // are read.
  const auto delay = [&](std::size_t k) { return GroupDelayAt(frequencies, trace.HzPerUnit, trace.ValueSpan(), k); };
  // Valued turns a NaN delay from either sample into nothing. Between samples the two delays are
  // blended by Weight, as values are in InterpolateAt.
  return Valued(at->Exact ? delay(at->Index) : InterpolateBetween(delay(at->Index - 1), delay(at->Index), at->Weight));
}

}  // namespace

CMarkerValues MarkerValues(const CAnalysisTrace& trace, double f) {
  CMarkerValues values;
  values.Trace = trace.Name;
  values.Reflection = trace.IsReflection();
  // GroupDelay is computed before the value check and so can be set even when the value is not.
  values.GroupDelay = GroupDelayAtFrequency(trace, f);
  const std::optional<CComplex> value = InterpolateAt(trace.FrequencySpan(), trace.ValueSpan(), f);
  // Outside the sweep, or with a non-finite neighbour, only Trace, Reflection and GroupDelay are
  // filled.
  if (!value) return values;
  const double magnitude = std::abs(*value);
  values.Re = value->real();
  values.Im = value->imag();
  values.Mag = Valued(magnitude);
  // Zero magnitude leaves Db empty rather than -infinity.
  if (magnitude > 0.0) values.Db = Valued(20.0 * std::log10(magnitude));
  values.Angle = std::arg(*value) * (180.0 / std::numbers::pi);
  // Non-reflection traces stop here, leaving impedance, L, C, VSWR and return loss empty.
  if (!values.Reflection) return values;
  if (const std::optional<CComplex> z = trace.Impedance(*value)) {
    values.ZRe = z->real();
    values.ZIm = z->imag();
    // The reactance is Im Z, and the frequency goes to Hz first. Example: a marker at 1 in a GHz
    // file is 1e9 Hz.
    const CEquivalentElement element = EquivalentElement(z->imag(), f * trace.HzPerUnit);
    values.Inductance = element.Inductance;
    values.Capacitance = element.Capacitance;
  }
  if (const std::optional<CComplex> gamma = trace.Gamma(*value)) {
    values.Vswr = Vswr(*gamma);
    values.ReturnLoss = ReturnLoss(*gamma);
  }
  return values;
}

// Row.Traces[t] belongs to traces[t]; MarkerDifferences relies on this parallel order.
std::vector<CMarkerRow> MarkerTable(std::span<const CAnalysisTrace> traces, std::span<const double> frequencies) {
  std::vector<CMarkerRow> rows;
  for (double f : frequencies) {
    CMarkerRow row{f, {}};
    for (const CAnalysisTrace& trace : traces) row.Traces.push_back(MarkerValues(trace, f));
    rows.push_back(std::move(row));
  }
  return rows;
}

CMarkerDifference MarkerDifference(const CMarkerValues& compared, const CMarkerValues& network) {
  CMarkerDifference difference;
  // Each difference is set only where both sides have the value.
  if (compared.Db && network.Db) difference.Db = *compared.Db - *network.Db;
  if (compared.Angle && network.Angle) {
    // Both angles lie in [-180, 180], their difference in [-360, 360].
    double angle = *compared.Angle - *network.Angle;
    // This wraps into (-180, 180]. Example: 170 minus -170 is 340, which becomes -20.
    if (angle > 180.0) angle -= 360.0;
    else if (angle <= -180.0) angle += 360.0;
    difference.Angle = angle;
  }
  return difference;
}

std::vector<std::optional<CMarkerDifference>> MarkerDifferences(std::span<const CAnalysisTrace> traces,
                                                                const CMarkerRow& row) {
  // Entries stay empty for the network's own traces and for compared traces that have no match.
  std::vector<std::optional<CMarkerDifference>> differences(row.Traces.size());
  for (std::size_t t = 0; t < row.Traces.size() && t < traces.size(); ++t) {
    if (traces[t].ComparedWith.empty()) continue;
    for (std::size_t n = 0; n < row.Traces.size() && n < traces.size(); ++n)
      if (traces[n].ComparedWith.empty() && traces[n].Name == traces[t].ComparedWith) {
        differences[t] = MarkerDifference(row.Traces[t], row.Traces[n]);
        break;
      }
  }
  return differences;
}

// Converts a few samples per marker instead of whole traces.
std::vector<CMarkerRow> MarkerTableOfNetwork(const CTouchstone& network, std::span<const std::size_t> indices,
                                             std::span<const double> frequencies) {
  std::vector<double> sweep;
  sweep.reserve(network.Frequencies.size());
  for (const CFrequency& point : network.Frequencies) sweep.push_back(point.Frequency);
  std::vector<CMarkerRow> rows;
  for (double f : frequencies) {
    // The marker reads samples i - 1 and i and their group delays, which
    // read one neighbour more on each side: samples i - 2 .. i + 1.
    const std::size_t i = static_cast<std::size_t>(std::lower_bound(sweep.begin(), sweep.end(), f) - sweep.begin());
    // Example: i = 10 gives first 8 and count 4, so samples 8 .. 11 are read. An f above the sweep
    // gives samples past the end, which TracesByIndex clips, and the bracket then yields nothing.
    const std::size_t first = i >= 2 ? i - 2 : 0;
    std::vector<CMarkerRow> one = MarkerTable(TracesByIndex(network, indices, first, i + 2 - first), std::span(&f, 1));
    // One frequency gives exactly one row.
    rows.push_back(std::move(one.front()));
  }
  return rows;
}

std::string MarkersJson(const std::string& file, const std::string& unit, double reference,
                        std::span<const CMarkerRow> rows) {
  std::string json = "{\"file\": " + JsonString(file) + ", \"unit\": " + JsonString(unit) +
                     ", \"reference\": " + JsonNumber(reference) + ", \"markers\": [";
  for (std::size_t m = 0; m < rows.size(); ++m) {
    json += (m ? ",\n  " : "\n  ");
    json += "{\"frequency\": " + JsonNumber(rows[m].Frequency) + ", \"traces\": [";
    for (std::size_t t = 0; t < rows[m].Traces.size(); ++t) {
      const CMarkerValues& v = rows[m].Traces[t];
      json += (t ? ", " : "");
      json += "{\"name\": " + JsonString(v.Trace) + ", \"re\": " + JsonNumber(v.Re) +
              ", \"im\": " + JsonNumber(v.Im) + ", \"mag\": " + JsonNumber(v.Mag) +
              ", \"db\": " + JsonNumber(v.Db) + ", \"angle\": " + JsonNumber(v.Angle) +
              ", \"group_delay\": " + JsonNumber(v.GroupDelay);
      // Impedance, VSWR and return-loss keys appear only for reflection traces.
      if (v.Reflection) {
        json += ", \"z_re\": " + JsonNumber(v.ZRe) + ", \"z_im\": " + JsonNumber(v.ZIm) +
                ", \"vswr\": " + JsonNumber(v.Vswr) + ", \"return_loss\": " + JsonNumber(v.ReturnLoss);
        // Exactly one of the two keys is written: capacitance when it is set, otherwise
        // inductance, which is null when neither is set.
        json += v.Capacitance ? ", \"capacitance\": " + JsonNumber(v.Capacitance)
                              : ", \"inductance\": " + JsonNumber(v.Inductance);
      }
      json += "}";
    }
    json += "]}";
  }
  // With no rows the array closes as "[]".
  json += rows.empty() ? "]}\n" : "\n]}\n";
  return json;
}

namespace {

// Missing values print as "-"; numbers use six significant digits.
std::string Cell(std::optional<double> value) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", *value);
  return text;
}

}  // namespace

std::string MarkersText(const std::string& unit, std::span<const CMarkerRow> rows) {
  const std::string columns[] = {"Frequency (" + unit + ")", "Trace", "Re", "Im", "Mag", "dB", "Angle (deg)",
                                 "R (ohm)", "X (ohm)", "L (H)", "C (F)", "VSWR", "RL (dB)", "Delay (s)"};
  std::vector<std::vector<std::string>> lines;
  // The heading row goes into `lines` first, so the column widths cover the headings too.
  lines.emplace_back(std::begin(columns), std::end(columns));
  for (const CMarkerRow& row : rows)
    for (const CMarkerValues& v : row.Traces)
      lines.push_back({Cell(row.Frequency), v.Trace, Cell(v.Re), Cell(v.Im), Cell(v.Mag), Cell(v.Db),
                       Cell(v.Angle), Cell(v.ZRe), Cell(v.ZIm), Cell(v.Inductance), Cell(v.Capacitance),
                       Cell(v.Vswr), Cell(v.ReturnLoss), Cell(v.GroupDelay)});
  std::vector<std::size_t> widths(std::size(columns), 0);
  for (const auto& line : lines)
    for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  std::string text;
  for (const auto& line : lines) {
    std::string out;
    for (std::size_t c = 0; c < line.size(); ++c) {
      if (c) out += "  ";
      // The trace column is left-aligned, the number columns right-aligned.
      out += c == 1 ? line[c] + std::string(widths[c] - line[c].size(), ' ')
                    : std::string(widths[c] - line[c].size(), ' ') + line[c];
    }
    text += out + "\n";
  }
  return text;
}

// A missing value is an empty field. Numbers use JsonNumber's round-trip form, so they read back
// exactly.
std::string MarkersCsv(const std::string& unit, std::span<const std::string> names, std::span<const CMarkerRow> rows) {
  const auto field = [](std::optional<double> value) { return value ? JsonNumber(*value) : std::string(); };
  std::string csv = "Marker,Frequency (" + unit +
                    "),Trace,Re,Im,Mag,dB,Angle (deg),R (ohm),X (ohm),L (H),C (F),VSWR,Return loss (dB),"
                    "Group delay (s)\n";
  for (std::size_t m = 0; m < rows.size(); ++m)
    for (const CMarkerValues& v : rows[m].Traces)
      csv += (m < names.size() ? names[m] : std::to_string(m)) + "," + JsonNumber(rows[m].Frequency) + "," + v.Trace +
             "," + field(v.Re) + "," + field(v.Im) + "," + field(v.Mag) + "," + field(v.Db) + "," + field(v.Angle) +
             "," + field(v.ZRe) + "," + field(v.ZIm) + "," + field(v.Inductance) + "," + field(v.Capacitance) + "," +
             field(v.Vswr) + "," + field(v.ReturnLoss) + "," + field(v.GroupDelay) + "\n";
  return csv;
}

std::string SiText(double value, const char* unit) {
  if (!std::isfinite(value)) return "";
  static const struct {
    double Scale;
    const char* Prefix;
  } kPrefixes[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "\u00b5"},
                   {1e-9, "n"}, {1e-12, "p"}, {1e-15, "f"}};
  const double magnitude = std::abs(value);
  // Zero matches no prefix except femto, so it is written without one.
  if (magnitude == 0.0) return std::string("0 ") + unit;
  for (const auto& prefix : kPrefixes) {
    // The tolerance lets a value that "%.4g" would round up take the larger prefix. Example:
    // 999.96 Hz prints as "1 kHz", not "1000 Hz". The femto entry takes every smaller magnitude.
    if (magnitude >= prefix.Scale * (1 - 5e-5) || prefix.Scale == 1e-15) {
      char text[48];
      std::snprintf(text, sizeof text, "%.4g %s%s", value / prefix.Scale, prefix.Prefix, unit);
      return text;
    }
  }
  // A finite nonzero value always matches the femto entry, so this return is not reached for one.
  return "";
}
