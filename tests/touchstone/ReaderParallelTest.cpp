// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on several threads against the reader on one, with tasks forced
// tiny so that task borders fall on every byte of a line: every fixture, the
// examples and generated files of every kind of line must load the same to
// the bit (status, message, line count, network, sink calls, progress), also
// when the load is cancelled or runs out of memory half-way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "FailingAllocations.h"
#include "RecordingSink.h"
#include "TestSupport.h"
#include "touchstone/ReaderLoad.h"
#include "touchstone/TouchstoneFile.h"
#include "workers/Workers.h"

namespace {

// Sink calls as one list: keywords, references, progress ("P 1048576"); a
// cancel at the `cancelAt`-th progress report (1-based; 0 never).
class CTracingSink : public CRecordingSink {
 public:
  int CancelAt = 0;
  std::vector<uint8_t> Keep;  // the answer to TracesToKeep
  int Asked = 0;
  const CTouchstone* Network = nullptr;
  std::size_t DroppedSamples = 0;  // samples seen in traces not kept, at progress reports after the answer
  bool OnProgress(uint64_t bytesRead) override {
    Events.push_back("P " + std::to_string(bytesRead));
    for (std::size_t t = 0; Asked > 0 && t < Keep.size() && t < Network->Traces.size(); ++t)
      if (Keep[t] == 0) DroppedSamples += Network->Traces[t].size();
    return ++reports_ != CancelAt;
  }
  std::vector<uint8_t> TracesToKeep(const CTouchstone&) override {
    ++Asked;
    return Keep;
  }

 private:
  int reports_ = 0;
};

struct CLoadRun {
  CReadResult Result;
  CTouchstone Network;
  CReaderState State;
  std::vector<std::string> Events;
  int Asked = 0;  // times the sink was asked which traces to keep
  std::size_t DroppedSamples = 0;
};

// One load with `threads` threads; pieces of `piece` bytes (0: all at once).
// Lists share a region of huge pages from `regionFrom` bytes on (0: the default, 4 MiB).
CLoadRun Load(const std::string& bytes, unsigned threads, std::size_t taskBytes, std::size_t piece = 0,
              int cancelAt = 0, std::size_t regionFrom = 0, std::vector<uint8_t> keep = {}) {
  SetWorkerThreadCount(threads);
  SetParallelReadSettings({taskBytes, 1, regionFrom});
  CLoadRun run;
  CTracingSink sink;
  sink.CancelAt = cancelAt;
  sink.Keep = std::move(keep);
  sink.Network = &run.Network;
  StartFromDefaults(run.Network);
  run.State.BeginLoad();
  if (piece == 0) {
    run.Result = ReadTouchstone(bytes, run.Network, run.State, sink);
  } else {
    CTouchstoneReader reader(run.Network, run.State, sink, bytes.size());
    for (std::size_t at = 0; at < bytes.size() && reader.Feed(std::string_view(bytes).substr(at, piece)); at += piece) {
    }
    run.Result = reader.Finish();
  }
  run.Events = sink.Events;
  run.Asked = sink.Asked;
  run.DroppedSamples = sink.DroppedSamples;
  SetParallelReadSettings({});
  SetWorkerThreadCount(0);
  return run;
}

bool SameBits(const void* a, const void* b, std::size_t bytes) { return bytes == 0 || std::memcmp(a, b, bytes) == 0; }

// Everything a load leaves behind, compared to the bit (NaN payloads and the
// sign of zero included).
void ExpectSameLoad(const CLoadRun& one, const CLoadRun& many, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(one.Result.Status, many.Result.Status);
  EXPECT_EQ(one.Result.Message, many.Result.Message);
  EXPECT_EQ(one.State.LineCount, many.State.LineCount);
  EXPECT_EQ(one.State.OptionLineNumber, many.State.OptionLineNumber);
  EXPECT_EQ(one.State.FrequencyCount, many.State.FrequencyCount);
  EXPECT_EQ(one.State.NextTrace, many.State.NextTrace);
  EXPECT_EQ(one.State.InNoiseBlock, many.State.InNoiseBlock);
  EXPECT_EQ(one.Events, many.Events);
  EXPECT_EQ(one.Network.FrequencyUnit, many.Network.FrequencyUnit);
  EXPECT_EQ(one.Network.ParameterKind, many.Network.ParameterKind);
  EXPECT_EQ(one.Network.DataFormat, many.Network.DataFormat);
  EXPECT_TRUE(SameBits(&one.Network.Reference, &many.Network.Reference, sizeof(double)));
  ASSERT_EQ(one.Network.Frequencies.size(), many.Network.Frequencies.size());
  EXPECT_TRUE(SameBits(one.Network.Frequencies.data(), many.Network.Frequencies.data(),
                       one.Network.Frequencies.size() * sizeof(CFrequency)));
  ASSERT_EQ(one.Network.Traces.size(), many.Network.Traces.size());
  for (std::size_t t = 0; t < one.Network.Traces.size(); ++t) {
    ASSERT_EQ(one.Network.Traces[t].size(), many.Network.Traces[t].size()) << "trace " << t;
    EXPECT_TRUE(SameBits(one.Network.Traces[t].data(), many.Network.Traces[t].data(),
                         one.Network.Traces[t].size() * sizeof(CDataset)))
        << "trace " << t;
  }
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') paths.push_back(folder + "/" + entry->d_name);
    closedir(dir);
  }
  return paths;
}

