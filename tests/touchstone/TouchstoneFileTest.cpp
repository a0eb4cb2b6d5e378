// SPDX-License-Identifier: GPL-3.0-or-later
// Files on disk: what is not a regular file is refused with a reason instead
// of blocking or reading without end, a file is read in chunks exactly as the
// same bytes in memory, and a file too large for memory ends with a message.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordingSink.h"
#include "TestSupport.h"
#include "touchstone/TouchstoneFile.h"
#include "workers/Workers.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUELVORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELVORA_ASAN 1
#endif
#endif

namespace {

// A fresh directory for one test, removed with what it holds.
class CScratch {
 public:
  CScratch() {
    std::string pattern = ::testing::TempDir() + "quelvora-XXXXXX";
    dir_ = ::mkdtemp(pattern.data());
  }
  ~CScratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

 private:
  std::string dir_;
};

// A watchdog: the test process ends (and the test fails) if a call blocks.
class CWatchdog {
 public:
  CWatchdog() { ::alarm(20); }
  ~CWatchdog() { ::alarm(0); }
};

TEST(TouchstoneFileTest, WhatIsNotARegularFileIsRefusedWithTheReason) {
  CScratch scratch;
  ASSERT_EQ(0, ::mkfifo(scratch.Path("pipe.s2p").c_str(), 0600));
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = scratch.Path("socket.s2p");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));

  const struct {
    std::string Path;
    const char* Reason;
  } cases[] = {
      {scratch.Path("pipe.s2p"), "Is a named pipe"},
      {"/dev/zero", "Is a device"},
      {socketPath, "Is a socket"},
      {scratch.Path(""), "Is a directory"},
      {scratch.Path("missing.s2p"), "No such file or directory"},
  };
  CWatchdog watchdog;
  for (const auto& c : cases) {
    CTouchstoneFile file;
    std::string reason;
    EXPECT_FALSE(file.Open(c.Path, reason)) << c.Path;
    EXPECT_EQ(c.Reason, reason) << c.Path;
    std::string bytes;
    EXPECT_FALSE(ReadFileBytes(c.Path, bytes, reason)) << c.Path;
  }
  ::close(listener);
}

TEST(TouchstoneFileTest, AFileReadInChunksReadsLikeItsBytes) {
  // About 3.5 MB, so that lines cross chunk boundaries and progress is reported.
  std::string bytes = "! chunks\r\n# MHz S RI R 50\r\n";
  for (int r = 1; r <= 100000; ++r) bytes += std::to_string(r) + " 0.25 -1e-3 " + std::to_string(r % 97) + " 4\r\n";
  CScratch scratch;
  const std::string path = scratch.Write("chunks.s2p", bytes);

  CTouchstone inMemory;
  CReaderState memoryState;
  CRecordingSink memorySink;
  ASSERT_EQ(ReadStatus::kComplete, LoadBytes(bytes, inMemory, memoryState, memorySink).Status);

  CTouchstoneFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(path, reason)) << reason;
  EXPECT_EQ(bytes.size(), file.Size());
  CTouchstone fromFile;
  CReaderState fileState;
  CRecordingSink fileSink;
  fileState.BeginLoad();
  const CReadResult result = file.Read(fromFile, fileState, fileSink);
  ASSERT_EQ(ReadStatus::kComplete, result.Status) << result.Message;
  EXPECT_EQ(FrequencyList(inMemory), FrequencyList(fromFile));
  EXPECT_EQ(SampleList(inMemory), SampleList(fromFile));
  EXPECT_EQ(memoryState.LineCount, fileState.LineCount);
  EXPECT_EQ(memorySink.Events, fileSink.Events);
}

// Notes every progress report; cancels at the report numbered CancelAt (from 1).
class CProgressSink : public CRecordingSink {
 public:
  int CancelAt = 0;
  std::vector<uint64_t> Reports;
  bool OnProgress(uint64_t bytesRead) override {
    Reports.push_back(bytesRead);
    return static_cast<int>(Reports.size()) != CancelAt;
  }
};

