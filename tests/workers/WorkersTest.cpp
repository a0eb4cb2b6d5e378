// SPDX-License-Identifier: GPL-3.0-or-later
#include "workers/Workers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Sets QUELVORA_THREADS (or removes it for nullptr) for one test.
class CThreadsEnvironment {
 public:
  // Overwrite flag 1 replaces any value already in the environment, so the test sees exactly this
  // text or no variable at all.
  explicit CThreadsEnvironment(const char* value) {
    if (value != nullptr) setenv("QUELVORA_THREADS", value, 1);
    else unsetenv("QUELVORA_THREADS");
  }
  // Clears both the variable and the set count (0 falls back to the environment, as the second
  // block below shows), so every block leaves the knob at its default for the next one.
  ~CThreadsEnvironment() {
    unsetenv("QUELVORA_THREADS");
    SetWorkerThreadCount(0);
  }
};

TEST(WorkersTest, ParseThreadCountTakesOnlyPlainWholeNumbersInRange) {
  const struct {
    const char* Text;
    unsigned Expected;
  } cases[] = {{"1", 1}, {"4", 4}, {"256", 256}, {"0", 0}, {"", 0}, {" 4", 0}, {"4x", 0},
               {"-2", 0}, {"+2", 0}, {"257", 0}, {"99999999999999999999", 0}, {nullptr, 0}};
  // Only 1 to 256 are accepted. A leading space, a sign, trailing text, 257, a number too large
  // for any integer, an empty string and null all give 0, the same as an explicit "0".
  for (const auto& c : cases) EXPECT_EQ(c.Expected, ParseThreadCount(c.Text)) << (c.Text ? c.Text : "null");
}

TEST(WorkersTest, TheKnobComesFromTheSetCountThenTheEnvironmentThenTheCores) {
  // hardware_concurrency may report 0 when it cannot tell, hence the floor of 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  {
    CThreadsEnvironment environment(nullptr);
    EXPECT_EQ(std::min(cores, kMostWorkerThreads), WorkerThreadCount());
  }
  {
    CThreadsEnvironment environment("3");
    EXPECT_EQ(3u, WorkerThreadCount());
    SetWorkerThreadCount(1);
    EXPECT_EQ(1u, WorkerThreadCount());  // --threads wins over the environment
    SetWorkerThreadCount(0);
    EXPECT_EQ(3u, WorkerThreadCount());
    // An oversized count is clamped to the limit rather than refused or ignored.
    SetWorkerThreadCount(100000);
    EXPECT_EQ(kMostWorkerThreads, WorkerThreadCount());
  }
  {
    // A value that does not parse counts as unset, so the core count applies again.
    CThreadsEnvironment environment("lots");  // ignored, as if unset
    EXPECT_EQ(std::min(cores, kMostWorkerThreads), WorkerThreadCount());
  }
}

TEST(WorkersTest, ParallelForRunsEveryTaskOnceOnAtMostTheGivenThreads) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
      // There is one counter per task, atomic because tasks on different threads increment them at
      // once. The default-constructed atomics in the vector start at zero.
      std::vector<std::atomic<int>> runs(count);
      std::mutex mutex;
      std::set<std::thread::id> ids;
      ParallelFor(count, threads, [&](std::size_t i) {
        ++runs[i];
        // Only the shared set needs the lock. Each runs[i] is touched by its own task alone.
        const std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(1, runs[i].load()) << threads << " threads, task " << i;
      // The number of distinct threads is bounded by min(threads, count), but never below 1. With
      // 8 threads and 2 tasks, at most 2 ids may appear. With 0 tasks the bound is 1, and the set
      // stays empty.
      EXPECT_LE(ids.size(), std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
    }
  }
}