std::string FileBytes(const std::string& path) {
  std::string bytes, reason;
  EXPECT_TRUE(ReadFileBytes(path, bytes, reason)) << path << ": " << reason;
  return bytes;
}

// A file of every kind of line the reader meets, drawn at random: comments,
// blank lines, '!' after data, tabs, LF, CR LF and lone CR line ends, records
// over several lines, numbers of every spelling, and (by `variant`) a noise
// block, a 2.0 Lower matrix, a bad token or a second option line.
std::string GeneratedFile(unsigned seed, int records, int variant) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* ends[] = {"\n", "\r\n", "\r", "\n"};
  const char* numbers[] = {"0.5", "-1.25e-3", "7", "+3.", ".25", "1e5", "-0", "NaN", "-inf", "1e-400",
                           "123456789012345678901", "0.000123456789012345", "4.9e-324", "2.5E+07"};
  const auto number = [&] { return std::string(numbers[pick(14)]); };
  const auto end = [&] { return std::string(ends[variant == 5 ? 2 : pick(4)]); };
  const auto blank = [&] { return std::string(pick(3) == 0 ? "\t" : pick(2) == 0 ? "  " : " "); };
  std::string out = variant == 6 ? "\xEF\xBB\xBF" : "";
  out += "! generated" + end();
  const int ports = variant == 1 ? 2 : 1 + pick(4);
  if (variant == 2) {
    out += "[Version] 2.0" + end() + "# MHz S RI R 50" + end() + "[Number of Ports] " + std::to_string(ports) + end();
    if (ports == 2) out += "[Two-Port Data Order] 12_21" + end();
    out += "[Number of Frequencies] " + std::to_string(records) + end() + "[Matrix Format] Lower" + end() +
           "[Begin Information]" + end() + "free text 1 2" + end() + "[End Information]" + end() + "[Network Data]" + end();
    const int numbersPerRecord = 1 + ports * (ports + 1);
    for (int r = 0; r < records; ++r) {
      for (int k = 0; k < numbersPerRecord; ++k) {
        out += k == 0 ? std::to_string(r + 1) : number();
        out += pick(5) == 0 ? end() : blank();
      }
      out += end();
      if (pick(7) == 0) out += "! between" + end();
    }
    out += "[End]" + end();
    return out;
  }
  out += blank() + "# GHz S MA R 50" + end();
  if (variant == 4) out += "# Hz Z RI R 75" + end();
  const int pairs = ports * ports;
  for (int r = 0; r < records; ++r) {
    out += std::to_string(r + 1);
    for (int k = 0; k < pairs; ++k) {
      if (k > 0 && k % 4 == 0) out += (pick(3) == 0 ? " ! tail" : "") + end() + blank();
      out += blank() + number() + blank() + number();
    }
    out += (pick(6) == 0 ? blank() + "! note" : "") + end();
    if (pick(9) == 0) out += end();
    if (pick(11) == 0) out += blank() + "! a comment line" + end();
  }
  if (variant == 1) {  // noise parameters after the 2-port records
    for (int r = 0; r < records / 3 + 1; ++r) out += std::to_string(r + 1) + " 0.5 0.6 20 0.3" + end();
  }
  if (variant == 3) out += "1e9 0.1 x12 0.3" + end() + "2 0 0" + end();
  return out;
}

class ReaderParallelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FailAfter = -1;
    SetParallelReadSettings({});
    SetWorkerThreadCount(0);
    FailThreadStartsForTesting(0);
  }
};

TEST_F(ReaderParallelTest, EveryFixtureAndExampleLoadsTheSameOnManyThreads) {
  std::vector<std::string> paths = FilesIn(QUELVORA_FIXTURES);
  for (const std::string& path : FilesIn(std::string(QUELVORA_FIXTURES) + "/../../examples")) paths.push_back(path);
  ASSERT_GT(paths.size(), 40u);
  for (const std::string& path : paths) {
    const std::string bytes = FileBytes(path);
    const CLoadRun one = Load(bytes, 1, 0);
    for (unsigned threads : {2u, 3u})
      for (std::size_t task : {1u, 2u, 5u, 16u, 100u})
        ExpectSameLoad(one, Load(bytes, threads, task), path + ", " + std::to_string(threads) + " threads, tasks of " +
                                                            std::to_string(task) + " bytes");
    ExpectSameLoad(one, Load(bytes, 3, 3, 7), path + " in pieces of 7 bytes");
  }
}

TEST_F(ReaderParallelTest, GeneratedFilesOfEveryKindLoadTheSameOnManyThreads) {
  for (int variant = 0; variant <= 6; ++variant) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::string bytes = GeneratedFile(seed * 7 + static_cast<unsigned>(variant), 300, variant);
      const CLoadRun one = Load(bytes, 1, 0);
      if (variant != 3) {
        EXPECT_EQ(ReadStatus::kComplete, one.Result.Status) << variant << ": " << one.Result.Message;
      }
      const std::string name = "variant " + std::to_string(variant) + ", seed " + std::to_string(seed);
      for (std::size_t task : {1u, 3u, 64u, 1000u}) ExpectSameLoad(one, Load(bytes, 2, task), name + ", tasks " + std::to_string(task));
      ExpectSameLoad(one, Load(bytes, 4, 13, 4096), name + ", pieces of 4096");
      ExpectSameLoad(one, Load(bytes, 4, 13, 1), name + ", pieces of 1");
    }
  }
}

