// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/AnalysisPicture.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/Derived.h"
#include "analysis/PlotRaster.h"
#include "analysis/Smith.h"
#include "graph/PngFile.h"

namespace {

// Distinct, colour-blind-friendly hues; the cursor keeps pure red to itself.
// Eleven of them, a prime count: the reflection traces of an N-port are
// traces 0, N+1, 2(N+1), ..., so with ten colours those of a 4-port (0, 5,
// 10, 15) came out in two colours; with eleven they differ for every port
// count up to 9.
constexpr QRgb kPalette[] = {0x1f77b4, 0x2ca02c, 0x9467bd, 0xff7f0e, 0x17becf, 0x8c564b,
                             0xe377c2, 0x7f7f7f, 0xbcbd22, 0x393b79, 0x637939};

// Pale lines for the grid, a darker frame for the unit circle, the polar rim and the plot
// rectangle, grey labels, and a light blue reserved for the dashed admittance curves of the Smith
// chart.
const QColor kGridColor{210, 214, 220};
const QColor kFrameColor{120, 126, 134};
const QColor kLabelColor{90, 96, 104};
const QColor kAdmittanceColor{150, 180, 215};
const QColor kMarkerColor{30, 30, 30};
// When the pixel lines of all traces together hold more points than this, PaintBase drops
// antialiasing and, on a plain 32-bit image, writes the traces straight into its pixels.
constexpr std::size_t kSmoothLinePoints = 40000;
// Up to this many points in total, traces are stroked 1.6 pixels wide; above it, 1.0. For example,
// 10000 points give antialiased 1.0-pixel lines, and 50000 give plain lines.
constexpr std::size_t kWideLinePoints = 8000;
// LegendBox and PaintLegend both use this row height, so the box always fits its rows: three shown
// traces give 3 * 16 + 8 = 56 pixels.
constexpr double kLegendRowHeight = 16;

// Rectangular kinds get one set of margins, and the circular charts a more even one. Layout may
// widen the circular charts' right margin so the chart clears the legend.
CMargins MarginsOf(PlotKind kind) {
  if (IsRectangular(kind)) return {72, 34, 24, 44};
  return {44, 34, 44, 34};
}

// Converts the plot library's point to Qt's.
QPointF Q(CPointF point) { return {point.X, point.Y}; }

// "Step response", "Impedance profile (ohm)", "Impulse response (band-pass)".
QString TimeDomainTitle(const CPlotRequest& request) {
  // The step and impedance responses have fixed titles; only an impulse response falls through to
  // the band-pass choice below.
  switch (request.TimeDomain.Response) {
    case TimeDomainResponse::kStep: return QStringLiteral("Step response");
    case TimeDomainResponse::kImpedance: return QStringLiteral("Impedance profile (\u03a9)");
    case TimeDomainResponse::kImpulse: break;
  }
  return request.TimeDomain.BandPass ? QStringLiteral("Impulse response (band-pass)")
                                     : QStringLiteral("Impulse response");
}

// Converts UTF-8 text to a QString using the string's own length, not a terminating zero.
QString Local(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Each complex point is mapped with its real part as x and its imaginary part as y, and the whole
// curve is drawn as one polyline. PaintSmithGrid uses this for its grid curves.
void DrawCurve(QPainter& painter, const CAffineMap& map, const std::vector<CComplex>& points) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const CComplex& point : points) polygon << Q(map(point.real(), point.imag()));
  painter.drawPolyline(polygon);
}

// Every run as a polyline, handed to Qt in pieces of a fixed buffer (each
// piece starts where the one before ended), so that a redraw allocates nothing.
void DrawLines(QPainter& painter, const CPolylines& lines) {
  // The start index advances by kPiece - 1, so the last point of one piece is drawn again as the
  // first of the next and the line has no gap. A run of 2500 points gives pieces starting at 0,
  // 1023 and 2046, of 1024, 1024 and 454 points.
  constexpr std::size_t kPiece = 1024;
  QPointF piece[kPiece];
  std::size_t start = 0;
  for (std::size_t end : lines.RunEnds) {
    // A run of one point would make no polyline, so it is drawn as a dot. An empty run draws
    // nothing, because the inner loop does not start.
    if (end - start == 1) painter.drawPoint(Q(lines.Points[start]));
    for (std::size_t from = start; from + 1 < end; from += kPiece - 1) {
      const std::size_t count = std::min(kPiece, end - from);
      for (std::size_t i = 0; i < count; ++i) piece[i] = Q(lines.Points[from + i]);
      painter.drawPolyline(piece, static_cast<int>(count));
    }
    start = end;
  }
}

