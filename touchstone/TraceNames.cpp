#include "touchstone/TraceNames.h"

#include <cctype>

const char* ParameterLetter(int32_t kind) {
  static const char* const kLetters[] = {"S", "Y", "Z", "H", "G"};
  return kind >= kKindS && kind <= kKindG ? kLetters[kind] : kLetters[kKindS];
}

const char* FrequencyUnitText(int32_t unit) {
  static const char* const kUnits[] = {"GHz", "MHz", "KHz", "Hz"};
  return unit >= kUnitGHz && unit <= kUnitHz ? kUnits[unit] : kUnits[kUnitGHz];
}

std::string PortPairText(int ports, std::size_t trace) {
  if (ports <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(ports);
  // A 2-port record holds 11, 21, 12, 22: the first port runs fastest.
  const std::size_t first = ports == 2 ? trace % n + 1 : trace / n + 1;
  const std::size_t second = ports == 2 ? trace / n + 1 : trace % n + 1;
  return std::to_string(first) + (ports >= 10 ? "_" : "") + std::to_string(second);
}

std::string TraceName(const CTouchstone& network, std::size_t trace) {
  return ParameterLetter(network.ParameterKind) + PortPairText(network.PortCount(), trace);
}

std::optional<std::size_t> FindTrace(const CTouchstone& network, std::string_view name) {
  const char letter = ParameterLetter(network.ParameterKind)[0];
  if (!name.empty() && std::isalpha(static_cast<unsigned char>(name.front()))) {
    if (std::toupper(static_cast<unsigned char>(name.front())) != letter) return std::nullopt;
    name.remove_prefix(1);
  }
  const int ports = network.PortCount();
  const std::size_t count = static_cast<std::size_t>(ports) * static_cast<std::size_t>(ports);
  for (std::size_t trace = 0; trace < count && trace < network.Traces.size(); ++trace)
    if (PortPairText(ports, trace) == name) return trace;
  return std::nullopt;
}