// Traces the sink does not keep take no sample once it has answered and end
// empty; everything else is as in a load that keeps them all, to the bit:
// status, message (a bad number in a dropped trace's column still ends the
// load), line count, frequencies, the kept traces (a 2.0 Lower matrix
// stores S21 into the kept S12 too). Files of about 3 MB, so that progress
// reports come after the answer.
TEST_F(ReaderParallelTest, TracesNotKeptEndEmptyAndTheRestLoadsTheSame) {
  for (int variant = 0; variant <= 4; ++variant) {
    std::string bytes;
    for (int records = 2000; bytes.size() < (3u << 20); records *= 2)
      bytes = GeneratedFile(29 + static_cast<unsigned>(variant), records, variant);
    CLoadRun all = Load(bytes, 1, 0);
    const std::size_t traces = all.Network.Traces.size();
    std::vector<uint8_t> keep(traces, 0);
    for (std::size_t t = 1; t < traces; t += 3) keep[t] = 1;  // 1-port: none; 2-port: S12; 4-port: S12, S21, ...
    for (std::size_t t = 0; t < traces; ++t)
      if (keep[t] == 0) CTrace().swap(all.Network.Traces[t]);
    for (const auto& [threads, task, regionFrom] : {std::tuple{1u, std::size_t{0}, std::size_t{0}},
                                                    {2u, std::size_t{5}, std::size_t{0}}, {3u, std::size_t{64}, std::size_t{1}}}) {
      const std::string name = "variant " + std::to_string(variant) + ", " + std::to_string(threads) + " threads";
      const CLoadRun kept = Load(bytes, threads, task, 0, 0, regionFrom, keep);
      EXPECT_EQ(1, kept.Asked) << name;
      EXPECT_EQ(0u, kept.DroppedSamples) << name;
      ExpectSameLoad(all, kept, name);
    }
  }
}

// Lines of numbers are cut and converted in one pass on the helpers; every
// way a line can leave that pass (a '!' right after a number, blanks or a
// form feed before the line end, a token that only begins like a number, a
// lone CR) must give the load of one thread, as must lines with more
// numbers than a task's room holds. Each line sits between good records,
// and the tasks are small enough to end inside and around it.
TEST_F(ReaderParallelTest, LinesConvertedInOnePassLoadTheSame) {
  const char* lines[] = {
      "5 0.5 90   \n",          "5 0.5 90\t\r\n",       "5 0.5 90!c\n",          "5 0.5 90 !c\r",
      "5 0.5 90!\r\n",         "\t \n",                 " \t\r\n",              "  # Hz Z RI R 75\n",
      "5 0.5 1e5\r",           "5 -inf +Infinity\n",   "5 nan -0\r\n",          "5 0.5 4.9e-330\n",
      "5 1e 5\n",              "5 0.5 90e\n",           "5 0.5 -\n",              "5 0.5 .\n",
      "0x10 0.5 90\n",         "5 0.5 90 \f\n",         "5 0.5 1.8e309\n",        "5 0.5 nan(1)\n",
      "5 0.5\n0.7 80\n",       "[Reference] 50\n",     "5 0.5 90 x\n",          "5\n",
      "5 0.5 90 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n",
  };
  int index = 0;
  for (const char* line : lines) {
    std::string bytes = "! lines\n# GHz S MA R 50\n";
    for (int r = 0; r < 40; ++r) bytes += std::to_string(r * 0.125) + " 0.25 -45\n";
    bytes += line;
    for (int r = 40; r < 80; ++r) bytes += std::to_string(r * 0.125) + "  0.25\t-45 \n";
    const CLoadRun one = Load(bytes, 1, 0);
    const std::string name = "line " + std::to_string(index++);
    for (std::size_t task : {1u, 9u, 30u, 200u, 4096u})
      for (unsigned threads : {2u, 3u})
        ExpectSameLoad(one, Load(bytes, threads, task), name + ", tasks " + std::to_string(task));
  }
  // A 32-port record on one line: 2,049 numbers, far more than the room a
  // task of a few hundred bytes starts with.
  std::string bytes = "# Hz S RI R 50\n";
  for (int r = 0; r < 6; ++r) {
    bytes += std::to_string(r + 1);
    for (int k = 0; k < 2048; ++k) bytes += k % 3 == 0 ? " -1.5e-3" : " 0.75";
    bytes += "\n";
  }
  const CLoadRun one = Load(bytes, 1, 0);
  ASSERT_EQ(ReadStatus::kComplete, one.Result.Status) << one.Result.Message;
  ASSERT_EQ(1024u, one.Network.Traces.size());
  for (std::size_t task : {1u, 300u, 20000u}) ExpectSameLoad(one, Load(bytes, 2, task), "wide, tasks " + std::to_string(task));
}