TEST(WorkersTest, OneThreadRunsEverythingInOrderOnTheCallingThread) {
  std::vector<std::size_t> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  // The lambda uses no lock: with one thread every task must run on the caller, one after another.
  ParallelFor(50, 1, [&](std::size_t i) {
    order.push_back(i);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  std::vector<std::size_t> expected(50);
  for (std::size_t i = 0; i < 50; ++i) expected[i] = i;
  EXPECT_EQ(expected, order);
  EXPECT_FALSE(elsewhere);
}

TEST(WorkersTest, TheFirstExceptionOfATaskReachesTheCaller) {
  std::atomic<int> ran{0};
  EXPECT_THROW(ParallelFor(100, 4,
                           [&](std::size_t i) {
                             ++ran;
                             if (i == 10) throw std::runtime_error("task 10");
                           }),
               std::runtime_error);
  // Only a lower bound: tasks 0 to 10 must have run, task 10 included. Tasks after the failing one
  // may or may not run.
  EXPECT_GE(ran.load(), 11);
}

// Pieces formatted on several threads come out in order however long each
// takes; a write that says stop ends it; a failing piece neither hangs the
// pieces waiting behind it nor loses its exception.
TEST(WorkersTest, FormatInOrderWritesThePiecesInOrder) {
  const auto format = [](std::size_t i, std::string& text) {
    // Every seventh piece is delayed by 200 µs, so later pieces often finish before earlier ones
    // and the writer must hold them back.
    if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));  // uneven pieces
    text += std::to_string(i) + ";";
  };
  std::string expected;
  for (std::size_t i = 0; i < 300; ++i) expected += std::to_string(i) + ";";
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    std::string out;
    EXPECT_TRUE(FormatInOrder(300, threads, format, [&](const std::string& t) {
      out += t;
      return true;
    }));
    EXPECT_EQ(expected, out) << threads << " threads";

    std::size_t writes = 0;
    // The fifth call makes ++writes equal 5, and 5 < 5 is false. FormatInOrder must then stop,
    // return false and make no sixth write.
    EXPECT_FALSE(FormatInOrder(300, threads, format, [&](const std::string&) { return ++writes < 5; }));
    EXPECT_EQ(5u, writes) << threads << " threads";

    // Piece 20 throws while other pieces may wait to be written after it. The exception must reach
    // the caller instead of leaving them blocked.
    EXPECT_THROW(FormatInOrder(300, threads,
                               [&](std::size_t i, std::string& text) {
                                 if (i == 20) throw std::runtime_error("piece 20");
                                 format(i, text);
                               },
                               [](const std::string&) { return true; }),
                 std::runtime_error);
  }
}

// With no thread to be had, the calling thread does every task; with some,
// the ones started and the calling thread share them.
TEST(WorkersTest, WithoutThreadsTheCallingThreadDoesAllTheWork) {
  for (unsigned failing : {1000u, 2u}) {
    // With 1000 the test expects no task to leave the calling thread. With 2 it checks only that
    // all 64 tasks ran. The reset to 0 afterwards keeps later tests starting threads normally.
    FailThreadStartsForTesting(failing);
    const auto caller = std::this_thread::get_id();
    std::atomic<int> runs{0}, elsewhere{0};
    ParallelFor(64, 4, [&](std::size_t) {
      ++runs;
      if (std::this_thread::get_id() != caller) ++elsewhere;
    });
    FailThreadStartsForTesting(0);
    EXPECT_EQ(64, runs.load());
    if (failing == 1000) {
      EXPECT_EQ(0, elsewhere.load());
    }
  }
}

// Touching pages in bulk keeps what the buffer holds.
TEST(WorkersTest, PopulatingFreshMemoryKeepsItsContent) {
  // The buffer is 3 MiB plus 123 bytes, and the range starts 5 bytes in, so neither its start nor
  // its length falls on a round boundary. The byte pattern is i * 7 truncated to 8 bits.
  std::vector<unsigned char> buffer((3u << 20) + 123);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7);
  PopulateFreshMemory(buffer.data() + 5, buffer.size() - 5, 3);
  std::size_t wrong = 0;
  // Counts every byte that differs from the pattern written before the call.
  for (std::size_t i = 0; i < buffer.size(); ++i) wrong += buffer[i] != static_cast<unsigned char>(i * 7);
  EXPECT_EQ(0u, wrong);
}

}  // namespace
