// SPDX-License-Identifier: GPL-3.0-or-later
// The --info summary: JSON against a fixture, extents of finite samples
// only, null and "Inf" where JSON has no number, and the file loader's
// outcomes.
#include "touchstone/Info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "TestSupport.h"
#include "touchstone/Json.h"
#include "touchstone/Load.h"
#include "workers/Workers.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The counting.s2p fixture is loaded from disk and its JSON is compared as a whole with
// counting.s2p.json.
TEST(Info, JsonOfTheCountingFixture) {
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("counting.s2p"), network).Status, LoadStatus::kLoaded);
  EXPECT_EQ(InfoJson(DescribeNetwork(network), "counting.s2p"), ReadFixture("counting.s2p.json"));
}

TEST(Info, ExtentsSkipValuesThatAreNotFinite) {
  CTouchstone network;
  network.FrequencyUnit = kUnitKHz;
  network.ParameterKind = kKindZ;
  network.DataFormat = kFormatRI;
  network.Reference = kInf;
  network.Frequencies = {{2.5e-7}, {kNaN}, {-4.0}};
  // Four traces make a 2-port named Z11, Z21, Z12, Z22; of Z11's A values only 0.5 is finite, and
  // of its B values 1 and 2, so the extents keep those while "samples" still counts all 3.
  network.Traces = {CTrace{{kNaN, 1.0}, {-kInf, 2.0}, {0.5, kInf}}, CTrace{}, CTrace{{1, 1}}, CTrace{}};
  // The file name holds a quote, a backslash and a newline, and the JSON escapes each of them.
  const std::string json = InfoJson(DescribeNetwork(network), "a \"b\"\\c\n.s2p");
  EXPECT_EQ(json,
            "{\n"
            "  \"file\": \"a \\\"b\\\"\\\\c\\n.s2p\",\n"
            "  \"ports\": 2,\n"
            "  \"points\": 3,\n"
            "  \"unit\": \"KHz\",\n"
            "  \"kind\": \"Z\",\n"
            "  \"format\": \"RI\",\n"
            "  \"reference\": \"Inf\",\n"
            "  \"frequency_min\": -4,\n"
            "  \"frequency_max\": 2.5e-07,\n"
            "  \"traces\": [\n"
            "    {\"name\": \"Z11\", \"samples\": 3, \"a_min\": 0.5, \"a_max\": 0.5, \"b_min\": 1, \"b_max\": 2},\n"
            "    {\"name\": \"Z21\", \"samples\": 0, \"a_min\": null, \"a_max\": null, \"b_min\": null, \"b_max\": null},\n"
            "    {\"name\": \"Z12\", \"samples\": 1, \"a_min\": 1, \"a_max\": 1, \"b_min\": 1, \"b_max\": 1},\n"
            "    {\"name\": \"Z22\", \"samples\": 0, \"a_min\": null, \"a_max\": null, \"b_min\": null, \"b_max\": null}\n"
            "  ]\n"
            "}\n");
  const std::string text = InfoText(DescribeNetwork(network), "x.s2p");
  EXPECT_NE(text.find("Reference:  Inf\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Frequency:  -4 .. 2.5E-7 KHz\n"), std::string::npos) << text;
  // The text form prints the general format's 2.5E-7 and shows an empty trace's extents as "-".
  EXPECT_NE(text.find("Z21    0        -      -      -      -\n"), std::string::npos) << text;
}

// Every JSON number is the shortest text that reads back as the same
// double, so a script gets exactly the values the window uses: a value that
// needs 16 or 17 digits (as numpy writes them) keeps them all.
TEST(JsonNumber, ReadsBackAsTheSameDouble) {
  // Integers up to 1e15 print as plain digits, and from 1e16 on they take an exponent; -0 keeps
  // its sign.
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {50, "50"},
      {0.1, "0.1"},
      {-4.9999999999999996e-05, "-4.9999999999999996e-05"},  // 15 digits would be -5e-05
      {0.30000000000000004, "0.30000000000000004"},          // 17 digits
      {1e21, "1e+21"},                                       // not a 22-digit integer
      {123456789012345680000.0, "1.2345678901234568e+20"},
      {1234567, "1234567"},
      {1e15, "1000000000000000"},
      {1e16, "1e+16"},
      {0.0001, "0.0001"},
      {0.00012345678901234567, "0.00012345678901234567"},
      {2.5e-7, "2.5e-07"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {-0.0, "-0"},
      {kInf, "null"},  // JSON has no such number
      {-kInf, "null"},
      {kNaN, "null"},
  };
  for (const auto& c : cases) {
    const std::string text = JsonNumber(c.Value);
    EXPECT_EQ(c.Expected, text);
    if (std::isfinite(c.Value)) {
      // Reading each finite text back with strtod must give the same double.
      EXPECT_EQ(c.Value, std::strtod(text.c_str(), nullptr)) << text;
    }
  }
}