// The pixels under a painter that draws onto a plain 32-bit image without
// rotation or shear, for drawing long traces directly: the buffer, the
// transform from picture pixels to its pixels, and the clip (the whole
// image, or `area` when given). False for a PDF, a pixmap or a clip
// already set by the caller: those take the painter's own lines.
bool RasterTarget(QPainter& painter, const QRectF* area, CPixelBuffer& buffer, CPixelTransform& transform,
                  CPixelClip& clip) {
  // Only a painter on a QImage with no clip of its own qualifies; anything else returns false
  // before any output parameter is written.
  if (painter.device()->devType() != QInternal::Image || painter.hasClipping()) return false;
  QImage& image = *static_cast<QImage*>(painter.device());
  // These three formats all hold one 32-bit word per pixel, which is what the pixel buffer
  // assumes.
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return false;
  const QTransform device = painter.deviceTransform();
  // Identity, translation and scaling pass; rotation, shear or projection fall back to Qt's lines.
  if (device.type() > QTransform::TxScale) return false;
  // The row stride is given in pixels, so the byte count per line is divided by the four bytes of
  // a pixel.
  buffer = {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(), image.bytesPerLine() / 4};
  // A picture point (x, y) lands on pixel (m11 * x + dx, m22 * y + dy). On a display with a pixel
  // ratio of 2, m11 and m22 are 2.
  transform = {device.m11(), device.m22(), device.dx(), device.dy()};
  clip = {0, 0, image.width(), image.height()};
  if (area != nullptr) {
    // toAlignedRect takes the smallest integer rectangle that covers the mapped area. QRect's
    // right() and bottom() are the last pixels inside it, so one is added to each to give
    // exclusive edges: an area from x 10.5 to 20.2 becomes 10 up to 21.
    const QRect pixels = device.mapRect(*area).toAlignedRect();
    clip = {pixels.left(), pixels.top(), pixels.right() + 1, pixels.bottom() + 1};
  }
  return true;
}

