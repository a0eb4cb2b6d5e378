// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and tables of what the window shows: the graph area as an image
// (clipboard, PNG) or as a vector PDF, and the shown traces as CSV. The
// window's menu items and the command line both come here, so a picture
// written by a script is the picture the window copies.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "touchstone/Network.h"

class TForm1;

// The window's graph area, in its client coordinates: both graphs with their
// titles, the axis labels and the unit label; 600 x 577 pixels.
inline constexpr int kPictureWidth = 600;
inline constexpr int kPictureHeight = 577;
QRect GraphArea();

// The graph area as the window shows it, pixel for pixel, without the
// controls that stand in it (the cursor's track bar): the window background,
// the two graph images and the labels, drawn as the window draws them.
// With compared files a legend follows in a margin under the graphs (the
// picture grows by LegendHeight(files, kPictureLegendPerRow)).
inline constexpr int kPictureLegendPerRow = 3;
QImage GraphPicture(const TForm1& form);

// The same picture as a one-page PDF of 600 x 577 points: text as text, the
// grid, traces and cursor as vector lines. False when Qt cannot write `path`.
bool WriteGraphPdf(const TForm1& form, const std::string& path);

// The shown traces as CSV (see netmath/TraceTable.h). False on a write error.
bool WriteShownTracesCsv(const TForm1& form, const std::string& path);

// Writes every named output (an empty name: not wanted) all or none. On
// failure returns false and `error` holds: Cannot write "PATH": REASON.
// Smith and Plot are the Analysis window's picture (PNG, or PDF by the
// name's ending) as a Smith chart or as a rectangular plot of Quantity; with
// Quantity the CSV holds that quantity of each trace instead of the format's
// two columns. CursorMarker draws the cursor as marker 0 on those pictures.
struct CQuantity;
struct CExportTargets {
  std::string Png, Pdf, Csv;
  std::string Smith, Plot;
  const CQuantity* Quantity = nullptr;
  bool CursorMarker = false;
};
bool ExportAll(const TForm1& form, const CExportTargets& targets, std::string& error);

// What the CSV tables and the Analysis pictures are made of, window or not:
// the network, its marked traces (grid order, as TForm1::ReadMarks gives
// them), the compared files, and marker 0 (the cursor's frequency) when it
// is drawn.
class CComparedFiles;
struct CExportSource {
  const CTouchstone& Network;
  std::vector<uint8_t> Marks;
  const CComparedFiles& Compared;
  std::optional<double> Cursor;
};
CExportSource ExportSourceOf(const TForm1& form, bool cursorMarker);

// The outputs that need no window (Csv, Smith and Plot; Png and Pdf must be
// empty), written as ExportAll writes them: the command line draws Analysis
// pictures without building the main window.
bool ExportWithoutWindow(const CExportSource& source, const CExportTargets& targets, std::string& error);

// The Analysis window's picture of `source`'s marked traces, for `request`.
class CAnalysisPicture;
struct CPlotRequest;
CAnalysisPicture AnalysisPictureOf(const CExportSource& source, const CPlotRequest& request);
