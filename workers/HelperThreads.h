// SPDX-License-Identifier: GPL-3.0-or-later
// Work shared with helper threads that never fails for want of a thread.
//
//   CHelperThreads helpers;
//   helpers.Run([&] { FormatRecords(second); });  // on a new thread when one starts
//   FormatRecords(first);                          // meanwhile, here
//   helpers.Join();                                // both halves are done
//
// The system may refuse a new thread (std::system_error under a process
// limit, std::bad_alloc when there is no memory for its stack or its
// bookkeeping). The work then runs at once on the calling thread: the result
// is the same, only later, and no error escapes. Every place that starts
// threads goes through this class or ParallelFor, so none can abort the program or leave a
// half-written file behind. Threads start through StartWorkerThread, so
// FailThreadStartsForTesting reaches them too, as does
// tests/ThreadStartFailure.h.
#pragma once

#include <functional>
#include <thread>
#include <vector>

class CHelperThreads {
 public:
  CHelperThreads() = default;
  CHelperThreads(const CHelperThreads&) = delete;
  CHelperThreads& operator=(const CHelperThreads&) = delete;
  // Waits for every thread still running (also when leaving by an exception).
  ~CHelperThreads() { Join(); }

  // Starts `work` on a new thread, or runs it here when none can be started.
  void Run(const std::function<void()>& work);
  // Waits until every started thread has finished.
  void Join();
  // How many works ran on threads of their own (for tests and benchmarks).
  std::size_t Started() const { return started_; }

 private:
  std::vector<std::thread> threads_;
  std::size_t started_ = 0;
};
