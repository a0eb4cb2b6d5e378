// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/MixedModePorts.h"

#include <cctype>

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A port number of at most four digits, not 0.
bool ParsePort(std::string_view text, int& port) {
  text = Trim(text);
  // More than four characters are refused before the loop, so value stays below 10,000 and cannot
  // overflow.
  if (text.empty() || text.size() > 4) return false;
  int value = 0;
  for (char c : text) {
    // Signs and inner blanks are refused; Trim has already removed the outer ones.
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value == 0) return false;
  port = value;
  return true;
}

// "13" -> 1 and 3; "1-11" -> 1 and 11.
bool ParsePair(std::string_view text, CPortPair& pair) {
  text = Trim(text);
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos)
    return ParsePort(text.substr(0, dash), pair.Positive) && ParsePort(text.substr(dash + 1), pair.Negative);
  // Without a dash, only exactly two characters of one digit each are accepted: "13" gives 1 and
  // 3, while "113" fails.
  return text.size() == 2 && ParsePort(text.substr(0, 1), pair.Positive) &&
         ParsePort(text.substr(1, 1), pair.Negative);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

bool ParsePairing(std::string_view text, std::vector<CPortPair>& pairs) {
  std::vector<CPortPair> parsed;
  for (;;) {
    const std::size_t comma = text.find(',');
    CPortPair pair;
    // substr(0, npos) takes the rest of the text, so the piece after the last comma goes through
    // the same parse; an empty piece, as in "13,", fails.
    if (!ParsePair(text.substr(0, comma), pair)) return false;
    parsed.push_back(pair);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // The caller's list is written only after every piece has parsed, so a failure leaves it
  // unchanged.
  pairs = std::move(parsed);
  return true;
}

std::string PairingText(const std::vector<CPortPair>& pairs) {
  std::string text;
  for (const CPortPair& pair : pairs) {
    if (!text.empty()) text += ", ";
    text += std::to_string(pair.Positive) + "-" + std::to_string(pair.Negative);
  }
  return text;
}

bool PairingCoversPorts(const std::vector<CPortPair>& pairs, int ports) {
  // The count check comes first: 2 pairs for 4 ports pass on, while 2 pairs for 5 ports fail
  // before any port is looked at.
  if (pairs.empty() || ports <= 0 || static_cast<std::size_t>(ports) != 2 * pairs.size()) return false;
  // Indexed by port number from 1, so slot 0 stays unused; a port seen twice, as in 1-3, 3-4,
  // fails.
  std::vector<bool> used(static_cast<std::size_t>(ports) + 1, false);
  for (const CPortPair& pair : pairs) {
    for (int port : {pair.Positive, pair.Negative}) {
      if (port < 1 || port > ports || used[static_cast<std::size_t>(port)]) return false;
      used[static_cast<std::size_t>(port)] = true;
    }
  }
  return true;
}

bool IsMixedMode(const CTouchstone& network) {
  return !network.MixedModePairs.empty() && PairingCoversPorts(network.MixedModePairs, network.PortCount());
}

std::string PortName(const CTouchstone& network, int port) {
  if (!IsMixedMode(network)) return std::to_string(port);
  const int pairs = static_cast<int>(network.MixedModePairs.size());
  // With P pairs, ports 1 to P are differential and the rest are common; with 2 pairs, port 3
  // gives "C1".
  return port <= pairs ? "D" + std::to_string(port) : "C" + std::to_string(port - pairs);
}

std::string MixedModeComment(const CTouchstone& network) {
  if (!IsMixedMode(network)) return {};
  std::string text = "! Mixed-mode:";
  for (int port = 1; port <= network.PortCount(); ++port) text += " " + PortName(network, port);
  return text + " from pairs " + PairingText(network.MixedModePairs);
}

bool ParseMixedModeComment(std::string_view comment, std::vector<CPortPair>& pairs) {
  if (comment.empty() || comment.front() != '!') return false;
  comment = Trim(comment.substr(1));
  if (!StartsWithIgnoringCase(comment, "mixed-mode:")) return false;
  constexpr std::string_view kFrom = "from pairs";
  // Looks for the first "from pairs" anywhere after the prefix, ignoring case; the pairing is all
  // the text after it, and ParsePair trims its blanks.
  for (std::size_t at = 0; at + kFrom.size() <= comment.size(); ++at) {
    if (StartsWithIgnoringCase(comment.substr(at), kFrom))
      return ParsePairing(comment.substr(at + kFrom.size()), pairs);
  }
  return false;
}