// A copy of the painter's font at the given pixel size; the painter's own font is left as it is.
QFont SmallFont(const QPainter& painter, int pixels) {
  QFont font = painter.font();
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

// Colours repeat every eleven traces, so trace 11 takes the colour of trace 0. The colour follows
// the trace's index, not its row in the legend, so hiding a trace changes no other trace's colour.
QColor TraceColor(std::size_t index) { return QColor::fromRgb(kPalette[index % std::size(kPalette)]); }

// The series are worked out from Scene only while seriesValid_ is false. After that the same
// vector is returned, reflecting Scene as it was when it was filled.
const std::vector<CPlotSeries>& CAnalysisPicture::Series() {
  if (!seriesValid_) {
    SeriesOfAll(Scene.Request, Scene.Traces, series_);
    seriesValid_ = true;
  }
  return series_;
}

// Adds up the Shown flags of all series.
std::size_t CAnalysisPicture::ShownCount() {
  std::size_t count = 0;
  for (const CPlotSeries& series : Series()) count += series.Shown;
  return count;
}

// Scene.Traces[t] is taken to be the trace behind series[t]. The box is as wide as the widest
// shown name at 11 pixels plus 38, which covers the colour sample and the padding, and it stands 8
// pixels from the top and right edges. With a 100-pixel name, three rows and an 800-pixel width,
// it is 138 by 56 pixels with its left edge at 654. With nothing shown, it is an empty rectangle.
QRectF CAnalysisPicture::LegendBox(QSize size, const QFont& font) {
  const std::vector<CPlotSeries>& series = Series();
  QFont small = font;
  small.setPixelSize(11);
  const QFontMetricsF metrics(small);
  double width = 0;
  int rows = 0;
  for (std::size_t t = 0; t < series.size(); ++t) {
    if (!series[t].Shown) continue;
    width = std::max(width, metrics.horizontalAdvance(Local(Scene.Traces[t].Name)));
    ++rows;
  }
  if (rows == 0) return {};
  const double boxWidth = width + 38, boxHeight = rows * kLegendRowHeight + 8;
  return {size.width() - boxWidth - 8, 8, boxWidth, boxHeight};
}

// Only the circular kinds have their right margin adjusted for the legend; rectangular plots keep
// the fixed margins.
CPlotLayout CAnalysisPicture::Layout(QSize size) {
  const PlotKind kind = Scene.Request.Kind;
  CMargins margins = MarginsOf(kind);
  if (!IsRectangular(kind)) margins.Right = ChartRightMargin(size, margins);
  return LayoutPlot(kind, Series(), size.width(), size.height(), margins);
}

// The legend stands in the top right corner. Where it would cover the labels
// round the rim (long names of compared files: "j100" hid under
// "compare_sim_75.s2p: S11"), the chart moves left, and shrinks only as far
// as it must, by a right margin just wide enough.
double CAnalysisPicture::ChartRightMargin(QSize size, const CMargins& margins) {
  // The box is measured with a default font at 11 pixels, so the result does not depend on the
  // font of the painter that will draw it.
  const QRectF box = LegendBox(size, QFont());
  if (box.isEmpty()) return margins.Right;
  const double innerHeight = size.height() - margins.Top - margins.Bottom;
  // The right margin grows in steps of 2 pixels, and the chart is fitted again each time, until
  // the chart and its labels no longer reach the legend box. The loop stops once the margin would
  // put the chart's right edge at the box's left edge.
  for (double right = margins.Right; right < size.width() - box.left() + margins.Right; right += 2) {
    const CSmithFrame frame =
        FitSmithFrame(margins.Left, margins.Top, std::max(1.0, size.width() - margins.Left - right),
                      std::max(1.0, innerHeight), 0.0);
    // The rim labels stand outside the circle. With the base right margin of 44 the reach is the
    // radius plus 30.
    const double reach = frame.Radius + margins.Right - 14;  // the rim and its labels
    // Clamping the centre into the box gives the box's point nearest the centre. With the centre
    // at (300, 250), a box from x 654 and y 8 to 64, and a reach of 230, the nearest point is
    // (654, 64). It is about 400 pixels away, so the first margin tried already fits.
    const double dx = std::clamp(frame.CentreX, box.left(), box.right()) - frame.CentreX;
    const double dy = std::clamp(frame.CentreY, box.top(), box.bottom()) - frame.CentreY;
    if (dx * dx + dy * dy >= reach * reach) return right;
  }
  // The chart still touches the legend at every margin tried, so the widest margin is used.
  return size.width() - box.left() + margins.Right;
}

// A white disc is filled first. Then the grid curves are drawn: the unit circle 1.4 pixels wide in
// the frame colour, admittance curves dashed, and the rest in the plain grid colour.
void CAnalysisPicture::PaintSmithGrid(QPainter& painter, const CPlotLayout& layout) {
  painter.setBrush(Qt::white);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(layout.Circle.CentreX, layout.Circle.CentreY), layout.Circle.Radius,
                      layout.Circle.Radius);
  painter.setBrush(Qt::NoBrush);
  for (const CSmithCurve& curve : SmithGrid(Scene.Admittance)) {
    const bool admittance = curve.Kind == SmithCurveKind::kConductance || curve.Kind == SmithCurveKind::kSusceptance;
    QPen pen(curve.Kind == SmithCurveKind::kUnitCircle ? kFrameColor : admittance ? kAdmittanceColor : kGridColor);
    pen.setWidthF(curve.Kind == SmithCurveKind::kUnitCircle ? 1.4 : 1.0);
    if (admittance) pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    DrawCurve(painter, layout.Map, curve.Points);
  }
  painter.setFont(SmallFont(painter, 10));
  painter.setPen(kLabelColor);
  const QFontMetricsF metrics(painter.font());
  for (const CSmithLabel& label : SmithLabels(Scene.Reference)) {
    const QString text = Local(label.Text);
    const QPointF at = Q(layout.Map(label.At.real(), label.At.imag()));
    const double width = metrics.horizontalAdvance(text);
    if (label.OnRim) {
      // Outside the rim, along the line from the centre.
      const double angle = std::atan2(label.At.imag(), label.At.real());
      // Screen y grows downward, so the sine is subtracted. A label is pushed 14 pixels outward
      // horizontally and 12 vertically along its angle.
      const QPointF out(at.x() + 14 * std::cos(angle), at.y() - 12 * std::sin(angle));
      painter.drawText(QRectF(out.x() - width / 2 - 2, out.y() - 7, width + 4, 14), Qt::AlignCenter, text);
    } else {
      // Labels inside the chart stand to the left of and above their point, aligned to its right
      // and bottom.
      painter.drawText(QRectF(at.x() - width - 3, at.y() - 14, width + 2, 13), Qt::AlignRight | Qt::AlignBottom,
                       text);
    }
  }
  painter.setFont(SmallFont(painter, 11));
  // The reference impedance caption is placed toward the lower right of the circle, 0.55 of the
  // radius right of the centre and 0.85 below it.
  const QString caption = QStringLiteral("Z\u2080 = %1 \u03a9").arg(Local(ReferenceText(Scene.Reference)));
  painter.drawText(QRectF(layout.Circle.CentreX + layout.Circle.Radius * 0.55,
                          layout.Circle.CentreY + layout.Circle.Radius * 0.85, layout.Circle.Radius, 20),
                   Qt::AlignLeft | Qt::AlignVCenter, caption);
}

