// SPDX-License-Identifier: GPL-3.0-or-later
#include "workers/HelperThreads.h"

#include <new>
#include <system_error>

#include "workers/Workers.h"

void CHelperThreads::Run(const std::function<void()>& work) {
  try {
    threads_.push_back(StartWorkerThread(work));  // the thread gets its own copy of `work`
    ++started_;
    return;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  work();
}

void CHelperThreads::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}
