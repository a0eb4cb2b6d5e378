// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the long lists of a network (its frequency list and traces):
// the lists of one loaded network can share one block of huge pages.
//
// Why: on a virtual machine the first write to every fresh 4 KiB page is
// expensive (about 10 us measured on a 2-core one, also after the page was
// populated, and serial in the hypervisor), while a 2 MiB huge page takes
// that cost once. A network's lists are separate vectors: the 4-port
// 100,001-point file has 17 lists of 0.8 to 1.6 MB, the 32-port 10,001-point
// file 1,025 lists of 160 KB, each too small to be given huge pages of its
// own. Their first touch took 50 of the 130 ms of the 4-port load and about
// 0.4 s of the 32-port one. Carved from one region that asks for huge pages,
// the 4-port file's lists are 13 huge pages, touched in about 2 ms.
//
//   {
//     CListRegionScope region(bytesOfAllLists);      // one region, huge pages asked for
//     for (CTrace& trace : network.Traces) trace.reserve(points);  // carved from it
//   }
//
// Lists take memory from a region only on the thread of a CListRegionScope,
// while it lives; everywhere else CListAllocator is plain operator new. A
// region goes back to the system with its last list. The huge pages of
// lists freed before the others are given back at once when the list held
// 4 MiB or more, else in batches of 16 MiB freed (a network with 1,024
// small lists is freed in a few system calls rather than 1,024); only whole
// huge pages, as splitting one makes its 512 small pages cost a first touch
// each again.
#pragma once

#include <cstddef>
#include <new>

// Reserves address space for lists of `bytes` in all, asking for huge pages;
// while the scope lives, lists allocated on this thread are carved from it
// in order as long as it has room, then from operator new. Best effort: when
// the system gives no such region, every list comes from operator new. Scopes
// do not nest (an inner one replaces the outer one until it ends).
class CListRegionScope {
 public:
  explicit CListRegionScope(std::size_t bytes);
  ~CListRegionScope();
  CListRegionScope(const CListRegionScope&) = delete;
  CListRegionScope& operator=(const CListRegionScope&) = delete;

  bool HasRegion() const { return region_ != nullptr; }
  // Touches every page of the region in bulk, on up to `threads` threads
  // (PopulateFreshMemory), rather than a fault per huge page as the lists
  // fill. Called before the lists are carved: moving a list into the region
  // writes its first page, and 1,025 lists moved in turn would otherwise
  // fault every huge page of the region on this one thread.
  void Populate(unsigned threads) const;

 private:
  struct CRegion* region_ = nullptr;
  struct CRegion* outer_ = nullptr;
};

// The allocation behind CListAllocator: from the region of this thread's
// CListRegionScope when there is one with room, else operator new. Throws
// std::bad_alloc as operator new does.
void* AllocateListMemory(std::size_t bytes);
// Gives back what AllocateListMemory gave for the same `bytes`.
void FreeListMemory(void* memory, std::size_t bytes) noexcept;
// True when `memory` lies in a region (its list keeps its place when
// trimmed: copying it out would write fresh 4 KiB pages again).
bool IsInListRegion(const void* memory);
// Regions alive and bytes of freed lists not yet given back (tests).
std::size_t ListRegionCount();
std::size_t ListRegionBytesWaiting();

// The allocator of the network's lists (CTrace, CFrequencyList): stateless,
// every instance equal, so lists swap and move as with std::allocator.
template <class T>
class CListAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  using value_type = T;

  CListAllocator() noexcept = default;
  template <class U>
  CListAllocator(const CListAllocator<U>&) noexcept {}  // NOLINT: converting, as std::allocator

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateListMemory(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept { FreeListMemory(memory, count * sizeof(T)); }

  template <class U>
  bool operator==(const CListAllocator<U>&) const noexcept {
    return true;
  }
};
