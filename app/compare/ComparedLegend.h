// SPDX-License-Identifier: GPL-3.0-or-later
// The legend of the compared files: a short line in each file's colour and
// its name ("sim.s2p (75 Ω)" for another reference), in rows under the
// graphs. The window shows it in a strip under its controls while files are
// compared; pictures of the graphs carry it in a margin under the graphs.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

struct CLegendEntry {
  QColor Color;
  QString Text;
};

inline constexpr int kLegendRowHeight = 16;
inline constexpr int kLegendPadding = 4;

// Height of a legend of `count` entries, `perRow` to a row; 0 for none.
int LegendHeight(std::size_t count, int perRow);

// Paints the entries into `area`, row by row, each entry 1 / perRow of the
// width: a 20-pixel line in its colour, then its text (elided to fit).
void PaintLegend(QPainter& painter, const QRect& area, const std::vector<CLegendEntry>& entries,
                 int perRow);

class CComparedLegend final : public QWidget {
 public:
  static constexpr int kPerRow = 4;
  explicit CComparedLegend(QWidget* parent);
  void SetEntries(std::vector<CLegendEntry> entries);
  const std::vector<CLegendEntry>& Entries() const { return entries_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<CLegendEntry> entries_;
};
