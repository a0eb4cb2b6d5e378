/*
 * Runs work on a new thread, or on the caller's thread when starting one throws; Join waits for
 * every started thread and empties the list.
 */
#include "touchstone/HelperThreads.h"

#include <new>
#include <system_error>

void CHelperThreads::Run(const std::function<void()>& work) {
  try {
    threads_.emplace_back(work);  // the thread gets its own copy of `work`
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
