// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/TimeTable.h"

#include <algorithm>
#include <cmath>

#include "touchstone/NumberText.h"

// Returns "" when every column's step is within 1e-9 (relative) of the first column's, or when
// there are no columns. Otherwise the message names the first column that differs.
std::string CheckCommonTimeStep(const std::vector<CTimeDomainColumn>& columns) {
  if (columns.empty()) return {};
  const double step = columns.front().Curve.TimeStep;
  for (const CTimeDomainColumn& column : columns)
    if (std::abs(column.Curve.TimeStep - step) > 1e-9 * std::abs(step))
      return column.TraceName + " has a different frequency list from " + columns.front().TraceName +
             ", so its time steps differ: write them to separate tables";
  return {};
}

std::string TimeDomainTableHeader(const std::vector<CTimeDomainColumn>& columns, TimeDomainResponse response) {
  std::string header = "Time (ns)";
  for (const CTimeDomainColumn& column : columns) header += "," + column.TraceName + " " + ResponseTitle(response);
  return header + "\n";
}

bool WriteTimeDomainTable(const std::vector<CTimeDomainColumn>& columns, TimeDomainResponse response,
                          std::ostream& out, double timeMaxNs) {
  out << TimeDomainTableHeader(columns, response);
  std::size_t rows = 0;
  // The table is as long as the longest column; shorter columns leave empty cells below their end.
  for (const CTimeDomainColumn& column : columns) rows = std::max(rows, column.Curve.Values.size());
  // The time axis uses the first column's step, converted from seconds to nanoseconds.
  const double stepNs = columns.empty() ? 0.0 : columns.front().Curve.TimeStep * 1e9;
  std::string buffer;
  buffer.reserve(1 << 16);
  char text[kGeneralTextCapacity];
  for (std::size_t n = 0; n < rows; ++n) {
    const double time = static_cast<double>(n) * stepNs;
    // Output stops at the first row past timeMaxNs, so later rows are never formatted.
    if (time > timeMaxNs) break;
    buffer.append(text, WriteGeneral(text, time));
    for (const CTimeDomainColumn& column : columns) {
      buffer += ',';
      // A missing or NaN value leaves an empty cell after its comma, which keeps the columns
      // aligned.
      if (n < column.Curve.Values.size() && !std::isnan(column.Curve.Values[n]))
        buffer.append(text, WriteGeneral(text, column.Curve.Values[n]));
    }
    buffer += '\n';
    // The buffer is written out once it comes within 4096 bytes of its reserved 64 KiB, so appends
    // rarely reallocate.
    if (buffer.size() > (1 << 16) - 4096) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  }
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.flush();
  // The stream state after the flush reports whether every write succeeded.
  return static_cast<bool>(out);
}
