// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/TraceNames.h"

#include <cctype>

#include "touchstone/MixedModePorts.h"

namespace {

// The trace's name without its letter: "21", "10_2", "DD21", "CD11".
std::string PairText(const CTouchstone& network, std::size_t trace) {
  const int ports = network.PortCount();
  if (!IsMixedMode(network)) return PortPairText(ports, trace);
  const std::size_t n = static_cast<std::size_t>(ports), pairs = n / 2;
  // A mixed-mode 2-port is transposed like a plain 2-port. With 2 ports and 1 pair, trace 1 gives
  // row 1 and col 0, so "CD11".
  const std::size_t row = ports == 2 ? trace % n : trace / n;
  const std::size_t col = ports == 2 ? trace / n : trace % n;
  // Ports below pairs are differential and the rest common. With 4 ports port 3 is C2, since 3 % 2
  // + 1 = 2.
  const auto mode = [pairs](std::size_t port) { return port < pairs ? 'D' : 'C'; };
  std::string text{mode(row), mode(col)};
  // With 4 ports trace 6 is row 1 and col 2, which gives 'D' and 'C', then 2 and 1: "DC21".
  text += std::to_string(row % pairs + 1) + (pairs >= 10 ? "_" : "") + std::to_string(col % pairs + 1);
  return text;
}

}  // namespace

const char* ParameterLetter(int32_t kind) {
  static const char* const kLetters[] = {"S", "Y", "Z", "H", "G"};
  // A code outside the range takes the first entry, so the table is never read past its end.
  return kind >= kKindS && kind <= kKindG ? kLetters[kind] : kLetters[kKindS];
}

const char* FrequencyUnitText(int32_t unit) {
  static const char* const kUnits[] = {"GHz", "MHz", "KHz", "Hz"};
  return unit >= kUnitGHz && unit <= kUnitHz ? kUnits[unit] : kUnits[kUnitGHz];
}

CTracePorts PortPairOf(int ports, std::size_t trace) {
  // Ports of 0 or fewer return (0, 0) before the division by n below.
  if (ports <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(ports);
  // A 2-port record holds 11, 21, 12, 22: the first port runs fastest.
  const std::size_t first = ports == 2 ? trace % n + 1 : trace / n + 1;
  // For a 3-port, trace 5 gives 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3, the pair (2, 3).
  const std::size_t second = ports == 2 ? trace / n + 1 : trace % n + 1;
  return {static_cast<int>(first), static_cast<int>(second)};
}

std::optional<std::size_t> TraceOfPortPair(int ports, CTracePorts pair) {
  // Both numbers are checked against 1..ports before 1 is taken off, so the unsigned values below
  // never wrap.
  if (pair.First < 1 || pair.Second < 1 || pair.First > ports || pair.Second > ports)
    return std::nullopt;
  const std::size_t n = static_cast<std::size_t>(ports);
  const std::size_t first = static_cast<std::size_t>(pair.First - 1);
  const std::size_t second = static_cast<std::size_t>(pair.Second - 1);
  // For the 2-port pair (2, 1), second 0 and first 1 give 0 * 2 + 1 = 1, the trace PortPairOf
  // turns back into (2, 1).
  return ports == 2 ? second * n + first : first * n + second;
}

std::string PortPairText(int ports, std::size_t trace) {
  if (ports <= 0) return {};
  const CTracePorts pair = PortPairOf(ports, trace);
  return std::to_string(pair.First) + (ports >= 10 ? "_" : "") + std::to_string(pair.Second);
}

std::size_t TraceOfPortPair(int ports, std::size_t row, std::size_t col) {
  const std::size_t n = static_cast<std::size_t>(ports);
  // Row and col are taken as below ports; nothing is checked here.
  return ports == 2 ? col * n + row : row * n + col;
}

std::string TraceName(const CTouchstone& network, std::size_t trace) {
  return ParameterLetter(network.ParameterKind) + PairText(network, trace);
}

std::optional<std::size_t> FindTrace(const CTouchstone& network, std::string_view name) {
  const char letter = ParameterLetter(network.ParameterKind)[0];
  const bool mixed = IsMixedMode(network);
  // A mixed-mode name without its letter starts with a mode letter: "DD21".
  const std::size_t letters = name.size() >= 3 && mixed && std::isalpha(static_cast<unsigned char>(name[2])) ? 3 : 1;
  // In a mixed-mode network a leading letter is taken off only before three letters, so "DD21"
  // keeps its modes. In a plain network any leading letter must be the parameter letter.
  if (!name.empty() && std::isalpha(static_cast<unsigned char>(name.front())) && (!mixed || letters == 3)) {
    if (std::toupper(static_cast<unsigned char>(name.front())) != letter) return std::nullopt;
    name.remove_prefix(1);
  }
  std::string wanted(name);
  // Upper case makes "dd21" and "10_2" compare equal to PairText's own text.
  for (char& c : wanted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int ports = network.PortCount();
  const std::size_t count = static_cast<std::size_t>(ports) * static_cast<std::size_t>(ports);
  // Only traces below ports squared that are also stored can match. An empty name or a pair text
  // that is not found returns nothing.
  for (std::size_t trace = 0; trace < count && trace < network.Traces.size(); ++trace)
    if (PairText(network, trace) == wanted) return trace;
  return std::nullopt;
}