// A file of several MiB: progress reports come at the same bytes, in rising
// order, and a cancel stops at the same line with the same records kept.
TEST_F(ReaderParallelTest, ProgressAndCancelAreTheSameOnManyThreads) {
  std::string bytes;
  for (int records = 20000; bytes.size() < (4u << 20); records *= 2) bytes = GeneratedFile(11, records, 0);
  const CLoadRun one = Load(bytes, 1, 0);
  ASSERT_EQ(ReadStatus::kComplete, one.Result.Status) << one.Result.Message;
  const CLoadRun many = Load(bytes, 2, 4096);
  ExpectSameLoad(one, many, "whole load");
  std::vector<uint64_t> reports;
  for (const std::string& event : many.Events)
    if (event.rfind("P ", 0) == 0) reports.push_back(std::stoull(event.substr(2)));
  ASSERT_GE(reports.size(), 4u);
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_LT(reports[i - 1], reports[i]);
  for (int cancelAt : {1, 3}) {
    const CLoadRun cancelledOne = Load(bytes, 1, 0, 0, cancelAt);
    ASSERT_EQ(ReadStatus::kCancelled, cancelledOne.Result.Status);
    EXPECT_GT(cancelledOne.Network.Frequencies.size(), 0u);
    ExpectSameLoad(cancelledOne, Load(bytes, 2, 4096, 0, cancelAt), "cancelled at report " + std::to_string(cancelAt));
    ExpectSameLoad(cancelledOne, Load(bytes, 3, 100000, 1 << 20, cancelAt), "in 1 MiB pieces, cancelled");
  }
}

