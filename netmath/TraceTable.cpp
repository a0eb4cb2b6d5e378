// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/TraceTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "netmath/FormatTitles.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

// Marked traces that exist, in grid order.
std::vector<std::size_t> ShownTraces(const CTouchstone& network, CMarks marks) {
  std::vector<std::size_t> shown;
  for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t)
    if (marks[t]) shown.push_back(t);
  return shown;
}

}  // namespace

std::string TraceTableHeader(const CTouchstone& network, CMarks marks) {
  const CFormatTitles& titles = FormatTitles(network.DataFormat);
  std::string header = std::string("Frequency (") + FrequencyUnitText(network.FrequencyUnit) + ")";
  for (std::size_t t : ShownTraces(network, marks)) {
    const std::string name = TraceName(network, t);
    header += "," + name + " " + titles.A + "," + name + " " + titles.B;
  }
  return header + "\n";
}

namespace {

// Appends rows [first, last) of the table to `buffer`. The numbers are
// written straight into room made for the rows at their longest (a number
// takes at most kGeneralTextCapacity bytes), which is then cut to what they
// took: no append call per number.
void FormatRows(const CTouchstone& network, const std::vector<std::size_t>& shown, std::size_t first,
                std::size_t last, std::string& buffer, CExtraColumns* extra = nullptr) {
  const std::size_t rowBytes = (1 + 2 * shown.size()) * (kGeneralTextCapacity + 1) + 1;
  for (std::size_t i = first; i < last;) {
    // With extra columns a row at a time, as they append to the text themselves.
    const std::size_t rows = extra != nullptr ? 1 : last - i;
    const std::size_t start = buffer.size();
    buffer.resize(start + rows * rowBytes);
    char* p = buffer.data() + start;
    for (const std::size_t end = i + rows; i < end; ++i) {
      p = WriteGeneral(p, network.Frequencies[i].Frequency);
      for (std::size_t t : shown) {
        const CTrace& trace = network.Traces[t];
        *p++ = ',';
        if (i < trace.size()) p = WriteGeneral(p, trace[i].ValueA);
        *p++ = ',';
        if (i < trace.size()) p = WriteGeneral(p, trace[i].ValueB);
      }
      if (extra == nullptr) *p++ = '\n';
    }
    buffer.resize(static_cast<std::size_t>(p - buffer.data()));
    if (extra != nullptr) {
      extra->AppendRow(i - 1, network.Frequencies[i - 1].Frequency, buffer);
      buffer += '\n';
    }
  }
}

// Numbers per batch of rows formatted by one task (about 300 KB of text, so
// a batch is still in the cache when it is written), and the table size
// from which the batches are formatted on the worker threads (written in
// order: the same bytes as on one thread).
constexpr std::size_t kNumbersPerBatch = std::size_t{1} << 14;
constexpr std::size_t kParallelNumbers = std::size_t{1} << 18;

}  // namespace

bool WriteTraceTable(const CTouchstone& network, CMarks marks, std::ostream& out,
                     CExtraColumns* extra) {
  std::string header = TraceTableHeader(network, marks);
  if (extra != nullptr) header.insert(header.size() - 1, extra->Header());
  out << header;
  const std::vector<std::size_t> shown = ShownTraces(network, marks);
  const std::size_t rows = network.Frequencies.size();
  const std::size_t perRow = 1 + 2 * shown.size();
  // Extra columns are appended row by row in order (they follow each file
  // through its frequencies): one thread.
  const unsigned threads =
      extra == nullptr && rows * perRow >= kParallelNumbers ? WorkerThreadCount() : 1;
  if (threads == 1) {
    // Rows are built in one buffer and handed to the stream in large pieces.
    std::string buffer;
    buffer.reserve(1 << 16);
    for (std::size_t i = 0; i < rows; ++i) {
      FormatRows(network, shown, i, i + 1, buffer, extra);
      if (buffer.size() > (1 << 16) - 4096) {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
      }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  } else {
    const std::size_t rowsPerBatch = std::max<std::size_t>(1, kNumbersPerBatch / perRow);
    FormatInOrder(
        (rows + rowsPerBatch - 1) / rowsPerBatch, threads,
        [&](std::size_t b, std::string& text) {
          ClearUpperVectorState();
          const std::size_t from = b * rowsPerBatch;
          FormatRows(network, shown, from, std::min(rows, from + rowsPerBatch), text);
        },
        [&](const std::string& text) {
          return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
        });
  }
  out.flush();
  return static_cast<bool>(out);
}
