// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The threshold while no CFailedLargeAllocations lives: the largest std::size_t, so practically
// every request passes.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
std::atomic<std::size_t> smallestFailing{kNoLimit};
std::atomic<int> refused{0};

void* Allocate(std::size_t bytes) {
  // The comparison is inclusive, so a request of exactly the size given to CFailedLargeAllocations
  // already fails.
  if (bytes >= smallestFailing.load()) {
    ++refused;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would then throw; asking for one byte gives a zero-size new a
  // usable pointer.
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

CFailedLargeAllocations::CFailedLargeAllocations(std::size_t bytes) {
  // The count is cleared before the threshold is set.
  refused = 0;
  smallestFailing = bytes;
}

CFailedLargeAllocations::~CFailedLargeAllocations() { smallestFailing = kNoLimit; }

int CFailedLargeAllocations::Refused() const { return refused.load(); }

// The replaceable allocation functions of the whole executable (the
// nothrow forms of the library call these).
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
