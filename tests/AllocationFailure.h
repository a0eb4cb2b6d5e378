// SPDX-License-Identifier: GPL-3.0-or-later
// Allocations that fail as they do when memory runs out: the test
// executable that links AllocationFailure.cpp has its own operator new, and
// while a CFailedLargeAllocations lives every allocation of at least the
// given size throws std::bad_alloc. Small allocations still work, so the
// code under test runs normally up to its large buffers.
//
//   CFailedLargeAllocations noMemory(points * sizeof(CDataset));
//   EXPECT_THROW(ConvertSToZ(network), std::bad_alloc);
#pragma once

#include <cstddef>

class CFailedLargeAllocations {
 public:
  explicit CFailedLargeAllocations(std::size_t bytes);
  ~CFailedLargeAllocations();
  CFailedLargeAllocations(const CFailedLargeAllocations&) = delete;
  CFailedLargeAllocations& operator=(const CFailedLargeAllocations&) = delete;
  int Refused() const;  // how many allocations failed so far
};
