// SPDX-License-Identifier: GPL-3.0-or-later
// The two controls the window needs beyond Qt's stock widgets: the port grid
// with its select-cell event, and a graph image that shows a raster buffer.
#pragma once

#include <QTableWidget>
#include <QWidget>

#include "graph/RasterImage.h"

class QMouseEvent;

// Gives a control its name: objectName and accessible description (for
// screen readers and automation); the accessible name stays its visible text.
void NameControl(QWidget* control, const char* name);

// A string grid addressed as (column, row) with one fixed header row and
// column: cell (c, 0) is the header of column c, (0, r) the header of row r,
// and (c, r) with c, r >= 1 a body cell.
//
// SelectCell fires each time the current cell is set to a body cell: a left
// click on a body cell (also the one already current, and each click of a
// double click) and a navigation key that moves the current cell onto a
// body cell. Header clicks and extending a range (drag, Shift) fire nothing.
class CPortGrid final : public QTableWidget {
  Q_OBJECT

 public:
  explicit CPortGrid(QWidget* parent);

  int ColCount() const { return columnCount() + 1; }
  int RowCount() const { return rowCount() + 1; }
  void SetColCount(int count);
  void SetRowCount(int count);
  // "" for a cell that does not exist.
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

 signals:
  void SelectCell(int col, int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyboardSearch(const QString&) override {}  // typing does not jump to cells

 private:
  void ClickBodyCell(QMouseEvent* event);
  QString corner_;
};

// A 501 x 241 graph image: paints its raster buffer, reports mouse presses
// in its own pixel coordinates.
class CGraphImage final : public QWidget {
  Q_OBJECT

 public:
  CGraphImage(QWidget* parent, CRasterImage* raster);
  CRasterImage& Raster() { return *raster_; }

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CRasterImage* raster_;
};