// 50.000000000000007 reads as the double whose shortest text is 50.00000000000001, so that text is
// what the JSON must hold.
TEST(Info, JsonGivesTheFilesOwnNumbers) {
  CTouchstone network;
  network.Reference = 50.000000000000007;
  network.Frequencies = {{1.0000000000000002}, {2}};
  network.Traces = {CTrace{{-4.9999999999999996e-05, 179.99999999999997}, {0.1, 1e-300}}};
  const std::string json = InfoJson(DescribeNetwork(network), "n.s1p");
  for (const char* number : {"\"reference\": 50.00000000000001,", "\"frequency_min\": 1.0000000000000002,",
                             "\"a_min\": -4.9999999999999996e-05,", "\"b_max\": 179.99999999999997}",
                             "\"b_min\": 1e-300,"})
    EXPECT_NE(json.find(number), std::string::npos) << number << " in\n" << json;
}

TEST(Info, AnEmptyNetworkHasNoTracesAndNoRange) {
  // A default network has no frequencies or traces: frequency_min is null and traces is an empty
  // array.
  const std::string json = InfoJson(DescribeNetwork(CTouchstone{}), "e");
  EXPECT_NE(json.find("\"frequency_min\": null,"), std::string::npos);
  EXPECT_NE(json.find("\"traces\": []\n}"), std::string::npos) << json;
}

// The summary of a big network is measured in stretches on several threads
// and merged in order: the same to the bit as on one thread, also for equal
// extremes of either sign (0 and -0 print as "0" and "-0") and for
// stretches without a finite value.
TEST(Info, ExtentsOnManyThreadsAreThoseOfOneThread) {
  CTouchstone network;
  const std::size_t points = 3 * 65536 + 17;
  // Every pattern repeats each 65536 samples; here the frequency is -0 at each multiple of 65536
  // and 0 elsewhere.
  for (std::size_t i = 0; i < points; ++i) network.Frequencies.push_back({i % 65536 == 0 ? -0.0 : 0.0});
  network.Traces.assign(4, CTrace(points, CDataset{0.0, -0.0}));
  for (std::size_t i = 0; i < points; ++i) {
    // Trace 1 has no finite A in its first 65536 samples, so one stretch has no finite value, and
    // its B is -inf at offset 5 of every block.
    network.Traces[1][i] = {i < 65536 ? kNaN : (i % 2 == 0 ? 0.0 : -0.0), i % 65536 == 5 ? -kInf : 1.0 * (i % 7)};
    // Trace 2's A is -0 only at offset 1 of each block, and its B is -0 only on the last sample.
    network.Traces[2][i] = {i % 65536 == 1 ? -0.0 : 0.0, i + 1 == points ? -0.0 : 0.5};
  }
  // Trace 3 has no finite value at all, so all four of its extents are null.
  network.Traces[3].assign(points, CDataset{kNaN, kInf});
  // Trace 0's values are equal to one another apart from sign, and the expected "-0" for both
  // a_min and a_max shows that the first value seen is kept.
  network.Traces[0][0].ValueA = -0.0;  // trace 0: the first A is -0, every later stretch's first is 0
  SetWorkerThreadCount(1);
  const std::string one = InfoJson(DescribeNetwork(network), "n.s2p");
  SetWorkerThreadCount(3);
  const std::string three = InfoJson(DescribeNetwork(network), "n.s2p");
  // The count is set back to 0 before the expectations, so a failed expectation leaves no 3-thread
  // setting for later tests.
  SetWorkerThreadCount(0);
  EXPECT_EQ(three, one);
  EXPECT_NE(one.find("\"a_min\": -0, \"a_max\": -0, \"b_min\": -0, \"b_max\": -0"), std::string::npos) << one;
  // The first frequency is -0 and every later one equals it, so the minimum keeps -0.
  EXPECT_NE(one.find("\"frequency_min\": -0,"), std::string::npos) << one;
}

