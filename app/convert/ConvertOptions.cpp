// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/convert/ConvertOptions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "touchstone/MixedModePorts.h"
#include "touchstone/Network.h"

namespace {

// Lowercases the text, then looks it up in kLetters, whose index is the kind itself, so the
// letters keep the order kKindS to kKindG: "Z" matches index 2. No match leaves `kind` untouched.
bool ReadKind(std::string text, int32_t& kind) {
  static const char* const kLetters[] = {"s", "y", "z", "h", "g"};
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int32_t k = kKindS; k <= kKindG; ++k)
    if (text == kLetters[k]) {
      kind = k;
      return true;
    }
  return false;
}

// A whole number text in the C locale, "75", "1e2", "-3" (a negative value
// reads: the core refuses it with the window's message).
bool ReadNumber(const std::string& text, double& value) {
  // Leading blanks are refused here because strtod would skip them; below, the whole text must be
  // consumed, so "75x" and "nan" both fail.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && !std::isnan(value);
}

}  // namespace

// The first option that cannot be read returns at once, so `request` may already hold the kind
// when false comes back.
bool ReadConvertOptions(const CConvertOptionTexts& texts, CConversionRequest& request, std::string& error) {
  if (texts.Kind) {
    int32_t kind = kKindS;
    if (!ReadKind(*texts.Kind, kind)) {
      error = "--to-kind takes s, y, z, h or g, not \"" + *texts.Kind + "\"";
      return false;
    }
    request.Kind = kind;
  }
  if (texts.Reference) {
    double value = 0;
    if (!ReadNumber(*texts.Reference, value)) {
      error = "--renormalize takes a reference impedance in ohms, not \"" + *texts.Reference + "\"";
      return false;
    }
    request.Reference = value;
  }
  if (texts.Pairs && !ParsePairing(*texts.Pairs, request.Pairs)) {
    error = "--mixed-mode takes port pairs such as 13,24 or 12,34 (1-11,2-12 from port 10 on), not \"" +
            *texts.Pairs + "\"";
    return false;
  }
  // When both are given, --single-ended wins, though the pairs have still been parsed into
  // request.Pairs.
  if (texts.SingleEnded) request.Mode = PortMode::kSingleEnded;
  else if (texts.Pairs) request.Mode = PortMode::kMixedMode;
  return true;
}
