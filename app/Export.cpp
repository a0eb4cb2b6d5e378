// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Export.h"

#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSlider>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "app/compare/ComparedLegend.h"
#include "app/Main.h"
#include "app/OutputFiles.h"
#include "app/analysis/AnalysisPicture.h"
#include "analysis/Quantities.h"
#include "touchstone/TraceNames.h"
#include "compare/ComparedAnalysis.h"
#include "compare/ComparedQuantities.h"
#include "compare/ComparedTable.h"
#include "compare/ComparedView.h"
#include "graph/Canvas.h"
#include "graph/Render.h"
#include "netmath/TraceTable.h"

namespace {

// Passes the string's own length, so the conversion stops at its end rather than at a null byte.
QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The widgets that make up the picture, in the window's stacking order.
std::vector<const QWidget*> PictureParts(const TForm1& form) {
  // PaintParts paints in this order, so the titles, unit label and axis labels land on top of the
  // two graph images.
  std::vector<const QWidget*> parts = {form.ImageA, form.ImageB, form.LabelATitle,
                                       form.LabelBTitle, form.LabelFrequencyUnit};
  for (const QLabel* label : form.XLabels) parts.push_back(label);
  for (const QLabel* label : form.YLabels) parts.push_back(label);
  return parts;
}

// The picture's size: the graph area, and the legend's margin under it
// while files are compared.
QSize PictureSize(const std::vector<CLegendEntry>& legend) {
  // The height is 577 plus the legend's margin at three entries per row, so the picture only grows
  // when files are compared.
  return {kPictureWidth, kPictureHeight + LegendHeight(legend.size(), kPictureLegendPerRow)};
}

// Draws the labels (and, for a raster picture, the graph images) as the
// window paints them, shifted so that the graph area's corner is (0, 0);
// then the legend of the compared files in the margin under the graphs.
void PaintParts(const TForm1& form, QPainter& painter, bool withImages) {
  // GraphArea is (200, 22, 600, 577) in window coordinates. Subtracting its corner from each
  // widget's position gives picture coordinates: ImageA at window (271, 45) lands at (71, 23).
  const QRect area = GraphArea();
  const std::vector<CLegendEntry> legend = form.ComparedLegendEntries();
  // The whole picture, legend margin included, is filled with the window background first. A
  // QImage's pixels start uninitialised, and the PDF page would otherwise show nothing behind the
  // labels.
  painter.fillRect(QRect(QPoint(0, 0), PictureSize(legend)), form.palette().color(QPalette::Window));
  painter.setFont(form.font());
  // The legend strip starts at y = 577, right under the graph area, and is as tall as PictureSize
  // added.
  PaintLegend(painter, QRect(0, kPictureHeight, kPictureWidth, LegendHeight(legend.size(), kPictureLegendPerRow)),
              legend, kPictureLegendPerRow);
  for (const QWidget* part : PictureParts(form)) {
    // For the PDF the two images are left out, and WriteGraphPdf draws the graphs as vector lines
    // in their place.
    if (!withImages && (part == form.ImageA || part == form.ImageB)) continue;
    // ClearGraphs parks unused axis labels at x 932 or y 704, both beyond the area's right (800)
    // and bottom (599) edges. The intersects test drops them along with hidden parts.
    if (part->isHidden() || !area.intersects(part->geometry())) continue;
    // render() paints the widget as its paint event does and changes nothing.
    const_cast<QWidget*>(part)->render(&painter, part->pos() - area.topLeft(), QRegion(),
                                       QWidget::DrawChildren);
  }
}

// A canvas that draws the graph onto a painter with the raster image's
// mapping, one line between pixel centres per LineTo: the PDF's graphs are
// the window's graphs as vector lines.
class CPainterCanvas final : public CCanvas {
 public:
  // `origin` is the graph image's top-left corner in picture coordinates; width and height give
  // the rectangle that FillWhite paints and that LineTo clips to.
  CPainterCanvas(QPainter& painter, QPoint origin, int width, int height)
      : painter_(painter), origin_(origin), width_(width), height_(height) {}

  // The plot size feeds Map. The defaults of 500 x 240 stay in force until DrawGraphs calls this.
  void SetMapping(int32_t plotWidth, int32_t plotHeight) override {
    plotWidth_ = plotWidth;
    plotHeight_ = plotHeight;
  }
  void FillWhite() override {
    painter_.fillRect(QRect(origin_, QSize(width_, height_)), Qt::white);
  }
  // A 1-unit pen with a square cap extends each end by half a unit, so a line's end point is
  // covered like a raster pixel.
  void SetPen(CColor color) override {
    QPen pen(QColor(color.R, color.G, color.B));
    pen.setWidthF(1.0);
    pen.setCapStyle(Qt::SquareCap);
    painter_.setPen(pen);
  }
  void MoveTo(int32_t x, int32_t y) override { at_ = Map(x, y); }
  // The clip is set and restored around each line, because both canvases and the labels share one
  // painter; leaving it set would clip everything drawn afterwards to this image.
  void LineTo(int32_t x, int32_t y) override {
    const QPointF to = Map(x, y);
    painter_.save();
    painter_.setClipRect(QRect(origin_, QSize(width_, height_)));
    painter_.drawLine(at_, to);
    painter_.restore();
    at_ = to;
  }

