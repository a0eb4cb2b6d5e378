// SPDX-License-Identifier: GPL-3.0-or-later
#include "workers/ListMemory.h"

#include "workers/Workers.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

struct CRegion {
  char* Base = nullptr;
  std::size_t Size = 0;   // mapped bytes, a whole number of huge pages
  std::size_t Used = 0;   // bytes carved so far, from Base on
  std::size_t Live = 0;   // lists carved and not yet freed
  bool Open = true;       // its scope still lives (it may carve more)
  // Freed stretches (merged where they touch): offset -> end. Their whole
  // pages are given back once Waiting reaches kBatch.
  std::map<std::size_t, std::size_t> Dead;
  std::size_t Waiting = 0;  // bytes freed since pages were last given back
};

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kAlignment = 64;  // every list starts on a cache line
constexpr std::size_t kGiveBackAtOnce = std::size_t{4} << 20;
constexpr std::size_t kBatch = std::size_t{16} << 20;

std::mutex mutex;                   // guards regions and every CRegion's fields
std::vector<CRegion*> regions;      // alive
std::atomic<std::size_t> regionCount{0};
thread_local CRegion* openRegion = nullptr;

std::size_t Carved(std::size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

// Gives the whole huge pages of [begin, end) (offsets in `region`) back to
// the system; they read as zeros should they be touched again. Giving back
// part of a huge page would split it into 4 KiB pages, each of which costs
// a first touch again on a virtual machine when its list is next read.
void GiveBack(const CRegion& region, std::size_t begin, std::size_t end) {
  begin = (begin + kHugePage - 1) & ~(kHugePage - 1);
  end &= ~(kHugePage - 1);
  if (end > begin) madvise(region.Base + begin, end - begin, MADV_DONTNEED);  // best effort
}

// Called with the mutex held.
void Unmap(CRegion* region) {
  munmap(region->Base, region->Size);
  regions.erase(std::find(regions.begin(), regions.end(), region));
  regionCount.store(regions.size(), std::memory_order_release);
  delete region;
}

CRegion* RegionOf(const void* memory) {
  const auto* p = static_cast<const char*>(memory);
  for (CRegion* region : regions)
    if (p >= region->Base && p < region->Base + region->Size) return region;
  return nullptr;
}

// A list of `bytes` (carved size) at `offset` is freed. Called with the mutex held.
void Free(CRegion* region, std::size_t offset, std::size_t bytes) {
  --region->Live;
  if (region->Live == 0 && !region->Open) {
    Unmap(region);
    return;
  }
  std::size_t begin = offset, end = offset + bytes;
  try {
    auto next = region->Dead.lower_bound(begin);
    if (next != region->Dead.begin()) {
      const auto before = std::prev(next);
      if (before->second == begin) {
        begin = before->first;
        region->Dead.erase(before);
      }
    }
    if (next != region->Dead.end() && next->first == end) {
      end = next->second;
      region->Dead.erase(next);
    }
    region->Dead.emplace(begin, end);
  } catch (const std::bad_alloc&) {  // no room to note it: its own huge pages go back now
    GiveBack(*region, offset, offset + bytes);
    return;
  }
  if (bytes >= kGiveBackAtOnce) {
    GiveBack(*region, begin, end);
    return;
  }
  region->Waiting += bytes;
  if (region->Waiting < kBatch) return;
  for (const auto& [from, to] : region->Dead) GiveBack(*region, from, to);
  region->Waiting = 0;
}

}  // namespace

CListRegionScope::CListRegionScope(std::size_t bytes) : outer_(openRegion) {
  if (bytes == 0 || bytes > (std::size_t{1} << 46)) return;
  const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  // Map a huge page more than needed and cut it down to a 2 MiB boundary
  // on both sides, so that every 2 MiB of the region can be a huge page.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return;
  char* const start = static_cast<char*>(mapped);
  char* const base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  const auto head = static_cast<std::size_t>(base - start);
  if (head != 0) munmap(start, head);
  if (head != kHugePage) munmap(base + size, kHugePage - head);
#ifdef MADV_HUGEPAGE
  madvise(base, size, MADV_HUGEPAGE);  // best effort: without it the region has 4 KiB pages
#endif
  try {
    auto* region = new CRegion;
    region->Base = base;
    region->Size = size;
    const std::lock_guard<std::mutex> lock(mutex);
    try {
      regions.push_back(region);
    } catch (const std::bad_alloc&) {
      delete region;
      throw;
    }
    regionCount.store(regions.size(), std::memory_order_release);
    region_ = region;
  } catch (const std::bad_alloc&) {
    munmap(base, size);
    return;
  }
  openRegion = region_;
}

CListRegionScope::~CListRegionScope() {
  openRegion = outer_;
  if (region_ == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex);
  region_->Open = false;
  if (region_->Live == 0) Unmap(region_);
}

void CListRegionScope::Populate(unsigned threads) const {
  if (region_ == nullptr) return;
  PopulateFreshMemory(region_->Base, region_->Size, threads);
}

void* AllocateListMemory(std::size_t bytes) {
  if (CRegion* region = openRegion; region != nullptr && bytes != 0) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (const std::size_t carved = Carved(bytes); carved <= region->Size - region->Used) {
      void* memory = region->Base + region->Used;
      region->Used += carved;
      ++region->Live;
      return memory;
    }
  }
  return ::operator new(bytes);
}

void FreeListMemory(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (regionCount.load(std::memory_order_acquire) != 0) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (CRegion* region = RegionOf(memory)) {
      Free(region, static_cast<std::size_t>(static_cast<char*>(memory) - region->Base), Carved(bytes));
      return;
    }
  }
  ::operator delete(memory);
}

bool IsInListRegion(const void* memory) {
  if (regionCount.load(std::memory_order_acquire) == 0) return false;
  const std::lock_guard<std::mutex> lock(mutex);
  return RegionOf(memory) != nullptr;
}

std::size_t ListRegionCount() { return regionCount.load(std::memory_order_acquire); }

std::size_t ListRegionBytesWaiting() {
  const std::lock_guard<std::mutex> lock(mutex);
  std::size_t waiting = 0;
  for (const CRegion* region : regions) waiting += region->Waiting;
  return waiting;
}
