#include "netmath/TraceTable.h"

#include <vector>

#include "netmath/FormatTitles.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"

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

bool WriteTraceTable(const CTouchstone& network, CMarks marks, std::ostream& out) {
  out << TraceTableHeader(network, marks);
  const std::vector<std::size_t> shown = ShownTraces(network, marks);
  // Rows are built in one buffer and handed to the stream in large pieces.
  std::string buffer;
  buffer.reserve(1 << 16);
  char text[kGeneralTextCapacity];
  for (std::size_t i = 0; i < network.Frequencies.size(); ++i) {
    buffer.append(text, WriteGeneral(text, network.Frequencies[i].Frequency));
    for (std::size_t t : shown) {
      const CTrace& trace = network.Traces[t];
      buffer += ',';
      if (i < trace.size()) buffer.append(text, WriteGeneral(text, trace[i].ValueA));
      buffer += ',';
      if (i < trace.size()) buffer.append(text, WriteGeneral(text, trace[i].ValueB));
    }
    buffer += '\n';
    if (buffer.size() > (1 << 16) - 4096) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  }
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.flush();
  return static_cast<bool>(out);
}
