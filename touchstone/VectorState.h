// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's text routines (AVX2 builds) return with the upper halves of the
// vector registers still in use. On many x86 cores every later SSE
// instruction then waits on them: converting the 4-port 100,001-point file
// to dB took 215 ms instead of 16 ms right after Qt had set some labels.
// The core's long loops call this first; it is one instruction, and nothing
// on processors without AVX.
#pragma once

inline void ClearUpperVectorState() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vzeroupper");
#endif
}
