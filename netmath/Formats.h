// SPDX-License-Identifier: GPL-3.0-or-later
// The three number forms of the samples and the conversions between them,
// in place over every sample of every trace.
//
//   MA: linear magnitude, angle in degrees      (2, 90)
//   DB: 20*log10(magnitude), angle in degrees   (6.0206, 90)
//   RI: real part, imaginary part               (1.2e-16, 2)
//
// Each conversion assumes the samples really are in its source form and
// sets DataFormat to its target form. A conversion that refuses changes
// nothing at all. The arithmetic for one sample is in
// netmath/SampleFormats.h, shared with everything that converts a sample
// without changing the network.
#pragma once

#include "touchstone/Network.h"

// (m, a) -> (m cos a, m sin a). Never refuses.
void MaToRi(CTouchstone& network);

// (m, a) -> (20 log10 m, a). Refuses (returns false) when some magnitude is
// exactly 0. A negative magnitude, which only a file can hold, is the same
// complex value as (|m|, a + 180): that is what is converted.
bool MaToDb(CTouchstone& network);

// (d, a) -> (10^(d/20), a). Never refuses.
void DbToMa(CTouchstone& network);

// (re, im) -> (|z|, angle in (-180, 180]). Refuses (returns false) when some
// sample is purely imaginary: re exactly 0 and im not 0.
bool RiToMa(CTouchstone& network);

// DB -> MA -> RI. Never refuses.
void DbToRi(CTouchstone& network);

// Brings the samples into `format` by the same routes as the format buttons
// (DB <-> RI through MA), without their refusal paths: false, with the
// network as it was, when a step refuses. RI -> DB refused at its second
// step leaves the network in RI recomputed through MA, as the buttons do.
bool ConvertFormat(CTouchstone& network, int32_t format);
