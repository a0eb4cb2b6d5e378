// SPDX-License-Identifier: GPL-3.0-or-later
#include "workers/ListMemory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "workers/Workers.h"

namespace {

using CList = std::vector<double, CListAllocator<double>>;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// How many of the whole 4 KiB pages of [data, data + bytes) are in memory.
std::size_t ResidentPages(const void* data, std::size_t bytes) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + 4095) & ~std::uintptr_t{4095};
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~std::uintptr_t{4095};
  if (end <= begin) return 0;
  std::vector<unsigned char> pages((end - begin) / 4096);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return 0;
  std::size_t resident = 0;
  for (unsigned char page : pages) resident += page & 1;
  return resident;
}

CList Filled(std::size_t count, double first) {
  CList list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(first + static_cast<double>(i));
  return list;
}

bool Holds(const CList& list, std::size_t count, double first) {
  if (list.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (list[i] != first + static_cast<double>(i)) return false;
  return true;
}

TEST(ListMemoryTest, OnlyListsReservedInAScopeComeFromItsRegion) {
  const std::size_t regions = ListRegionCount();
  CList before = Filled(1000, 1);
  EXPECT_FALSE(IsInListRegion(before.data()));
  std::vector<CList> lists(5);
  CList outside;
  {
    CListRegionScope region(3 * kMiB);
    ASSERT_TRUE(region.HasRegion());
    EXPECT_EQ(regions + 1, ListRegionCount());
    for (std::size_t i = 0; i < lists.size(); ++i) lists[i] = Filled(60000, 100.0 * static_cast<double>(i));
    std::thread([&] { outside = Filled(1000, 7); }).join();  // another thread: not from the region
  }
  EXPECT_FALSE(IsInListRegion(outside.data()));
  // 5 x 480,000 bytes fit in 3 MiB, carved in order on 64-byte borders.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    EXPECT_TRUE(IsInListRegion(lists[i].data())) << i;
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(lists[i].data()) % 64) << i;
    EXPECT_TRUE(Holds(lists[i], 60000, 100.0 * static_cast<double>(i))) << i;
  }
  CList later = Filled(1000, 3);  // after the scope: operator new again
  EXPECT_FALSE(IsInListRegion(later.data()));
  // The region outlives its scope while a list lives, and goes with the last one.
  EXPECT_EQ(regions + 1, ListRegionCount());
  lists.resize(1);
  EXPECT_EQ(regions + 1, ListRegionCount());
  lists.clear();
  EXPECT_EQ(regions, ListRegionCount());
}

TEST(ListMemoryTest, ListsBeyondTheRoomComeFromOperatorNewAndMoveFreely) {
  const std::size_t regions = ListRegionCount();
  CList small, big, grown;
  {
    CListRegionScope region(kMiB);  // rounded up to one 2 MiB huge page
    ASSERT_TRUE(region.HasRegion());
    small = Filled(1000, 1);
    big = Filled(400000, 2);  // 3.2 MB: no room
    grown = Filled(100, 3);
  }
  EXPECT_TRUE(IsInListRegion(small.data()));
  EXPECT_FALSE(IsInListRegion(big.data()));
  EXPECT_TRUE(IsInListRegion(grown.data()));
  for (int i = 0; i < 100000; ++i) grown.push_back(103.0 + i);  // leaves the region as it grows
  EXPECT_FALSE(IsInListRegion(grown.data()));
  EXPECT_TRUE(Holds(grown, 100100, 3));
  std::swap(small, big);  // every allocator is equal: the storage changes hands
  EXPECT_TRUE(Holds(big, 1000, 1));
  EXPECT_TRUE(IsInListRegion(big.data()));
  CList moved = std::move(big);
  EXPECT_TRUE(IsInListRegion(moved.data()));
  std::thread([&] { moved = CList(); }).join();  // freed on another thread
  EXPECT_EQ(regions, ListRegionCount());
}

// Lists freed while the others live give their whole huge pages back: a big
// one at once, small ones once 16 MiB of them were freed.
TEST(ListMemoryTest, FreedListsGiveTheirPagesBack) {
  std::vector<CList> big(3), small(40);
  {
    CListRegionScope region(3 * 8 * kMiB + 40 * kMiB);
    ASSERT_TRUE(region.HasRegion());
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = Filled(kMiB, 1.0 + static_cast<double>(i));  // 8 MiB each
    for (std::size_t i = 0; i < small.size(); ++i) small[i] = Filled(kMiB / 8, 2.0 + static_cast<double>(i));  // 1 MiB
  }
  const double* middle = big[1].data();
  ASSERT_GE(ResidentPages(middle, 8 * kMiB), 2048u - 2 * 512);
  big[1] = CList();
  EXPECT_EQ(0u, ResidentPages(middle + (2 * kMiB) / sizeof(double), 4 * kMiB));  // its whole huge pages
  EXPECT_TRUE(Holds(big[0], kMiB, 1.0));
  EXPECT_TRUE(Holds(big[2], kMiB, 3.0));

  const double* first = small[0].data();
  for (std::size_t i = 0; i < 15; ++i) small[i] = CList();
  EXPECT_EQ(15 * kMiB, ListRegionBytesWaiting());
  EXPECT_GT(ResidentPages(first, 14 * kMiB), 0u);
  small[15] = CList();  // 16 MiB freed: their huge pages go back together
  EXPECT_EQ(0u, ListRegionBytesWaiting());
  EXPECT_EQ(0u, ResidentPages(first + (2 * kMiB) / sizeof(double), 12 * kMiB));
  for (std::size_t i = 16; i < small.size(); ++i) EXPECT_TRUE(Holds(small[i], kMiB / 8, 2.0 + static_cast<double>(i))) << i;
}

// The populate shares end on 2 MiB borders: every page of the buffer is
// touched whatever its start, size and the number of threads.
TEST(ListMemoryTest, PopulatingTouchesEveryPageOnAnyNumberOfThreads) {
  for (const std::size_t offset : {std::size_t{0}, std::size_t{4096 * 3 + 5}, std::size_t{kMiB + 8}})
    for (const std::size_t bytes : {std::size_t{kMiB + 77}, 5 * kMiB + 4096, 9 * kMiB})
      for (const unsigned threads : {1u, 2u, 3u, 7u}) {
        const std::size_t mapped = bytes + offset + 8192;
        void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(MAP_FAILED, memory);
        char* data = static_cast<char*>(memory) + offset;
        PopulateFreshMemory(data, bytes, threads);
        const std::size_t whole = ((reinterpret_cast<std::uintptr_t>(data) + bytes) & ~std::uintptr_t{4095}) -
                                  ((reinterpret_cast<std::uintptr_t>(data) + 4095) & ~std::uintptr_t{4095});
        EXPECT_EQ(whole / 4096, ResidentPages(data, bytes)) << offset << " " << bytes << " " << threads;
        munmap(memory, mapped);
      }
}

TEST(ListMemoryTest, AFreshBufferIsWritableToItsEnd) {
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{65536}, kMiB, 8 * kMiB + 3}) {
    CFreshBuffer buffer(bytes);
    ASSERT_EQ(bytes, buffer.Size());
    for (std::size_t i = 0; i < bytes; i += 4096) buffer.Data()[i] = static_cast<char>(i);
    buffer.Data()[bytes - 1] = 'x';
    EXPECT_EQ('x', buffer.Data()[bytes - 1]);
  }
}

}  // namespace
