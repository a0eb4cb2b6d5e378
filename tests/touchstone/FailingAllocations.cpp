// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

std::atomic<long> FailAfter{-1};
std::atomic<bool> Watching{false}, OtherThreadAllocated{false};
std::thread::id Watcher;

void* operator new(std::size_t size) {
  // The count goes down once for each allocation while it is not negative: with FailAfter = 2, two
  // allocations pass and the third throws.
  if (FailAfter.load(std::memory_order_relaxed) >= 0 && FailAfter.fetch_sub(1) <= 0) throw std::bad_alloc();
  if (Watching.load(std::memory_order_relaxed) && std::this_thread::get_id() != Watcher) OtherThreadAllocated = true;
  // A zero-byte request asks malloc for 1 byte, so that a usable pointer comes back.
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory comes from malloc, so both deletes hand it back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