void CAnalysisPicture::PaintPolarGrid(QPainter& painter, const CPlotLayout& layout) {
  const QPointF centre(layout.Circle.CentreX, layout.Circle.CentreY);
  const double radius = layout.Circle.Radius;
  painter.setBrush(Qt::white);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, radius, radius);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kGridColor, 1.0));
  // Ring values come from the nice ticks between 0 and the outer magnitude. Only those strictly
  // inside are drawn as rings, because the outer one is the rim drawn below.
  const CTicks rings = NiceTicks(0.0, layout.Outer, 4);
  for (double ring : rings.Values)
    if (ring > 0.0 && ring < layout.Outer) painter.drawEllipse(centre, radius * ring / layout.Outer, radius * ring / layout.Outer);
  // Spokes are drawn every 30 degrees, counter-clockwise from the positive x axis.
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const double angle = degrees * M_PI / 180.0;
    painter.drawLine(centre, centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle)));
  }
  painter.setPen(QPen(kFrameColor, 1.4));
  painter.drawEllipse(centre, radius, radius);
  painter.setFont(SmallFont(painter, 10));
  painter.setPen(kLabelColor);
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const double angle = degrees * M_PI / 180.0;
    const QPointF at = centre + QPointF((radius + 16) * std::cos(angle), -(radius + 12) * std::sin(angle));
    painter.drawText(QRectF(at.x() - 20, at.y() - 7, 40, 14), Qt::AlignCenter,
                     QStringLiteral("%1\u00b0").arg(degrees > 180 ? degrees - 360 : degrees));
  }
  for (double ring : rings.Values) {
    if (ring <= 0.0) continue;
    // Each ring's value is written just below the horizontal axis, right-aligned to end 2 pixels
    // inside its ring.
    const double x = centre.x() + radius * ring / layout.Outer;
    painter.drawText(QRectF(x - 30, centre.y() + 1, 28, 13), Qt::AlignRight | Qt::AlignTop,
                     Local(TickText(ring, rings.Step)));
  }
}

