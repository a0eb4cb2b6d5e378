// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Info.h"

#include <algorithm>
#include <cmath>

#include "touchstone/Json.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"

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

CNetworkInfo DescribeNetwork(const CTouchstone& network) {
  CNetworkInfo info;
  info.Ports = network.PortCount();
  info.Points = network.Frequencies.size();
  info.Unit = FrequencyUnitText(network.FrequencyUnit);
  info.Kind = ParameterLetter(network.ParameterKind);
  info.Format = FormatText(network.DataFormat);
  info.Reference = network.Reference;
  for (const CFrequency& f : network.Frequencies) Widen(info.FrequencyMin, info.FrequencyMax, f.Frequency);
  const std::size_t named = std::min(network.Traces.size(),
                                     static_cast<std::size_t>(info.Ports) * info.Ports);
  for (std::size_t t = 0; t < named; ++t) {
    CTraceInfo trace;
    trace.Name = TraceName(network, t);
    trace.Samples = network.Traces[t].size();
    for (const CDataset& sample : network.Traces[t]) {
      Widen(trace.AMin, trace.AMax, sample.ValueA);
      Widen(trace.BMin, trace.BMax, sample.ValueB);
    }
    info.Traces.push_back(std::move(trace));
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
