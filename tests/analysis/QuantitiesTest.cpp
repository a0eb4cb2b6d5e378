// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Quantities.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <set>
#include <sstream>

#include "NetworkFixtures.h"
#include "TestSupport.h"
#include "touchstone/NumberText.h"
#include "workers/Workers.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(SampleToComplexTest, EveryStoredFormGivesTheSameValue) {
  // 2 at 90 degrees, stored three ways.
  const struct {
    int32_t Format;
    CDataset Sample;
  } cases[] = {
      {kFormatMA, {2, 90}}, {kFormatDB, {20 * std::log10(2.0), 90}}, {kFormatRI, {0, 2}}, {kFormatMA, {-2, -90}},
  };
  for (const auto& c : cases) {
    const CComplex value = SampleToComplex(c.Sample, c.Format);
    EXPECT_NEAR(0.0, value.real(), 1e-12);
    EXPECT_NEAR(2.0, value.imag(), 1e-12);
  }
}

TEST(TracesOfNetworkTest, MarkedTracesInGridOrderWithTheirSmithRoles) {
  CTouchstone network = CountingTwoPort();
  network.DataFormat = kFormatRI;
  network.FrequencyUnit = kUnitMHz;
  network.Reference = 75;
  const uint8_t marks[] = {1, 1, 0, 1};  // S11, S21, S22
  const std::vector<CAnalysisTrace> traces = TracesOfNetwork(network, marks);
  ASSERT_EQ(3u, traces.size());
  EXPECT_EQ("S11", traces[0].Name);
  EXPECT_EQ("S21", traces[1].Name);
  EXPECT_EQ("S22", traces[2].Name);
  EXPECT_EQ(TraceRole::kReflection, traces[0].Role);
  EXPECT_EQ(TraceRole::kOther, traces[1].Role);
  EXPECT_NE("", traces[1].NotOnSmith);
  EXPECT_EQ(TraceRole::kReflection, traces[2].Role);
  EXPECT_EQ(CComplex(9, 10), traces[0].Values[1]);
  EXPECT_EQ(1e6, traces[0].HzPerUnit);
  EXPECT_EQ(75, traces[2].Reference);
  EXPECT_EQ(traces[0].Frequencies, traces[2].Frequencies);  // one shared list

  // A 1-port Z network (Z11 with port 2 shorted) is on the chart through Γ.
  CTouchstone z;
  z.ParameterKind = kKindZ;
  z.DataFormat = kFormatRI;
  z.Reference = 50;
  z.Frequencies = {{1}};
  z.Traces = {{{25, 0}}};
  const uint8_t one[] = {1};
  const std::vector<CAnalysisTrace> zTraces = TracesOfNetwork(z, one);
  ASSERT_EQ(1u, zTraces.size());
  EXPECT_EQ(TraceRole::kImpedance, zTraces[0].Role);
  EXPECT_NEAR(-1.0 / 3, zTraces[0].Gamma(zTraces[0].Values[0])->real(), 1e-12);
  EXPECT_EQ(CComplex(25, 0), *zTraces[0].Impedance(zTraces[0].Values[0]));
  // Z of a 2-port (after S to Z) is not.
  CTouchstone z2 = CountingTwoPort();
  z2.ParameterKind = kKindZ;
  EXPECT_EQ(TraceRole::kOther, TracesOfNetwork(z2, marks)[0].Role);
}

// A Smith chart needs the values of its reflection traces alone; the others
// keep their place (their colour is their index) but carry no values.
TEST(TracesOfNetworkTest, ReflectionValuesOnlyKeepsEveryTraceInPlace) {
  const CTouchstone network = CountingTwoPort();
  const uint8_t marks[] = {1, 1, 1, 1};
  const std::vector<CAnalysisTrace> all = TracesOfNetwork(network, marks);
  const std::vector<CAnalysisTrace> smith = TracesOfNetwork(network, marks, true);
  ASSERT_EQ(all.size(), smith.size());
  for (std::size_t t = 0; t < all.size(); ++t) {
    SCOPED_TRACE(all[t].Name);
    EXPECT_EQ(all[t].Name, smith[t].Name);
    EXPECT_EQ(all[t].Role, smith[t].Role);
    EXPECT_EQ(all[t].NotOnSmith, smith[t].NotOnSmith);
    EXPECT_EQ(all[t].IsReflection() ? all[t].Values : std::vector<CComplex>{}, smith[t].Values);
  }
  EXPECT_EQ(network.Frequencies.size(), all[1].Values.size());
}

