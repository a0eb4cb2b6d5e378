// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Info.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "touchstone/Json.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"
#include "workers/Workers.h"

namespace {

const char* FormatText(int32_t format) {
  static const char* const kFormats[] = {"MA", "DB", "RI"};
  return format >= kFormatMA && format <= kFormatRI ? kFormats[format] : kFormats[kFormatMA];
}

// Widens [min, max] by a finite value.
void Widen(std::optional<double>& min, std::optional<double>& max, double value) {
  if (!std::isfinite(value)) return;
  if (!min || value < *min) min = value;
  if (!max || value > *max) max = value;
}

std::string Number(double value) { return FormatGeneral(value); }

std::string TextNumber(const std::optional<double>& value) { return value ? Number(*value) : "-"; }

// A number read back exactly by a script (see touchstone/Json.h); none ->
// null; an infinite reference -> "Inf" (a string: JSON has no such number).
std::string JsonValue(const std::optional<double>& value) {
  if (value && !std::isfinite(*value)) return "\"" + Number(*value) + "\"";
  return JsonNumber(value);
}

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

namespace {

// The extents of one stretch of a list: a task of DescribeNetwork.
struct CStretchExtents {
  std::optional<double> AMin, AMax, BMin, BMax;
};

// Lists are cut into stretches of this many values, each measured on its
// own (on every core for a big network) and merged in order. Widen keeps
// the first of equal values (0 before -0), so the merged extents are those
// of one pass over the whole list, to the bit.
constexpr std::size_t kStretch = std::size_t{1} << 16;

// Widens [min, max] by the extents of a later stretch.
void Merge(std::optional<double>& min, std::optional<double>& max, const std::optional<double>& partMin,
           const std::optional<double>& partMax) {
  if (partMin) Widen(min, max, *partMin);
  if (partMax) Widen(min, max, *partMax);
}

}  // namespace

CNetworkInfo DescribeNetwork(const CTouchstone& network) {
  CNetworkInfo info;
  info.Ports = network.PortCount();
  info.Points = network.Frequencies.size();
  info.Unit = FrequencyUnitText(network.FrequencyUnit);
  info.Kind = ParameterLetter(network.ParameterKind);
  info.Format = FormatText(network.DataFormat);
  info.Reference = network.Reference;
  const std::size_t named = std::min(network.Traces.size(),
                                     static_cast<std::size_t>(info.Ports) * info.Ports);
  // The tasks: (list, first value), where list `named` is the frequency list.
  std::vector<std::pair<std::size_t, std::size_t>> tasks;
  for (std::size_t list = 0; list <= named; ++list) {
    const std::size_t size = list < named ? network.Traces[list].size() : network.Frequencies.size();
    for (std::size_t first = 0; first < size; first += kStretch) tasks.emplace_back(list, first);
  }
  std::vector<CStretchExtents> extents(tasks.size());
  ParallelFor(tasks.size(), tasks.size() > 4 ? WorkerThreadCount() : 1, [&](std::size_t i) {
    const auto [list, first] = tasks[i];
    CStretchExtents& out = extents[i];
    if (list == named) {
      const std::size_t last = std::min(network.Frequencies.size(), first + kStretch);
      for (std::size_t k = first; k < last; ++k) Widen(out.AMin, out.AMax, network.Frequencies[k].Frequency);
      return;
    }
    const CTrace& trace = network.Traces[list];
    const std::size_t last = std::min(trace.size(), first + kStretch);
    for (std::size_t k = first; k < last; ++k) {
      Widen(out.AMin, out.AMax, trace[k].ValueA);
      Widen(out.BMin, out.BMax, trace[k].ValueB);
    }
  });
  info.Traces.resize(named);
  for (std::size_t t = 0; t < named; ++t) {
    info.Traces[t].Name = TraceName(network, t);
    info.Traces[t].Samples = network.Traces[t].size();
  }
  for (std::size_t i = 0; i < tasks.size(); ++i) {  // in order: the first of equal values stays
    const CStretchExtents& part = extents[i];
    if (tasks[i].first == named) {
      Merge(info.FrequencyMin, info.FrequencyMax, part.AMin, part.AMax);
      continue;
    }
    CTraceInfo& trace = info.Traces[tasks[i].first];
    Merge(trace.AMin, trace.AMax, part.AMin, part.AMax);
    Merge(trace.BMin, trace.BMax, part.BMin, part.BMax);
  }
  return info;
}

std::string InfoText(const CNetworkInfo& info, const std::string& file) {
  std::string out;
  const auto line = [&out](const char* key, const std::string& value) {
    out += Padded(key, 12) + value + "\n";
  };
  line("File:", file);
  line("Ports:", std::to_string(info.Ports));
  line("Points:", std::to_string(info.Points));
  line("Unit:", info.Unit);
  line("Kind:", info.Kind);
  line("Format:", info.Format);
  line("Reference:", Number(info.Reference));
  line("Frequency:", TextNumber(info.FrequencyMin) + " .. " + TextNumber(info.FrequencyMax) + " " + info.Unit);

  std::vector<std::vector<std::string>> rows = {{"Trace", "Samples", "A min", "A max", "B min", "B max"}};
  for (const CTraceInfo& t : info.Traces)
    rows.push_back({t.Name, std::to_string(t.Samples), TextNumber(t.AMin), TextNumber(t.AMax),
                    TextNumber(t.BMin), TextNumber(t.BMax)});
  std::size_t widths[6] = {};
  for (const auto& row : rows)
    for (std::size_t i = 0; i < 6; ++i) widths[i] = std::max(widths[i], row[i].size() + 2);
  for (const auto& row : rows) {
    std::string text;
    for (std::size_t i = 0; i < 6; ++i) text += i + 1 < 6 ? Padded(row[i], widths[i]) : row[i];
    out += text + "\n";
  }
  return out;
}

std::string InfoJson(const CNetworkInfo& info, const std::string& file) {
  std::string out = "{\n";
  out += "  \"file\": " + JsonString(file) + ",\n";
  out += "  \"ports\": " + std::to_string(info.Ports) + ",\n";
  out += "  \"points\": " + std::to_string(info.Points) + ",\n";
  out += "  \"unit\": " + JsonString(info.Unit) + ",\n";
  out += "  \"kind\": " + JsonString(info.Kind) + ",\n";
  out += "  \"format\": " + JsonString(info.Format) + ",\n";
  out += "  \"reference\": " + JsonValue(info.Reference) + ",\n";
  out += "  \"frequency_min\": " + JsonValue(info.FrequencyMin) + ",\n";
  out += "  \"frequency_max\": " + JsonValue(info.FrequencyMax) + ",\n";
  out += "  \"traces\": [";
  for (std::size_t i = 0; i < info.Traces.size(); ++i) {
    const CTraceInfo& t = info.Traces[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"name\": " + JsonString(t.Name) + ", \"samples\": " + std::to_string(t.Samples) +
           ", \"a_min\": " + JsonValue(t.AMin) + ", \"a_max\": " + JsonValue(t.AMax) +
           ", \"b_min\": " + JsonValue(t.BMin) + ", \"b_max\": " + JsonValue(t.BMax) + "}";
  }
  out += info.Traces.empty() ? "]\n" : "\n  ]\n";
  return out + "}\n";
}
