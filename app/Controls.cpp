// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

void NameControl(QWidget* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  control->setAccessibleDescription(QString::fromLatin1(name));
}

// ---- CPortGrid -------------------------------------------------------------

namespace {

// Paints every cell on white, with or without an item behind it.
class CWhiteCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->fillRect(option.rect, Qt::white);
    QStyledItemDelegate::paint(painter, option, index);
  }
};

}  // namespace

CPortGrid::CPortGrid(QWidget* parent) : QTableWidget(parent) {
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setMinimumSectionSize(8);
    header->setDefaultSectionSize(24);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
  }
  horizontalHeader()->setFixedHeight(24);
  verticalHeader()->setFixedWidth(24);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  // Like a string grid: white cells on the window's colour beyond the last cell.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, colours.color(QPalette::Window));
  setPalette(colours);
  setItemDelegate(new CWhiteCellDelegate(this));
}

// New header cells are empty: without an item of its own, a Qt header would
// number its sections by itself.
void CPortGrid::SetColCount(int count) {
  const int old = columnCount();
  setColumnCount(count > 1 ? count - 1 : 0);
  for (int i = old; i < columnCount(); ++i) setHorizontalHeaderItem(i, new QTableWidgetItem());
}

void CPortGrid::SetRowCount(int count) {
  const int old = rowCount();
  setRowCount(count > 1 ? count - 1 : 0);
  for (int i = old; i < rowCount(); ++i) setVerticalHeaderItem(i, new QTableWidgetItem());
}

QString CPortGrid::Cell(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  const QTableWidgetItem* item = nullptr;
  if (col == 0 && row == 0) return corner_;
  if (row == 0) item = horizontalHeaderItem(col - 1);
  else if (col == 0) item = verticalHeaderItem(row - 1);
  else item = this->item(row - 1, col - 1);
  return item ? item->text() : QString();
}

void CPortGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
  if (col == 0 && row == 0) {
    corner_ = text;
  } else if (row == 0) {
    setHorizontalHeaderItem(col - 1, new QTableWidgetItem(text));
  } else if (col == 0) {
    setVerticalHeaderItem(row - 1, new QTableWidgetItem(text));
  } else if (QTableWidgetItem* existing = item(row - 1, col - 1)) {
    existing->setText(text);
  } else if (!text.isEmpty()) {
    // Empty body cells have no item: a 1000-port grid stays cheap.
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(Qt::AlignCenter);
    setItem(row - 1, col - 1, cell);
  }
}

void CPortGrid::ClickBodyCell(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) return;
  QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) emit SelectCell(index.column() + 1, index.row() + 1);
}

void CPortGrid::mousePressEvent(QMouseEvent* event) {
  ClickBodyCell(event);
  QTableWidget::mousePressEvent(event);
}

// Qt delivers the second press of a double click as a double-click event
// only; it is a click like any other, so a double click toggles twice.
void CPortGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  ClickBodyCell(event);
  QTableWidget::mousePressEvent(event);
}

void CPortGrid::keyPressEvent(QKeyEvent* event) {
  QModelIndex before = currentIndex();
  QTableWidget::keyPressEvent(event);
  QModelIndex after = currentIndex();
  if (after.isValid() && after != before && !(event->modifiers() & Qt::ShiftModifier))
    emit SelectCell(after.column() + 1, after.row() + 1);
}

// ---- CGraphImage -----------------------------------------------------------

CGraphImage::CGraphImage(QWidget* parent, CRasterImage* raster) : QWidget(parent), raster_(raster) {
  setFixedSize(raster->Width(), raster->Height());
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGraphImage::paintEvent(QPaintEvent*) {
  // Wraps the raster buffer without copying it.
  QImage image(reinterpret_cast<const uchar*>(raster_->Bits()), raster_->Width(),
               raster_->Height(), raster_->Width() * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void CGraphImage::mousePressEvent(QMouseEvent* event) {
  QPoint at = event->position().toPoint();
  emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