// Traces of many samples are converted on the worker threads: each trace
// holds its own samples, converted to the bit as one at a time (a 2-port in
// MA with a short trace, a window of the samples, the Smith chart's choice).
TEST(TracesOfNetworkTest, ManyThreadsGiveEachTraceItsOwnSamples) {
  CTouchstone network;
  network.DataFormat = kFormatMA;
  network.Traces.resize(4);
  for (int i = 0; i < 60000; ++i) {
    network.Frequencies.push_back({1 + i * 1e-3});
    for (std::size_t t = 0; t < 4; ++t)
      if (t != 2 || i < 45000) network.Traces[t].push_back({0.5 + 1e-5 * i + 0.1 * t, -170 + 0.01 * i * (t + 1)});
  }
  const uint8_t marks[] = {1, 1, 1, 1};
  const std::vector<std::size_t> all = {0, 1, 2, 3}, reflections = {0, 3}, chosen = {3, 0, 2};
  for (const unsigned threads : {1u, 3u}) {
    SetWorkerThreadCount(threads);
    const struct {
      const char* Name;
      std::vector<CAnalysisTrace> Traces;
      const std::vector<std::size_t>& Indices;
      std::size_t First, Count;
    } cases[] = {
        {"all", TracesOfNetwork(network, marks), all, 0, SIZE_MAX},
        {"Smith", TracesOfNetwork(network, marks, true), reflections, 0, SIZE_MAX},
        {"window", TracesByIndex(network, chosen, 40000, 10000), chosen, 40000, 10000},
    };
    SetWorkerThreadCount(0);
    for (const auto& c : cases) {
      std::size_t filled = 0;
      for (const CAnalysisTrace& trace : c.Traces) {
        if (trace.Values.empty()) continue;  // a transmission on the Smith chart
        const std::size_t t = c.Indices[filled++];
        SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(threads) + " threads, " + trace.Name);
        const CTrace& samples = network.Traces[t];
        ASSERT_EQ(std::min(c.Count, samples.size() - c.First), trace.Values.size());
        for (std::size_t k = 0; k < trace.Values.size(); ++k) {
          const CComplex expected = SampleToComplex(samples[c.First + k], kFormatMA);
          ASSERT_EQ(0, std::memcmp(&expected, &trace.Values[k], sizeof expected)) << k;
        }
      }
      EXPECT_EQ(c.Indices.size(), filled) << c.Name;
    }
  }
}

TEST(QuantityTableTest, KeysAreUniqueAndFindable) {
  std::set<std::string> keys;
  for (const CQuantity& quantity : Quantities()) {
    EXPECT_TRUE(keys.insert(quantity.Key).second) << quantity.Key;
    EXPECT_EQ(&quantity, FindQuantity(quantity.Key));
  }
  EXPECT_EQ(12u, keys.size());
  EXPECT_EQ(nullptr, FindQuantity("phase_unwrapped"));
  EXPECT_EQ(nullptr, FindQuantity("DB"));
}

CAnalysisTrace Trace(const char* name, TraceRole role, std::vector<CComplex> values, double reference = 50) {
  CAnalysisTrace trace;
  trace.Name = name;
  trace.Role = role;
  trace.Reference = reference;
  auto frequencies = std::make_shared<std::vector<double>>();
  for (std::size_t i = 0; i < values.size(); ++i) frequencies->push_back(1.0 + static_cast<double>(i));
  trace.Frequencies = frequencies;
  trace.Values = std::move(values);
  return trace;
}