// Memory runs out at every 23rd allocation point of a parallel load: the load
// ends complete and identical (a task without memory is converted as its
// lines are read) or with kOutOfMemory, with records that are whole as far as
// they go, and never crashes.
TEST_F(ReaderParallelTest, RunningOutOfMemoryHalfWayEndsCleanly) {
  const std::string bytes = GeneratedFile(99, 400, 0);
  const CLoadRun one = Load(bytes, 1, 0);
  int outOfMemory = 0, complete = 0;
  for (long after = 0; after < 4000; after += 23) {
    SetWorkerThreadCount(3);
    SetParallelReadSettings({200, 1, after % 2 == 0 ? std::size_t{1} : 0});  // every other load in a region
    CTouchstone network;
    CReaderState state;
    CTracingSink sink;
    StartFromDefaults(network);
    state.BeginLoad();
    FailAfter = after;
    const CReadResult result = ReadTouchstone(bytes, network, state, sink);
    FailAfter = -1;
    if (result.Status == ReadStatus::kOutOfMemory) {
      ++outOfMemory;
      EXPECT_LE(static_cast<std::size_t>(state.FrequencyCount), network.Frequencies.size());
      for (const CTrace& trace : network.Traces) EXPECT_LE(trace.size(), network.Frequencies.size());
      continue;
    }
    ++complete;
    CLoadRun many;
    many.Result = result;
    many.Network = network;
    many.State = state;
    many.Events = sink.Events;
    ExpectSameLoad(one, many, "memory failing after " + std::to_string(after) + " allocations");
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_GT(complete, 0);
}

// With every list of the network in one region of huge pages (forced for
// small files here), loads are the same as with lists of their own, the
// lists are in the region, and the region goes with the network.
TEST_F(ReaderParallelTest, ListsInOneRegionLoadTheSame) {
  const std::size_t regions = ListRegionCount();
  for (int variant : {0, 1, 2, 5, 6}) {
    const std::string bytes = GeneratedFile(31 + static_cast<unsigned>(variant), 300, variant);
    const std::string name = "variant " + std::to_string(variant);
    const CLoadRun one = Load(bytes, 1, 0);
    for (unsigned threads : {1u, 3u}) {
      CLoadRun inRegion = Load(bytes, threads, 64, 0, 0, 1);
      ExpectSameLoad(one, inRegion, name + " in a region, " + std::to_string(threads) + " threads");
      ASSERT_FALSE(inRegion.Network.Traces.empty());
      EXPECT_TRUE(IsInListRegion(inRegion.Network.Frequencies.data())) << name;
      for (const CTrace& trace : inRegion.Network.Traces) EXPECT_TRUE(IsInListRegion(trace.data())) << name;
      EXPECT_EQ(regions + 1, ListRegionCount()) << name;
      ExpectSameLoad(one, Load(bytes, threads, 64, 7, 0, 1), name + " in a region, pieces of 7");
      inRegion.Network.ClearNetwork();
      EXPECT_EQ(regions, ListRegionCount()) << name;
    }
  }
  {
    const std::string bytes = GeneratedFile(41, 20000, 0);
    const CLoadRun cancelled = Load(bytes, 1, 0, 0, 2);
    ASSERT_EQ(ReadStatus::kCancelled, cancelled.Result.Status);
    ExpectSameLoad(cancelled, Load(bytes, 2, 4096, 0, 2, 1), "cancelled in a region");
  }
  EXPECT_EQ(regions, ListRegionCount());
  // Below the threshold the lists stay on their own.
  const CLoadRun alone = Load(GeneratedFile(5, 300, 0), 3, 64, 0, 0, std::size_t{1} << 30);
  EXPECT_FALSE(IsInListRegion(alone.Network.Frequencies.data()));
  EXPECT_EQ(regions, ListRegionCount());
}

// When no helper thread can be started (or only some), the load goes on
// on this thread and is the same.
TEST_F(ReaderParallelTest, WithoutHelperThreadsTheLoadIsTheSame) {
  const std::string bytes = GeneratedFile(21, 2000, 0);
  const CLoadRun one = Load(bytes, 1, 0);
  for (unsigned failing : {1000000u, 1u}) {
    FailThreadStartsForTesting(failing);
    const CLoadRun many = Load(bytes, 3, 512);
    FailThreadStartsForTesting(0);
    ExpectSameLoad(one, many, std::to_string(failing) + " thread starts failing");
  }
}

// QUELVORA_THREADS and SetWorkerThreadCount (--threads) reach the reader,
// small inputs keep one thread, and with one thread nothing at all runs on
// another thread.
TEST_F(ReaderParallelTest, TheThreadKnobIsHonoured) {
  const auto withEnvironment = [](const char* value, unsigned setCount, uint64_t size) {
    if (value != nullptr) setenv("QUELVORA_THREADS", value, 1);
    SetWorkerThreadCount(setCount);
    const unsigned threads = ReaderThreads(size);
    unsetenv("QUELVORA_THREADS");
    SetWorkerThreadCount(0);
    return threads;
  };
  EXPECT_EQ(3u, withEnvironment("3", 0, 100u << 20));
  EXPECT_EQ(1u, withEnvironment("3", 1, 100u << 20));  // --threads 1 wins over the environment
  EXPECT_EQ(5u, withEnvironment(nullptr, 5, 100u << 20));
  EXPECT_EQ(1u, withEnvironment("3", 0, 1u << 20));    // a small file
  EXPECT_EQ(64u, withEnvironment("200", 0, 100u << 20));

  const std::string bytes = GeneratedFile(5, 3000, 0);
  {
    SetWorkerThreadCount(1);
    SetParallelReadSettings({64, 1});
    CTouchstone network;
    CReaderState state;
    CTracingSink sink;
    state.BeginLoad();
    Watcher = std::this_thread::get_id();
    OtherThreadAllocated = false;
    Watching = true;
    const CReadResult result = ReadTouchstone(bytes, network, state, sink);
    Watching = false;
    EXPECT_EQ(ReadStatus::kComplete, result.Status);
    EXPECT_FALSE(OtherThreadAllocated.load());
  }
}

}  // namespace
