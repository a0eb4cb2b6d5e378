// SPDX-License-Identifier: GPL-3.0-or-later
#include "workers/Workers.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Zero means no count was set; SetWorkerThreadCount stores values already capped at
// kMostWorkerThreads.
std::atomic<unsigned> setCount{0};
// How many of the next StartWorkerThread calls still throw; each throwing call takes exactly one
// from it.
std::atomic<unsigned> failingStarts{0};


}  // namespace

// Any character other than a digit gives 0. The check after each digit keeps value at most 256
// before the next multiply, so it cannot overflow: "300" runs 3, 30, 300 and returns 0. "0" also
// gives 0, which callers read as no count.
unsigned ParseThreadCount(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  unsigned long value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + static_cast<unsigned>(*p - '0');
    if (value > kMostWorkerThreads) return 0;
  }
  return static_cast<unsigned>(value);
}

// Checked in order: the set count, then the environment, then the cores. hardware_concurrency
// returns 0 when the count is unknown, which becomes 1.
unsigned WorkerThreadCount() {
  if (const unsigned count = setCount.load(std::memory_order_relaxed); count != 0) return count;
  if (const unsigned count = ParseThreadCount(std::getenv("QUELVORA_THREADS")); count != 0) return count;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : (cores > kMostWorkerThreads ? kMostWorkerThreads : cores);
}

void FailThreadStartsForTesting(unsigned count) { failingStarts = count; }

std::thread StartWorkerThread(std::function<void()> work) {
  // On failure, compare_exchange_weak reloads `left`, also when the failure is spurious, so racing
  // starts each consume one failure and none is lost or taken twice.
  for (unsigned left = failingStarts.load(); left > 0;) {
    if (failingStarts.compare_exchange_weak(left, left - 1))
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(std::move(work));
}

void SetWorkerThreadCount(unsigned threads) {
  setCount.store(threads > kMostWorkerThreads ? kMostWorkerThreads : threads, std::memory_order_relaxed);
}

void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  // With one thread or one task, the loop runs inline and a task's exception passes straight
  // through.
  if (threads <= 1 || count == 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorMutex;
  // Each thread pulls the next index until all are taken. Once failed is set, no new task begins,
  // but tasks already running finish.
  const auto work = [&] {
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return;
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        body(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  // The caller is one of the threads: count 3 with threads 8 gives 2 helpers.
  const std::size_t helpers = (count < threads ? count : threads) - 1;
  std::vector<std::thread> started;
  try {
    // Reserving first means push_back cannot throw after a thread has started; a joinable
    // std::thread destroyed unjoined would call std::terminate.
    started.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) started.push_back(StartWorkerThread(work));
  } catch (const std::system_error&) {  // no thread to be had: the ones started and this one do it all
  } catch (const std::bad_alloc&) {
  }
  // The caller works even when no helper started, so every task still runs.
  work();
  // All helpers are joined before any rethrow, since work refers to locals of this frame.
  for (std::thread& thread : started) thread.join();
  if (error) std::rethrow_exception(error);
}

bool FormatInOrder(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t, std::string&)>& format,
                   const std::function<bool(const std::string&)>& write) {
  if (threads <= 1 || count <= 1) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text.clear();
      format(i, text);
      if (!write(text)) return false;
    }
    return true;
  }
  // A ring of 2 x threads slots: piece i uses slot i % slots, reused only once piece i - slots is
  // written. With threads 2 there are 4 slots, and piece 5 waits until written reaches 2.
  const std::size_t slots = 2 * static_cast<std::size_t>(threads);
  std::vector<std::string> texts(slots);
  std::vector<char> ready(slots, 0);  // slot i % slots holds piece i, formatted, not yet written
  std::mutex mutex;
  std::condition_variable slotFreed;
  std::size_t written = 0;  // pieces handed to write
  bool writing = false;     // a thread is in the writing loop below
  bool stopped = false;     // a write said stop, or a piece failed
  const auto stop = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    slotFreed.notify_all();
  };
  ParallelFor(count, threads, [&](std::size_t i) {
    const std::size_t slot = i % slots;
    {
      // Piece i - slots, the slot's last occupant, was handed out before
      // this one and never waits for it, so this wait ends.
      std::unique_lock<std::mutex> lock(mutex);
      slotFreed.wait(lock, [&] { return stopped || written + slots > i; });
      if (stopped) return;
    }
    try {
      texts[slot].clear();
      format(i, texts[slot]);
    } catch (...) {
      stop();  // the pieces after it would wait for it for ever
      throw;
    }
    std::unique_lock<std::mutex> lock(mutex);
    ready[slot] = 1;
    if (writing) return;  // the writing thread sees it before it leaves
    writing = true;
    // The single writing thread drains consecutive ready pieces from `written` on. It drops the
    // lock around write, so others keep formatting; it rechecks ready under the lock before
    // leaving, so no marked piece is missed.
    while (!stopped && written < count && ready[written % slots]) {
      const std::size_t next = written % slots;
      lock.unlock();
      bool more = false;
      try {
        more = write(texts[next]);
      } catch (...) {
        lock.lock();
        writing = false;
        lock.unlock();
        stop();
        throw;
      }
      lock.lock();
      ready[next] = 0;
      ++written;
      // A false write wakes every waiter, and each of them returns on seeing stopped.
      if (!more) stopped = true;
      slotFreed.notify_all();
    }
    writing = false;
  });
  // Only a write returning false reaches here stopped: a throw from format or write leaves through
  // ParallelFor's rethrow.
  return !stopped;
}

void AdviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes < 2 * kHugePage) return;
  // Begin rounds up and end rounds down to 2 MiB. With data 1 MiB past a boundary and 5 MiB long,
  // the 4 MiB in between is advised.
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // best effort
#else
  (void)data;
  (void)bytes;
#endif
}

namespace {
std::atomic<bool> freshFromHeap{false};
}  // namespace

void TakeFreshBuffersFromTheHeap() { freshFromHeap = true; }

CFreshBuffer::CFreshBuffer(std::size_t bytes) : size_(bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (!freshFromHeap && bytes >= (std::size_t{1} << 20) && bytes <= (std::size_t{1} << 40)) {
    // One extra huge page is mapped, then head and tail are trimmed so data_ starts on a 2 MiB
    // boundary. If the mapping is already aligned, head is 0 and the whole extra page goes from
    // the tail.
    const std::size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {  // cut down to 2 MiB boundaries on both sides
      char* const start = static_cast<char*>(mapped);
      data_ = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
      const auto head = static_cast<std::size_t>(data_ - start);
      if (head != 0) munmap(start, head);
      if (head != kHugePage) munmap(data_ + size, kHugePage - head);
      madvise(data_, size, MADV_HUGEPAGE);  // best effort
      mapped_ = size;
      return;
    }
  }
#endif
  // Outside 1 MiB to 1 TiB, or after TakeFreshBuffersFromTheHeap, memory comes from new[]; a
  // request of 0 still gets one byte, so data_ is never null.
  data_ = new char[bytes == 0 ? 1 : bytes];
}

CFreshBuffer::~CFreshBuffer() {
  // mapped_ records which of the two allocations the constructor made, so the matching release is
  // used.
  if (mapped_ != 0) munmap(data_, mapped_);
  else delete[] data_;
}

void PopulateFreshMemory(void* data, std::size_t bytes, unsigned threads) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096;
  if (bytes < (std::size_t{1} << 20)) return;
  AdviseHugePages(data, bytes);
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (end <= begin) return;
  const std::size_t pages = (end - begin) / kPage;
  const std::size_t shares = threads < 1 ? 1 : threads;
  // Shares end on 2 MiB boundaries (of the address), so that no huge page
  // is faulted by two threads at once.
  constexpr std::size_t kHugePages = (std::size_t{2} << 20) / kPage;
  // skew is begin's page index within its huge page. border moves the even split into address
  // terms, rounds down, and moves back. With 1,024 pages, skew 256 and 2 shares, the split is at
  // 256, ending the first share on a boundary.
  const std::size_t skew = (begin / kPage) % kHugePages;
  const auto border = [&](std::size_t share) {
    if (share == 0 || share == shares) return share == 0 ? std::size_t{0} : pages;
    const std::size_t page = ((pages * share / shares + skew) / kHugePages) * kHugePages;
    return page < skew ? std::size_t{0} : std::min(pages, page - skew);
  };
  // One task per share; madvise failures are ignored and those pages fault on first write.
  ParallelFor(shares, static_cast<unsigned>(shares), [&](std::size_t share) {
    const std::size_t first = border(share), last = border(share + 1);
    if (last > first) madvise(reinterpret_cast<void*>(begin + first * kPage), (last - first) * kPage, MADV_POPULATE_WRITE);
  });
#else
  (void)data;
  (void)bytes;
  (void)threads;
#endif
}
