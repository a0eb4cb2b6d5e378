// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/compare/ComparedLegend.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStringList>

// Rows are count divided by perRow, rounded up: 5 entries at 2 per row give 3 rows, so the height
// is 3 row heights plus padding above and below. No entries, or a perRow of zero or less, gives 0,
// the same cases in which PaintLegend draws nothing.
int LegendHeight(std::size_t count, int perRow) {
  if (count == 0 || perRow <= 0) return 0;
  const int rows = static_cast<int>((count + static_cast<std::size_t>(perRow) - 1) /
                                    static_cast<std::size_t>(perRow));
  return rows * kLegendRowHeight + 2 * kLegendPadding;
}

void PaintLegend(QPainter& painter, const QRect& area, const std::vector<CLegendEntry>& entries,
                 int perRow) {
  if (entries.empty() || perRow <= 0) return;
  constexpr int kLine = 20, kGap = 6;
  // Each column gets an equal share of the width; entry i goes in column i % perRow and row i /
  // perRow, filling each row from the left.
  const int width = area.width() / perRow;
  const QFontMetrics metrics(painter.font());
  // Saving and restoring the painter keeps the caller's pen unchanged after the colored samples.
  painter.save();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int column = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
    const int left = area.left() + kLegendPadding + column * width;
    const int top = area.top() + kLegendPadding + row * kLegendRowHeight;
    const int middle = top + kLegendRowHeight / 2;
    QPen pen(entries[i].Color);
    pen.setWidth(2);
    painter.setPen(pen);
    painter.drawLine(left, middle, left + kLine, middle);
    painter.setPen(Qt::black);
    const int textLeft = left + kLine + kGap;
    // The text width leaves room for the line sample, the gaps and the padding; names are
    // shortened in the middle, so both ends of a long name stay visible.
    const int textWidth = width - kLine - 2 * kGap - kLegendPadding;
    painter.drawText(QRect(textLeft, top, textWidth, kLegendRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(entries[i].Text, Qt::ElideMiddle, textWidth));
  }
  painter.restore();
}

CComparedLegend::CComparedLegend(QWidget* parent) : QWidget(parent) {}

void CComparedLegend::SetEntries(std::vector<CLegendEntry> entries) {
  entries_ = std::move(entries);
  QStringList texts;
  for (const CLegendEntry& entry : entries_) texts << entry.Text;
  // The full texts go into the accessible name and the tooltip, since the painted names may be
  // shortened.
  setAccessibleName(texts.join(QStringLiteral(", ")));  // what it shows
  setToolTip(texts.join(QStringLiteral("\n")));          // names elided on screen in full
  update();
}

void CComparedLegend::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintLegend(painter, rect(), entries_, kPerRow);
}