 private:
  // Plot (x, y) -> the centre of pixel (round(x W / 500), round(H - y H / 500)).
  QPointF Map(int32_t x, int32_t y) const {
    // floor((2a + 500) / 1000) is a / 500 rounded half up. With the default mapping, x = 250 gives
    // floor(250.5) = 250. y = 500 gives row 0 and y = 1 gives floor(240.02) = 240, so a cursor
    // from y 1 to 500 spans all 241 rows.
    const double column = std::floor((2.0 * x * plotWidth_ + 500.0) / 1000.0);
    const double row = std::floor((2.0 * (500.0 - y) * plotHeight_ + 500.0) / 1000.0);
    return {origin_.x() + column + 0.5, origin_.y() + row + 0.5};
  }

  QPainter& painter_;
  QPoint origin_;
  int width_, height_;
  int32_t plotWidth_ = 500, plotHeight_ = 240;
  QPointF at_;
};

// The PNG is the same raster picture GraphPicture returns, so it matches the window pixel for
// pixel.
bool WritePng(const TForm1& form, const std::string& path) { return WritePngImage(GraphPicture(form), path); }

}  // namespace

// The graph images sit at window x 271, which is 71 pixels into this area.
QRect GraphArea() { return {200, 22, kPictureWidth, kPictureHeight}; }

QImage GraphPicture(const TForm1& form) {
  QImage picture(PictureSize(form.ComparedLegendEntries()), QImage::Format_RGB32);
  QPainter painter(&picture);
  PaintParts(form, painter, true);
  return picture;
}

