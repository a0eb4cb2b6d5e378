// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThreadStartFailure.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> failing{false};
std::atomic<int> refused{0};

}  // namespace

CFailedThreadStarts::CFailedThreadStarts() {
  refused = 0;
  failing = true;
}

CFailedThreadStarts::~CFailedThreadStarts() { failing = false; }

int CFailedThreadStarts::Refused() const { return refused.load(); }

// Found before the C library's by every library of the executable,
// libstdc++'s std::thread included; passes on to the next definition (the
// C library's, or a sanitizer's) while no CFailedThreadStarts lives.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
  if (failing.load()) {
    ++refused;
    return EAGAIN;
  }
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next(thread, attributes, start, argument);
}
