// SPDX-License-Identifier: GPL-3.0-or-later
// Thread starts that fail as they do under a process limit (RLIMIT_NPROC,
// a container's pids limit): the test executable that links
// ThreadStartFailure.cpp puts its own pthread_create in front of the C
// library's, and while a CFailedThreadStarts lives every start fails with
// EAGAIN, so std::thread throws std::system_error exactly as it would then.
//
//   CFailedThreadStarts noThreads;
//   EXPECT_EQ(expected, Written(large));  // must not throw, must not change
#pragma once

class CFailedThreadStarts {
 public:
  CFailedThreadStarts();
  ~CFailedThreadStarts();
  CFailedThreadStarts(const CFailedThreadStarts&) = delete;
  CFailedThreadStarts& operator=(const CFailedThreadStarts&) = delete;
  // How many starts were refused so far: shows that the code under test
  // really tried to start a thread.
  int Refused() const;
};