// A file of several pieces read on three threads (a thread reads the next
// piece while the load reads this one) loads as on one thread: the same
// network, progress reports and cancel.
TEST(TouchstoneFileTest, AFileReadAheadOnAThreadOfItsOwnLoadsAsOnOneThread) {
  std::string bytes = "# GHz S MA R 50\n";
  for (int r = 1; bytes.size() < (26u << 20); ++r)
    bytes += std::to_string(r) + " 0.5 " + std::to_string(r % 359) + " 0.25 -1e-3\n  0.125 7 1 " + std::to_string(r % 7) + "\n";
  CScratch scratch;
  const std::string path = scratch.Write("ahead.s2p", bytes);
  const auto load = [&](unsigned threads, int cancelAt) {
    SetWorkerThreadCount(threads);
    CTouchstoneFile file;
    std::string reason;
    EXPECT_TRUE(file.Open(path, reason)) << reason;
    auto loaded = std::make_unique<CLoaded>();
    CProgressSink sink;
    sink.CancelAt = cancelAt;
    StartFromDefaults(loaded->Network);
    loaded->State.BeginLoad();
    loaded->Result = file.Read(loaded->Network, loaded->State, sink);
    loaded->Sink.Events = sink.Events;
    for (uint64_t report : sink.Reports) loaded->Sink.Events.push_back(std::to_string(report));
    SetWorkerThreadCount(0);
    return loaded;
  };
  for (const int cancelAt : {0, 3, 17}) {
    const auto one = load(1, cancelAt), many = load(3, cancelAt);
    SCOPED_TRACE(cancelAt);
    EXPECT_EQ(cancelAt == 0 ? ReadStatus::kComplete : ReadStatus::kCancelled, many->Result.Status);
    EXPECT_EQ(one->Result.Message, many->Result.Message);
    EXPECT_EQ(one->Sink.Events, many->Sink.Events);
    EXPECT_GT(many->Sink.Events.size(), 3u);
    EXPECT_EQ(one->State.LineCount, many->State.LineCount);
    EXPECT_EQ(FrequencyList(one->Network), FrequencyList(many->Network));
    EXPECT_EQ(SampleList(one->Network), SampleList(many->Network));
  }
}

#ifndef QUELVORA_ASAN
std::string VmSizeLine() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0) return line;
  }
  return {};
}
#endif

TEST(TouchstoneFileTest, AFileLargerThanTheMemoryEndsWithAMessage) {
#ifdef QUELVORA_ASAN
  GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#else
  // 1.3 million 2-port records of 18 bytes: about 24 MB of file, 94 MB of network.
  std::string bytes;
  bytes.reserve(24'000'000);
  for (int r = 0; r < 1'300'000; ++r) bytes += "1 0 0 0 0 0 0 0 0\n";
  CScratch scratch;
  const std::string path = scratch.Write("big.s2p", bytes);
  bytes = std::string();

  int channel[2];
  ASSERT_EQ(0, ::pipe(channel));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child may use 40 MB more address space than it holds now.
    const long long sizeKiB = std::atoll(VmSizeLine().c_str() + 7);
    const rlimit limit{static_cast<rlim_t>((sizeKiB << 10) + (40 << 20)), static_cast<rlim_t>((sizeKiB << 10) + (40 << 20))};
    ::setrlimit(RLIMIT_AS, &limit);
    CTouchstoneFile file;
    std::string reason;
    std::string report = "cannot open";
    if (file.Open(path, reason)) {
      CTouchstone network;
      CReaderState state;
      CRecordingSink sink;
      state.BeginLoad();
      const CReadResult result = file.Read(network, state, sink);
      report = (result.Status == ReadStatus::kOutOfMemory ? "" : "not out of memory: ") + result.Message;
    }
    (void)!::write(channel[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[512];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("Not enough memory to open \"" + path + "\" (23.4 MB).", report);
#endif
}

TEST(TouchstoneFileTest, ByteSizesAsPeopleReadThem) {
  EXPECT_EQ("0 bytes", FormatByteSize(0));
  EXPECT_EQ("1 byte", FormatByteSize(1));
  EXPECT_EQ("999 bytes", FormatByteSize(999));
  EXPECT_EQ("1.0 KB", FormatByteSize(1000));
  EXPECT_EQ("115.0 MB", FormatByteSize(115'000'000));
  EXPECT_EQ("1.0 MB", FormatByteSize(999'999));
  EXPECT_EQ("4.3 GB", FormatByteSize(4'300'000'000));
}

}  // namespace