TEST(QuantityTableTest, EveryQuantityOfOneReflectionSample) {
  // Γ = 0.2 + 0.4j at R = 50: Z = 50 + 50j.
  const CAnalysisTrace s11 = Trace("S11", TraceRole::kReflection, {{0.2, 0.4}});
  const double magnitude = std::sqrt(0.2);
  const struct {
    const char* Key;
    double Expected;
  } cases[] = {
      {"db", 20 * std::log10(magnitude)},
      {"mag", magnitude},
      {"phase", std::atan2(0.4, 0.2) * 180 / kPi},
      {"phase-unwrapped", std::atan2(0.4, 0.2) * 180 / kPi},
      {"vswr", (1 + magnitude) / (1 - magnitude)},
      {"return-loss", -20 * std::log10(magnitude)},
      {"re", 0.2},
      {"im", 0.4},
      {"z-mag", 50 * std::sqrt(2.0)},
      {"z-re", 50},
      {"z-im", 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    const std::vector<double> values = ComputeQuantity(*FindQuantity(c.Key), s11);
    ASSERT_EQ(1u, values.size());
    EXPECT_NEAR(c.Expected, values[0], 1e-12 * (1 + std::abs(c.Expected)));
  }
  // One sample has no group delay.
  EXPECT_TRUE(std::isnan(ComputeQuantity(*FindQuantity("group-delay"), s11)[0]));
}

// A long trace's per-sample quantities are worked out in stretches on every
// worker thread: the same numbers to the bit (NaN where none) as on one
// thread, for every quantity, also where a sample is not finite or the
// trace is shorter than its frequency list.
TEST(QuantityTableTest, EveryQuantityOfALongTraceIsTheSameOnManyThreads) {
  constexpr std::size_t kPoints = 300001;
  std::vector<CComplex> values;
  for (std::size_t i = 0; i < kPoints; ++i)
    values.push_back(i % 9973 == 0 ? CComplex{NAN, 0} : std::polar(0.9 * std::cos(i * 1e-4), i * 0.37));
  values[123457] = {1, 0};  // Γ = 1: no impedance, no VSWR
  CAnalysisTrace s11 = Trace("S11", TraceRole::kReflection, values);
  s11.Values.resize(kPoints - 1000);  // the last 1000 frequencies have no value
  for (const CQuantity& quantity : Quantities()) {
    SetWorkerThreadCount(1);
    const std::vector<double> one = ComputeQuantity(quantity, s11);
    SetWorkerThreadCount(3);
    const std::vector<double> many = ComputeQuantity(quantity, s11);
    SetWorkerThreadCount(0);
    ASSERT_EQ(one.size(), many.size()) << quantity.Key;
    EXPECT_EQ(0, std::memcmp(one.data(), many.data(), one.size() * sizeof(double))) << quantity.Key;
    if (quantity.OfSample == nullptr) continue;
    std::size_t wrong = 0;  // and each sample's value is that sample's own
    for (std::size_t i = 0; i < many.size(); ++i) {
      const CComplex v = s11.Values[i];
      const double expected = std::isfinite(v.real()) && std::isfinite(v.imag()) ? quantity.OfSample(s11, v) : NAN;
      wrong += std::isfinite(expected) ? many[i] != expected : !std::isnan(many[i]);
    }
    EXPECT_EQ(0u, wrong) << quantity.Key;
  }
}

TEST(QuantityTableTest, NoValueWhereTheQuantityDoesNotExist) {
  const CAnalysisTrace s21 = Trace("S21", TraceRole::kOther, {{0.5, 0}});
  for (const char* key : {"vswr", "return-loss", "z-mag", "z-re", "z-im"})
    EXPECT_TRUE(std::isnan(ComputeQuantity(*FindQuantity(key), s21)[0])) << key;
  const CAnalysisTrace open = Trace("S11", TraceRole::kReflection, {{1, 0}, {0, 0}, {NAN, 0}});
  const std::vector<double> vswr = ComputeQuantity(*FindQuantity("vswr"), open);
  EXPECT_TRUE(std::isnan(vswr[0]));
  EXPECT_EQ(1.0, vswr[1]);
  EXPECT_TRUE(std::isnan(vswr[2]));
  EXPECT_TRUE(std::isnan(ComputeQuantity(*FindQuantity("db"), open)[1]));  // |Γ| = 0
  EXPECT_TRUE(std::isnan(ComputeQuantity(*FindQuantity("return-loss"), open)[1]));
  // A 1-port Z trace: re/im are of Z itself, VSWR from its Γ.
  const CAnalysisTrace z11 = Trace("Z11", TraceRole::kImpedance, {{100, 0}});
  EXPECT_EQ(100.0, ComputeQuantity(*FindQuantity("re"), z11)[0]);
  EXPECT_EQ(100.0, ComputeQuantity(*FindQuantity("z-re"), z11)[0]);
  EXPECT_NEAR(2.0, ComputeQuantity(*FindQuantity("vswr"), z11)[0], 1e-12);
}

TEST(QuantityTableTest, CsvHeaderUnitsAndEmptyFields) {
  const std::vector<CAnalysisTrace> traces = {
      Trace("S11", TraceRole::kReflection, {{0.5, 0}, {1, 0}}),
      Trace("S21", TraceRole::kOther, {{0.1, 0}, {NAN, 0}}),
  };
  const struct {
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"vswr", "Frequency (GHz),S11 VSWR\n1,3\n2,\n"},
      {"phase", "Frequency (GHz),S11 phase (deg),S21 phase (deg)\n1,0,0\n2,0,\n"},
      {"group-delay", "Frequency (GHz),S11 group delay (s),S21 group delay (s)\n1,0,\n2,0,\n"},
      {"db", "Frequency (GHz),S11 dB,S21 dB\n1,-6.02059991327962,-20\n2,0,\n"},
      {"z-re", "Frequency (GHz),S11 R (ohm)\n1,150\n2,\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    ASSERT_TRUE(WriteQuantityTable(traces, *FindQuantity(c.Key), "GHz", out));
    EXPECT_EQ(c.Expected, out.str()) << c.Key;
  }
}

// A big table's rows are formatted in batches on every worker thread: the
// same bytes on 1 and 3 threads as row after row, a shorter trace's missing
// rows and the NaN values left empty.
TEST(QuantityTableTest, ABigTableIsTheSameOnManyThreads) {
  constexpr std::size_t kPoints = 100001;
  std::vector<CComplex> values;
  for (std::size_t i = 0; i < kPoints; ++i) values.push_back(i % 997 == 0 ? CComplex{NAN, 0} : std::polar(0.5, i * 0.01));
  const std::vector<CAnalysisTrace> traces = {Trace("S11", TraceRole::kReflection, values),
                                              Trace("S21", TraceRole::kOther, values),
                                              Trace("S12", TraceRole::kOther, std::vector<CComplex>(values.begin(), values.begin() + 5000))};
  const CQuantity& db = *FindQuantity("db");
  std::string expected = "Frequency (GHz),S11 dB,S21 dB,S12 dB\n";
  const std::vector<double> column = ComputeQuantity(db, traces[0]);
  char text[kGeneralTextCapacity];
  for (std::size_t i = 0; i < kPoints; ++i) {
    expected.append(text, WriteGeneral(text, 1.0 + static_cast<double>(i)));
    const std::string field = std::isfinite(column[i]) ? std::string(text, WriteGeneral(text, column[i])) : "";
    expected += "," + field + "," + field + "," + (i < 5000 ? field : "") + "\n";
  }
  for (const unsigned threads : {1u, 3u}) {
    SetWorkerThreadCount(threads);
    std::ostringstream out;
    ASSERT_TRUE(WriteQuantityTable(traces, db, "GHz", out));
    EXPECT_TRUE(out.str() == expected) << threads << " threads";
  }
  SetWorkerThreadCount(0);
}

}  // namespace