bool WriteGraphPdf(const TForm1& form, const std::string& path) {
  QPdfWriter pdf(FromLocal(path));
  pdf.setCreator(QStringLiteral("Quelvora"));
  // At 72 dots per inch one pixel is one point, so the page size in points equals PictureSize's
  // pixels and the window's coordinates carry over unchanged.
  pdf.setResolution(72);  // one point per pixel of the window
  pdf.setPageSize(QPageSize(QSizeF(PictureSize(form.ComparedLegendEntries())), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  // begin fails when Qt cannot open the output file; nothing is written and false is returned.
  if (!painter.begin(&pdf)) return false;
  PaintParts(form, painter, false);

  const QRect area = GraphArea();
  const auto origin = [&area](const QWidget* image) { return image->pos() - area.topLeft(); };
  CPainterCanvas canvasA(painter, origin(form.ImageA), form.ImageA->width(), form.ImageA->height());
  CPainterCanvas canvasB(painter, origin(form.ImageB), form.ImageB->width(), form.ImageB->height());
  // With no shown traces the window's rasters are white (ClearGraphs), so the PDF shows two white
  // rectangles and no cursor.
  if (form.ShownTraceCount == 0) {
    canvasA.FillWhite();
    canvasB.FillWhite();
  } else {
    const std::vector<uint8_t> marks = form.ReadMarks();
    const CComparedUnderlay compared(form.Compared, *form.Touchstone, marks);
    // The returned axis labels are ignored here, because PaintParts already drew the label widgets
    // as the window placed them.
    DrawGraphs(*form.Touchstone, marks, *form.GraphConfA, *form.GraphConfB, form.ScreenLocale(),
               canvasA, canvasB, form.Compared.Empty() ? nullptr : &compared);
    // The cursor is redrawn as DrawCursor draws it: a red line at the track bar's value, from plot
    // y 1 to 500. That value is used directly as plot x because the track bar's range is 0..500.
    const int32_t position = form.TrackBar1->value();
    for (CPainterCanvas* canvas : {&canvasA, &canvasB}) {
      canvas->SetPen(kRed);
      canvas->MoveTo(position, 1);
      canvas->LineTo(position, 500);
    }
  }
  // end reports whether the PDF was finished; the result is false if writing failed.
  return painter.end();
}

bool WriteShownTracesCsv(const TForm1& form, const std::string& path) {
  // The file is truncated and written in binary, so line endings are whatever the table writer
  // emits. A failed open returns false before anything is written.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return out && WriteComparedTraceTable(form.Compared, *form.Touchstone, form.ReadMarks(), out);
}

CExportSource ExportSourceOf(const TForm1& form, bool cursorMarker) {
  CExportSource source{*form.Touchstone, form.ReadMarks(), form.Compared, std::nullopt};
  // A cursor frequency is set only when it was asked for and traces are shown; the track bar
  // position is converted through graph A's X axis.
  if (cursorMarker && form.ShownTraceCount > 0) source.Cursor = form.PositionToFrequency(form.TrackBar1->value());
  return source;
}

CAnalysisPicture AnalysisPictureOf(const CExportSource& source, const CPlotRequest& request) {
  CAnalysisPicture picture;
  // A Smith chart draws the reflection traces alone: the others need no values.
  picture.Scene.Traces = TracesOfNetwork(source.Network, source.Marks, request.Kind == PlotKind::kSmith);
  // Compared files' traces follow the network's own, in the order ComparedAnalysisTraces gives
  // them.
  for (CAnalysisTrace& trace : ComparedAnalysisTraces(source.Compared, source.Network, source.Marks))
    picture.Scene.Traces.push_back(std::move(trace));
  picture.Scene.Request = request;
  picture.Scene.UnitText = FrequencyUnitText(source.Network.FrequencyUnit);
  picture.Scene.Reference = source.Network.Reference;
  picture.Scene.Cursor = source.Cursor;
  return picture;
}

namespace {

bool EndsWithPdf(const std::string& path) {
  // Case-insensitive: "plot.PDF" counts. Names shorter than four characters never do.
  return path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4)).toLower() == QLatin1String(".pdf");
}

// The format follows the target name, not `path`: WriteOutputs passes the temporary file from
// COutputFiles::Add as `path`.
bool WriteAnalysisPicture(CAnalysisPicture picture, const std::string& target, const std::string& path) {
  const QSize size(kAnalysisPictureWidth, kAnalysisPictureHeight);
  if (EndsWithPdf(target)) return WriteAnalysisPdf(picture, size, path);
  return WritePngImage(RenderAnalysisImage(picture, size), path);
}

bool WriteCsv(const CExportSource& source, const CQuantity* quantity, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Without a quantity this writes the same table as WriteShownTracesCsv. With one, each marked
  // trace's quantity is written plus one column per compared file.
  if (quantity == nullptr) return WriteComparedTraceTable(source.Compared, source.Network, source.Marks, out);
  const std::vector<CAnalysisTrace> traces = TracesOfNetwork(source.Network, source.Marks);
  return WriteQuantityTable(traces, *quantity, FrequencyUnitText(source.Network.FrequencyUnit), out,
                            ComparedQuantityColumns(source.Compared, source.Network, source.Marks, *quantity));
}

using CWrite = std::function<bool(const std::string&)>;
// Target is a reference into CExportTargets, so the targets must outlive every COutput built from
// them. Both callers keep them alive until WriteOutputs returns.
struct COutput {
  const std::string& Target;
  CWrite Write;
};

// The outputs that need no window, in the order they are written.
std::vector<COutput> SourceOutputs(const CExportSource& source, const CExportTargets& targets) {
  // The rectangular plot shows the chosen quantity, or dB when none is given.
  const CPlotRequest plot{PlotKind::kRectangular, targets.Quantity ? targets.Quantity->Id : QuantityId::kDb};
  return {
      {targets.Csv, [&source, &targets](const std::string& path) { return WriteCsv(source, targets.Quantity, path); }},
      {targets.Smith,
       [&source, &targets](const std::string& path) {
         // The Smith chart ignores Quantity and always gets the Smith request.
         return WriteAnalysisPicture(AnalysisPictureOf(source, {PlotKind::kSmith, QuantityId::kDb}), targets.Smith,
                                     path);
       }},
      {targets.Plot,
       [&source, &targets, plot](const std::string& path) {
         return WriteAnalysisPicture(AnalysisPictureOf(source, plot), targets.Plot, path);
       }},
  };
}

// Writes every output with a target, all or none.
bool WriteOutputs(const std::vector<COutput>& outputs, std::string& error) {
  COutputFiles files;
  for (const COutput& output : outputs) {
    // An empty target means the output is not wanted.
    if (output.Target.empty()) continue;
    // Each output is written to a temporary name first. An empty name stops the loop, leaving the
    // outcome to Commit.
    const std::string temporary = files.Add(output.Target);
    if (temporary.empty()) break;
    // errno is cleared so a value left over from an earlier call is not reported. A failure that
    // sets no errno gets the generic reason.
    errno = 0;
    if (!output.Write(temporary)) {
      files.Fail(output.Target, errno != 0 ? std::strerror(errno) : "the file could not be written");
      break;
    }
  }
  // Commit decides the all-or-none result over every file added so far; its Error text is handed
  // back on failure.
  if (files.Commit()) return true;
  error = files.Error();
  return false;
}

}  // namespace

bool ExportAll(const TForm1& form, const CExportTargets& targets, std::string& error) {
  // The source is built once, so every output shares the same marks and cursor frequency.
  const CExportSource source = ExportSourceOf(form, targets.CursorMarker);
  std::vector<COutput> outputs = {
      {targets.Png, [&](const std::string& path) { return WritePng(form, path); }},
      {targets.Pdf, [&](const std::string& path) { return WriteGraphPdf(form, path); }},
  };
  // Order of writing: PNG, PDF, then CSV, Smith and Plot.
  for (COutput& output : SourceOutputs(source, targets)) outputs.push_back(std::move(output));
  return WriteOutputs(outputs, error);
}

bool ExportWithoutWindow(const CExportSource& source, const CExportTargets& targets, std::string& error) {
  return WriteOutputs(SourceOutputs(source, targets), error);
}
