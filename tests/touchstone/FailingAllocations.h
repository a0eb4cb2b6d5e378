// SPDX-License-Identifier: GPL-3.0-or-later
// The test program's operator new, which fails on demand and notes which
// threads allocate: for loads that run out of memory half-way, and for
// checks that a load started no other thread.
#pragma once

#include <atomic>
#include <thread>

// After FailAfter more allocations (on any thread; -1: never), every
// allocation throws std::bad_alloc until FailAfter is set back to -1.
extern std::atomic<long> FailAfter;
// While Watching, an allocation on any thread but Watcher sets OtherThreadAllocated.
extern std::atomic<bool> Watching, OtherThreadAllocated;
extern std::thread::id Watcher;
