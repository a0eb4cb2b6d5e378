// SPDX-License-Identifier: GPL-3.0-or-later
// The graph titles that name each data format: what graph A and graph B
// show under MA, DB and RI, indexed by the DataFormat code.
#pragma once

#include <cstdint>

#include "touchstone/Network.h"

struct CFormatTitles {
  const char* A;  // graph A: "Magnitude", "dB", "Real"
  const char* B;  // graph B: "Angle", "Angle", "Imaginary"
};

inline constexpr CFormatTitles kFormatTitles[] = {
    {"Magnitude", "Angle"},  // MA
    {"dB", "Angle"},         // DB
    {"Real", "Imaginary"},   // RI
};

// The titles of `format`; an unknown code gets those of MA.
inline const CFormatTitles& FormatTitles(int32_t format) {
  return kFormatTitles[format >= kFormatMA && format <= kFormatRI ? format : kFormatMA];
}
