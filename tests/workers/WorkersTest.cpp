#include "workers/Workers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Sets QUELVORA_THREADS (or removes it for nullptr) for one test.
class CThreadsEnvironment {
 public:
  explicit CThreadsEnvironment(const char* value) {
    if (value != nullptr) setenv("QUELVORA_THREADS", value, 1);
    else unsetenv("QUELVORA_THREADS");
  }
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
  for (const auto& c : cases) EXPECT_EQ(c.Expected, ParseThreadCount(c.Text)) << (c.Text ? c.Text : "null");
}

TEST(WorkersTest, TheKnobComesFromTheSetCountThenTheEnvironmentThenTheCores) {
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
    SetWorkerThreadCount(100000);
    EXPECT_EQ(kMostWorkerThreads, WorkerThreadCount());
  }
  {
    CThreadsEnvironment environment("lots");  // ignored, as if unset
    EXPECT_EQ(std::min(cores, kMostWorkerThreads), WorkerThreadCount());
  }
}

TEST(WorkersTest, ParallelForRunsEveryTaskOnceOnAtMostTheGivenThreads) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      std::mutex mutex;
      std::set<std::thread::id> ids;
      ParallelFor(count, threads, [&](std::size_t i) {
        ++runs[i];
        const std::lock_guard<std::mutex> lock(mutex);
        ids.insert(std::this_thread::get_id());
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(1, runs[i].load()) << threads << " threads, task " << i;
      EXPECT_LE(ids.size(), std::max<std::size_t>(1, std::min<std::size_t>(threads, count)));
    }
  }
}

TEST(WorkersTest, OneThreadRunsEverythingInOrderOnTheCallingThread) {
  std::vector<std::size_t> order;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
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
  EXPECT_GE(ran.load(), 11);
}

// With no thread to be had (the process may not create one more), the
// calling thread does every task.
TEST(WorkersTest, WithoutThreadsTheCallingThreadDoesAllTheWork) {
  rlimit old {};
  ASSERT_EQ(0, getrlimit(RLIMIT_NPROC, &old));
  if (getuid() == 0) GTEST_SKIP() << "root is not held to the process limit";
  rlimit none = old;
  none.rlim_cur = 0;
  ASSERT_EQ(0, setrlimit(RLIMIT_NPROC, &none));
  bool started = true;
  try {
    std::thread probe([] {});
    probe.join();
  } catch (const std::system_error&) {
    started = false;
  }
  const auto caller = std::this_thread::get_id();
  std::atomic<int> runs{0}, elsewhere{0};
  ParallelFor(64, 8, [&](std::size_t) {
    ++runs;
    if (std::this_thread::get_id() != caller) ++elsewhere;
  });
  ASSERT_EQ(0, setrlimit(RLIMIT_NPROC, &old));
  EXPECT_EQ(64, runs.load());
  if (!started) EXPECT_EQ(0, elsewhere.load());
  else GTEST_SKIP() << "threads could still be started under RLIMIT_NPROC 0";
}

}  // namespace
