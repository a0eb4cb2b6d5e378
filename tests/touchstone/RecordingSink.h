// SPDX-License-Identifier: GPL-3.0-or-later
// A reader sink that writes down what the reader tells it, in order, so a
// test can compare the whole conversation with one expected list:
//   "# ghz s ma R 50" -> {"GHz", "S", "MA", "R 50"}; an unknown token -> "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "touchstone/NumberText.h"
#include "touchstone/Reader.h"

class CRecordingSink : public CReaderSink {
 public:
  std::vector<std::string> Events;

  void OnOptionKeyword(OptionKeyword keyword) override { Events.emplace_back(OptionKeywordText(keyword)); }
  void OnUnknownOptionToken() override { Events.emplace_back("?"); }
  void OnReference(double value) override { Events.push_back("R " + FormatGeneral(value)); }
};

// One load of `bytes` into `network` the way the window does it: clear the
// network, start the state, read.
inline CReadResult LoadBytes(std::string_view bytes, CTouchstone& network, CReaderState& state,
                             CRecordingSink& sink) {
  network.ClearNetwork();
  state.BeginLoad();
  return ReadTouchstone(bytes, network, state, sink);
}

// A load with everything it leaves behind.
struct CLoaded {
  CTouchstone Network;
  CReaderState State;
  CRecordingSink Sink;
  CReadResult Result;
};

inline CLoaded LoadText(const std::string& bytes) {
  CLoaded loaded;
  loaded.Result = LoadBytes(bytes, loaded.Network, loaded.State, loaded.Sink);
  return loaded;
}

// A fixture file below tests/fixtures, loaded.
inline CLoaded LoadFixture(const std::string& name) {
  CLoaded loaded;
  loaded.Result = LoadBytes(ReadFixture(name), loaded.Network, loaded.State, loaded.Sink);
  return loaded;
}

// The trace lengths of a network, e.g. {3, 3, 2, 2} after a short record.
inline std::vector<std::size_t> TraceLengths(const CTouchstone& network) {
  std::vector<std::size_t> lengths;
  for (const CTrace& trace : network.Traces) lengths.push_back(trace.size());
  return lengths;
}

inline std::vector<double> FrequencyList(const CTouchstone& network) {
  std::vector<double> frequencies;
  for (const CFrequency& point : network.Frequencies) frequencies.push_back(point.Frequency);
  return frequencies;
}

// Every number of the network as one flat list: trace by trace, (A, B) pairs.
inline std::vector<double> SampleList(const CTouchstone& network) {
  std::vector<double> values;
  for (const CTrace& trace : network.Traces) {
    for (const CDataset& sample : trace) {
      values.push_back(sample.ValueA);
      values.push_back(sample.ValueB);
    }
  }
  return values;
}