void CAnalysisPicture::PaintRectangularGrid(QPainter& painter, const CPlotLayout& layout) {
  const QRectF area(layout.Left, layout.Top, layout.Width, layout.Height);
  painter.fillRect(area, Qt::white);
  const bool time = layout.Kind == PlotKind::kTimeDomain;
  const CQuantity& quantity = QuantityOf(Scene.Request.Quantity);
  // Frequency-domain values get a unit scale chosen from the larger magnitude of the two Y tick
  // bounds; the time domain keeps the default scale.
  const CUnitScale scale = time ? CUnitScale{}
                                : ScaleForUnit(quantity.Unit, std::max(std::abs(layout.YTicks.Low),
                                                                       std::abs(layout.YTicks.High)));
  painter.setFont(SmallFont(painter, 10));
  for (double x : layout.XTicks.Values) {
    // Only the x coordinate of the map is used here, so the y given is irrelevant.
    const double px = layout.Map(x, 0).X;
    painter.setPen(QPen(kGridColor, 1.0));
    painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    painter.setPen(kLabelColor);
    painter.drawText(QRectF(px - 40, area.bottom() + 4, 80, 14), Qt::AlignHCenter | Qt::AlignTop,
                     Local(TickText(x, layout.XTicks.Step)));
  }
  for (double y : layout.YTicks.Values) {
    const double py = layout.Map(0, y).Y;
    painter.setPen(QPen(kGridColor, 1.0));
    painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    painter.setPen(kLabelColor);
    // Each value label fills the strip from the left edge to 6 pixels before the plot area,
    // right-aligned. It shows the tick divided by the scale factor, and the step is divided the
    // same way so the label keeps the right number of digits.
    painter.drawText(QRectF(0, py - 7, area.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                     Local(TickText(y / scale.Factor, layout.YTicks.Step / scale.Factor)));
  }
  painter.setPen(QPen(kFrameColor, 1.0));
  painter.drawRect(area);
  painter.setFont(SmallFont(painter, 11));
  painter.setPen(kLabelColor);
  // Frequency plots name their unit; a time-domain plot shows distance in metres when the request
  // asks for distance, else time in nanoseconds.
  const QString xTitle = !time                   ? QStringLiteral("Frequency (%1)").arg(Local(Scene.UnitText))
                         : Scene.Request.Distance ? QStringLiteral("Distance (m)")
                                                  : QStringLiteral("Time (ns)");
  painter.drawText(QRectF(area.left(), area.bottom() + 20, area.width(), 18), Qt::AlignCenter, xTitle);
  QString title = time ? TimeDomainTitle(Scene.Request) : QString::fromUtf8(quantity.Label);
  if (!scale.Unit.empty()) title += QStringLiteral(" (%1)").arg(Local(scale.Unit));
  painter.drawText(QRectF(area.left(), 8, area.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// The box comes from LegendBox, so the rows here are the same ones that sized it. Row r is centred
// at top + 4 + 16r + 8, so row 0 is 12 pixels below the box top.
void CAnalysisPicture::PaintLegend(QPainter& painter, QSize size) {
  const std::vector<CPlotSeries>& series = Series();
  const QRectF box = LegendBox(size, painter.font());
  if (box.isEmpty()) return;
  painter.setFont(SmallFont(painter, 11));
  const double rowHeight = kLegendRowHeight, width = box.width() - 38;
  painter.setPen(QPen(QColor(200, 204, 210), 1.0));
  // An alpha of 230 keeps the box nearly opaque over the traces it covers.
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawRoundedRect(box, 3, 3);
  painter.setBrush(Qt::NoBrush);
  int row = 0;
  for (std::size_t t = 0; t < series.size(); ++t) {
    if (!series[t].Shown) continue;
    const double y = box.top() + 4 + row * rowHeight + rowHeight / 2;
    painter.setPen(QPen(TraceColor(t), 2.0));
    painter.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 26, y));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRectF(box.left() + 32, y - 8, width + 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     Local(Scene.Traces[t].Name));
    ++row;
  }
}

void CAnalysisPicture::PaintGrid(QPainter& painter, const CPlotLayout& layout, QSize size) {
  // Save and restore keep the grid's pens, brushes, fonts and render hints from leaking to the
  // caller.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The whole picture gets the light grey background first; each grid then fills only its own
  // chart area with white.
  painter.fillRect(QRect(QPoint(0, 0), size), QColor(246, 247, 249));
  switch (layout.Kind) {
    case PlotKind::kSmith: PaintSmithGrid(painter, layout); break;
    case PlotKind::kPolar: PaintPolarGrid(painter, layout); break;
    case PlotKind::kRectangular:
    case PlotKind::kTimeDomain: PaintRectangularGrid(painter, layout); break;
  }
  painter.restore();
}

namespace {

// Everything the grid's picture depends on, as text.
std::string GridKey(const CAnalysisScene& scene, const CPlotLayout& layout, QSize size, qreal ratio) {
  // %.17g writes each double with enough digits to tell any two values apart, so any change in the
  // map, the ticks or the outer magnitude gives a new key.
  char key[512];
  std::snprintf(key, sizeof key, "%d %d %g %d %d %d %.17g %s %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g",
                size.width(), size.height(), ratio, static_cast<int>(layout.Kind), scene.Admittance ? 1 : 0,
                static_cast<int>(scene.Request.Quantity), scene.Reference, scene.UnitText.c_str(), layout.Map.OffsetX,
                layout.Map.OffsetY, layout.Map.ScaleX, layout.Map.ScaleY, layout.Outer, layout.XTicks.Low,
                layout.XTicks.High, layout.XTicks.Step, layout.YTicks.Low, layout.YTicks.Step);
  return key;
}

}  // namespace

void CAnalysisPicture::PaintBase(QPainter& painter, QSize size, bool keepGrid) {
  painter.save();
  // The layout is computed again on each paint from the current series and the given size.
  const CPlotLayout layout = Layout(size);
  // Onto an image or a pixmap the grid comes from its cache; a PDF gets it
  // as vector lines.
  const int type = painter.device()->devType();
  if (keepGrid && (type == QInternal::Image || type == QInternal::Pixmap)) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    const std::string key = GridKey(Scene, layout, size, ratio);
    if (grid_.Key != key || grid_.Image.isNull()) {
      // The cache is sized in device pixels: a 400 by 300 picture at ratio 2 is held as 800 by
      // 600.
      grid_.Image = QImage(size * ratio, QImage::Format_RGB32);  // opaque: copied, not blended
      // With the ratio set, drawImage at (0, 0) covers exactly `size` logical pixels.
      grid_.Image.setDevicePixelRatio(ratio);
      QPainter gridPainter(&grid_.Image);
      // The cached grid's labels use the same font as the painter that receives it.
      gridPainter.setFont(painter.font());
      PaintGrid(gridPainter, layout, size);
      grid_.Key = key;
    }
    painter.drawImage(QPointF(0, 0), grid_.Image);
  } else {
    PaintGrid(painter, layout, size);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  const std::vector<CPlotSeries>& series = Series();
  // The clip is one pixel larger on each side than the plot area, so a trace lying on the frame is
  // not cut in half.
  const QRectF area = QRectF(layout.Left, layout.Top, layout.Width, layout.Height).adjusted(-1, -1, 1, 1);
  const bool rectangular = IsRectangular(layout.Kind);
  // lines_ is a member reused on every paint, so its vectors keep their capacity between redraws.
  std::vector<CPolylines>& lines = lines_;
  PixelLinesOfAll(series, layout.Map, layout.Kind, lines);
  // The count covers every entry of lines, shown or not, and chooses how all traces are drawn.
  std::size_t points = 0;
  for (const CPolylines& one : lines) points += one.Points.size();
  // Smooth lines while they stay few; noisy data that still jumps across the
  // picture after the reduction per pixel is drawn with plain one-pixel
  // lines, which keeps a redraw fast: straight into an image's pixels where
  // the painter draws onto one, else by Qt (a PDF). Long smooth lines are
  // one pixel wide, which Qt strokes far faster than wider ones.
  CPixelBuffer buffer;
  CPixelTransform transform;
  CPixelClip clip;
  // The direct path is clipped to the plot area for rectangular plots and to the whole image for
  // circular ones.
  if (points > kSmoothLinePoints && RasterTarget(painter, rectangular ? &area : nullptr, buffer, transform, clip)) {
    for (std::size_t t = 0; t < series.size(); ++t)
      if (series[t].Shown) DrawPolylines(buffer, clip, transform, lines[t], TraceColor(t).rgb());
  } else {
    // Without this clip, a trace running past the axes would be drawn over the margins and their
    // labels.
    if (rectangular) painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, points <= kSmoothLinePoints);
    const double width = points <= kWideLinePoints ? 1.6 : 1.0;
    for (std::size_t t = 0; t < series.size(); ++t) {
      if (!series[t].Shown) continue;
      QPen pen(TraceColor(t), width);
      pen.setJoinStyle(Qt::RoundJoin);
      pen.setCapStyle(Qt::RoundCap);
      painter.setPen(pen);
      DrawLines(painter, lines[t]);
    }
    // Antialiasing is turned back on and the clip removed, so the legend drawn next is smooth and
    // not cut off at the plot area.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipping(false);
  }
  // The legend comes after the traces, so it lies on top of them.
  PaintLegend(painter, size);
  painter.restore();
}

namespace {

// A marker's symbol centred on `at`, its number above right.
void DrawMarkerSymbol(QPainter& painter, QPointF at, const QColor& color, const QString& label) {
  painter.setPen(QPen(color, 1.5));
  painter.setBrush(Qt::white);
  // The cursor is told apart by its colour: it gets a circle of radius 4, and every other marker a
  // diamond reaching 5 pixels from its centre.
  if (color == kCursorColor) {
    painter.drawEllipse(at, 4.0, 4.0);
  } else {
    const QPointF diamond[] = {at + QPointF(0, -5), at + QPointF(5, 0), at + QPointF(0, 5), at + QPointF(-5, 0)};
    painter.drawPolygon(diamond, 4);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(color);
  // The number starts 5 pixels right of the point, in a 30 by 14 box whose top is 18 pixels above
  // it.
  painter.drawText(QRectF(at.x() + 5, at.y() - 18, 30, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
}

// The sprite's size and the pixel whose centre is the marker's place:
// room for the symbol (5 pixels and the pen round it) and the number.
constexpr int kSpriteWidth = 44, kSpriteHeight = 27, kSpriteX = 7, kSpriteY = 19;

}  // namespace

// Painting a circle and a number with smoothing costs far more than copying
// a small image: a cursor move on the Smith chart of a 4-port draws 16 of
// them, which took most of its time.
const QImage& CAnalysisPicture::MarkerSprite(const QPainter& painter, const QColor& color, const QString& label) {
  // The key holds the colour, the label, the pixel ratio and the font, so a sprite is reused only
  // where it would look the same. The search is linear over sprites_, and the returned reference
  // is used at once by PaintMarker.
  const qreal ratio = painter.device()->devicePixelRatioF();
  const QString key = QStringLiteral("%1 %2 %3 %4").arg(color.rgb()).arg(label).arg(ratio).arg(painter.font().key());
  for (const CMarkerSprite& sprite : sprites_)
    if (sprite.Key == key) return sprite.Image;
  QImage image(QSize(kSpriteWidth, kSpriteHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter spritePainter(&image);
  spritePainter.setRenderHint(QPainter::Antialiasing, true);
  spritePainter.setFont(painter.font());
  // The symbol is centred on the middle of pixel (7, 19). The diamond reaches from 2.5 to 12.5 in
  // x and from 14.5 to 24.5 in y, and the text from x 12.5 to 42.5 and from y 1.5, all inside the
  // 44 by 27 image.
  DrawMarkerSymbol(spritePainter, QPointF(kSpriteX + 0.5, kSpriteY + 0.5), color, label);
  // Painting is finished before the image is copied into the cache.
  spritePainter.end();
  sprites_.push_back({key, image});
  return sprites_.back().Image;
}

void CAnalysisPicture::PaintMarker(QPainter& painter, const CPlotLayout& layout, double f, const QColor& color,
                                   const QString& label) {
  const std::vector<CPlotSeries>& series = Series();
  // Pictures in pixels take the markers from their sprites; a PDF draws them.
  const bool raster = painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster;
  // A rectangular plot also gets a vertical line at the marker's frequency, but only while that
  // frequency lies within the X ticks' range. The cursor's line is solid and the other markers'
  // lines are dashed.
  if (layout.Kind == PlotKind::kRectangular && f >= layout.XTicks.Low && f <= layout.XTicks.High) {
    const double x = layout.Map(f, 0).X;
    QPen pen(color, 1.0);
    if (color != kCursorColor) pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(x, layout.Top), QPointF(x, layout.Top + layout.Height));
  }
  for (std::size_t t = 0; t < series.size(); ++t) {
    // Each trace that has a point at `f` gets its own symbol; traces that give none are skipped.
    const std::optional<CPointF> point = SeriesPointAt(Scene.Request, Scene.Traces[t], series[t], f);
    if (!point) continue;
    const QPointF at = Q(layout.Map(point->X, point->Y));
    if (raster) {
      // On the pixel that holds the marker's place, within half a pixel.
      painter.drawImage(QPointF(std::floor(at.x()) - kSpriteX, std::floor(at.y()) - kSpriteY),
                        MarkerSprite(painter, color, label));
    } else {
      DrawMarkerSymbol(painter, at, color, label);
    }
  }
}

void CAnalysisPicture::PaintOverlay(QPainter& painter, QSize size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(SmallFont(painter, 10));
  const CPlotLayout layout = Layout(size);
  for (std::size_t m = 0; m < Scene.Markers.size(); ++m)
    PaintMarker(painter, layout, Scene.Markers[m], kMarkerColor, QString::number(m + 1));
  // The cursor, labelled 0, is painted after the markers, so it lies on top of them.
  if (Scene.Cursor) PaintMarker(painter, layout, *Scene.Cursor, kCursorColor, QStringLiteral("0"));
  painter.restore();
}

std::optional<double> CAnalysisPicture::FrequencyAt(QSize size, QPointF pixel) {
  const CPlotLayout layout = Layout(size);
  const std::vector<CPlotSeries>& series = Series();
  if (layout.Kind == PlotKind::kTimeDomain) return std::nullopt;  // no frequency axis
  if (layout.Kind == PlotKind::kRectangular) {
    // Clicks up to 4 pixels outside the plot area still count.
    if (!QRectF(layout.Left, layout.Top, layout.Width, layout.Height).adjusted(-4, -4, 4, 4).contains(pixel))
      return std::nullopt;
    // The nearest sample in frequency of any shown trace.
    const double f = layout.Map.Inverse({pixel.x(), pixel.y()}).X;
    std::optional<double> best;
    for (std::size_t t = 0; t < series.size(); ++t) {
      if (!series[t].Shown || Scene.Traces[t].Size() == 0) continue;
      const std::span<const double> frequencies = Scene.Traces[t].FrequencySpan();
      const double candidate = frequencies[NearestSample(frequencies, f)];
      // The candidate nearest `f` across traces wins, and ties keep the earlier trace. With `f` at
      // 1.03 GHz, one trace offering 1.00 and another 1.05, the second wins, being 0.02 GHz away
      // against 0.03.
      if (!best || std::abs(candidate - f) < std::abs(*best - f)) best = candidate;
    }
    return best;
  }
  // On the circular charts the nearest plotted sample within 12 pixels of the click is taken, and
  // its trace's frequency at that sample is returned.
  const std::optional<CSampleHit> hit = NearestSampleTo(series, layout.Map, {pixel.x(), pixel.y()}, 12.0);
  if (!hit) return std::nullopt;
  return (*Scene.Traces[hit->Trace].Frequencies)[hit->Index];
}

QImage RenderAnalysisImage(CAnalysisPicture& picture, QSize size) {
  // A fresh opaque 32-bit image of `size`, painted by the picture's Paint.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  picture.Paint(painter, size, false);
  return image;
}

bool WriteAnalysisPdf(CAnalysisPicture& picture, QSize size, const std::string& path) {
  // At 72 dots per inch, with the page given in points and no margins, one picture unit is one
  // point and the page is exactly `size`.
  QPdfWriter pdf(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
  pdf.setCreator(QStringLiteral("Quelvora"));
  pdf.setResolution(72);
  pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  // A writer that cannot begin, for example on a path it cannot open, returns false. Otherwise the
  // result is whether the painter finished the document.
  if (!painter.begin(&pdf)) return false;
  picture.Paint(painter, size);
  return painter.end();
}

bool WritePngImage(const QImage& image, const std::string& path) {
  // Images of any other format are first converted to opaque RGB32, so any alpha channel is
  // dropped before writing. The stride is passed in pixels.
  const QImage opaque = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  return WritePngFile(path, reinterpret_cast<const uint32_t*>(opaque.constBits()), opaque.width(), opaque.height(),
                      opaque.bytesPerLine() / 4);
}