// Writes `text` to a new file in the temporary folder and returns its path.
std::string TemporaryFile(const std::string& text) {
  // mkstemp writes the real name over XXXXXX in the array, so the returned path names the file it
  // created; a failed create or write is only reported, and the path is still returned.
  char path[] = "/tmp/quelvora-load-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  return path;
}

TEST(LoadTouchstoneFile, OutcomesAndMessagesOfTheWindowsOpen) {
  char fifo[] = "/tmp/quelvora-fifo-XXXXXX";
  // The named pipe is made inside a new temporary folder, so its name cannot clash with an
  // existing file.
  ASSERT_NE(mkdtemp(fifo), nullptr);
  const std::string fifoPath = std::string(fifo) + "/pipe";
  ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
  const struct {
    std::string Path;
    LoadStatus Status;
    std::string Message;
  } cases[] = {
      {"/no/such/file.s2p", LoadStatus::kUnreadable,
       "Cannot open \"/no/such/file.s2p\": No such file or directory."},
      {"/tmp", LoadStatus::kUnreadable, "Cannot open \"/tmp\": Is a directory."},
      {fifoPath, LoadStatus::kUnreadable, "Cannot open \"" + fifoPath + "\": Is a named pipe."},
      {TemporaryFile("# GHz S MA R 0\n1 1 0\n"), LoadStatus::kRefused, "Reference Error."},
      {TemporaryFile("# GHz S MA R 50 XX\n1 1 0\n"), LoadStatus::kRefused,
       "Unknown option line parameter(s)."},
      {TemporaryFile("# GHz S MA R 50\n1 1 x\n"), LoadStatus::kRefused,
       "'x' is not a valid floating point value"},
      {TemporaryFile("! nothing but a comment\n"), LoadStatus::kRefused, "List index out of bounds (0)"},
  };
  for (const auto& c : cases) {
    CTouchstone network;
    const CLoadResult result = LoadTouchstoneFile(c.Path, network);
    EXPECT_EQ(result.Status, c.Status) << c.Path;
    EXPECT_EQ(result.Message, c.Message) << c.Path;
    // rfind with position 0 is a starts-with test, so only files made by TemporaryFile are
    // removed.
    if (c.Path.rfind("/tmp/quelvora-load-", 0) == 0) std::remove(c.Path.c_str());
  }
  std::remove(fifoPath.c_str());
  // rmdir needs an empty folder, so the pipe is removed first.
  rmdir(fifo);
}

TEST(LoadTouchstoneFile, DefaultsAndTheFilesOwnSettings) {
  const std::string plain = TemporaryFile("1 0.5 10\n");
  const std::string ri = TemporaryFile("# khz z ri R 75\n1 0.5 10\n");
  CTouchstone network;
  // A file without an option line gets GHz, S, MA and a 50-ohm reference.
  ASSERT_EQ(LoadTouchstoneFile(plain, network).Status, LoadStatus::kLoaded);
  EXPECT_EQ(network.FrequencyUnit, kUnitGHz);
  EXPECT_EQ(network.ParameterKind, kKindS);
  EXPECT_EQ(network.DataFormat, kFormatMA);
  EXPECT_EQ(network.Reference, 50.0);
  // The option line is read without regard to case, and loading into the same network replaces the
  // earlier settings and traces rather than adding to them.
  ASSERT_EQ(LoadTouchstoneFile(ri, network).Status, LoadStatus::kLoaded);
  EXPECT_EQ(network.FrequencyUnit, kUnitKHz);
  EXPECT_EQ(network.ParameterKind, kKindZ);
  EXPECT_EQ(network.DataFormat, kFormatRI);
  EXPECT_EQ(network.Reference, 75.0);
  // Three numbers per line make one trace, a 1-port, whose B value is the 10 from the file.
  ASSERT_EQ(network.Traces.size(), 1u);
  EXPECT_EQ(network.Traces[0][0].ValueB, 10.0);
  std::remove(plain.c_str());
  std::remove(ri.c_str());
}

}  // namespace
