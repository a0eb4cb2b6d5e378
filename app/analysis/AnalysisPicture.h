// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis window's picture: a Smith chart, a polar plot or a
// rectangular plot of the shown traces, with legend, cursor and markers,
// painted with QPainter onto the window, an image or a PDF. The geometry
// comes from the core (analysis/PlotLayout.h); this only paints.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QImage>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisTrace.h"
#include "analysis/PlotLayout.h"

class QPainter;

// What the picture shows.
struct CAnalysisScene {
  std::vector<CAnalysisTrace> Traces;  // legend and colour order
  CPlotRequest Request;                // plot kind and quantity
  bool Admittance = false;             // the Smith chart's admittance grid
  std::string UnitText = "GHz";        // the frequency unit of the traces
  double Reference = 50.0;             // ohms, for the Smith chart's labels
  std::optional<double> Cursor;        // marker 0: the main window's cursor
  std::vector<double> Markers;         // markers 1, 2, ...
};

// The size of the picture the command line writes (pixels, or PDF points).
inline constexpr int kAnalysisPictureWidth = 720;
inline constexpr int kAnalysisPictureHeight = 600;

// Trace colours, one fixed palette; none is the cursor's red.
QColor TraceColor(std::size_t index);
inline const QColor kCursorColor{255, 0, 0};

class CAnalysisPicture {
 public:
  CAnalysisScene Scene;

  // Call after changing Scene.Traces or Scene.Request: the series are
  // computed again on the next use.
  void SeriesChanged() { seriesValid_ = false; }
  const std::vector<CPlotSeries>& Series();
  CPlotLayout Layout(QSize size);

  // Everything but cursor and markers: background, grid, labels, traces,
  // legend. A window caches this and paints the overlay on top. Onto an
  // image the grid comes from a cache of its own unless `keepGrid` is false
  // (a picture painted once: the copy would cost more than it saves).
  void PaintBase(QPainter& painter, QSize size, bool keepGrid = true);
  void PaintOverlay(QPainter& painter, QSize size);
  void Paint(QPainter& painter, QSize size, bool keepGrid = true) {
    PaintBase(painter, size, keepGrid);
    PaintOverlay(painter, size);
  }

  // The frequency of the sample nearest to a pixel of the picture (within
  // a few pixels of a trace on the Smith and polar plots; the nearest
  // frequency anywhere inside a rectangular plot).
  std::optional<double> FrequencyAt(QSize size, QPointF pixel);

  // The number of traces the current kind shows.
  std::size_t ShownCount();

  // The legend's box in the top right corner for text in `font` (at 11
  // pixels); empty when no trace is shown.
  QRectF LegendBox(QSize size, const QFont& font);

 private:
  void PaintGrid(QPainter& painter, const CPlotLayout& layout, QSize size);
  void PaintSmithGrid(QPainter& painter, const CPlotLayout& layout);
  void PaintPolarGrid(QPainter& painter, const CPlotLayout& layout);
  void PaintRectangularGrid(QPainter& painter, const CPlotLayout& layout);
  void PaintLegend(QPainter& painter, QSize size);
  double ChartRightMargin(QSize size, const CMargins& margins);
  void PaintMarker(QPainter& painter, const CPlotLayout& layout, double f, const QColor& color,
                   const QString& label);

  // A marker's symbol and number as painted once into a small image, and
  // the pixel of that image where the marker stands.
  struct CMarkerSprite {
    QString Key;
    QImage Image;
  };
  const QImage& MarkerSprite(const QPainter& painter, const QColor& color, const QString& label);
  std::vector<CMarkerSprite> sprites_;

  bool seriesValid_ = false;
  std::vector<CPlotSeries> series_;
  std::vector<CPolylines> lines_;  // the traces in pixels, kept for their memory
  // The background and grid as last painted onto an image, and what they
  // were painted for: a redraw of new traces on the same frame reuses them.
  struct CGridCache {
    QImage Image;
    std::string Key;
  } grid_;
};

// The picture as an image of `size` pixels, and as a one-page vector PDF of
// `size` points. False when the PDF cannot be written.
QImage RenderAnalysisImage(CAnalysisPicture& picture, QSize size);
bool WriteAnalysisPdf(CAnalysisPicture& picture, QSize size, const std::string& path);
// An image as a PNG file (its pixels, without alpha); false when it cannot
// be written. Every picture of the program is written this way.
bool WritePngImage(const QImage& image, const std::string& path);
