// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis window: the traces marked in the main window on a Smith
// chart, a polar plot or a rectangular plot of a chosen quantity, with the
// main window's cursor as marker 0, up to eight more markers and their
// table. It follows the main window live: marks, format clicks, S to Z,
// Z11, Remove 0 Hz, loads and cursor moves arrive through TForm1's
// ViewChanged and CursorMoved signals.
#pragma once

#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "app/analysis/AnalysisPicture.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TForm1;

// The plot area: paints the picture's base from a cached image and the
// cursor and markers on top, so a cursor move repaints only the overlay.
// An image rather than a pixmap: long traces are drawn straight into its
// pixels.
class CAnalysisPlot final : public QWidget {
  Q_OBJECT
 public:
  CAnalysisPlot(CAnalysisPicture& picture, QWidget* parent);
  // Grid or traces changed: the base is painted again on the next paint.
  void BaseChanged();

 signals:
  void Clicked(QPointF pixel);
  void DoubleClicked(QPointF pixel);
  void MenuRequested(QPoint globalPosition);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CAnalysisPicture& picture_;
  QImage base_;
  bool baseValid_ = false;
};

class TFormAnalysis final : public QWidget {
  Q_OBJECT
 public:
  // A window of its own, owned by the main window (it goes with it).
  explicit TFormAnalysis(TForm1* form1);

  static constexpr int kMaxMarkers = 8;  // besides marker 0, the cursor

  // Shows the window (raised, in its remembered place) with the main
  // window's traces as they are now.
  void ShowWindow();

  // ---- From the main window ------------------------------------------------
  void MainViewChanged();
  void MainCursorMoved();

  // ---- Handlers ----------------------------------------------------------------
  void ComboPlotKindChange();
  void ComboQuantityChange();
  void CheckAdmittanceClick();
  // The time-domain controls: response, window, Kaiser beta, band-pass, axis
  // and velocity factor; a number that is not one is refused with a message.
  void TimeDomainChange();
  void PlotClick(QPointF pixel);        // moves the main cursor to the nearest sample
  void PlotDoubleClick(QPointF pixel);  // adds a marker at the nearest sample
  void ButtonAddMarkerClick();          // adds a marker at the typed frequency
  void ButtonRemoveMarkerClick();       // removes the markers of the selected rows
  void SavePlotClick();
  void ExportTableClick();
  void CopyPlotClick();

  // The marker frequencies shown: the cursor (if any traces are shown) first.
  std::vector<double> MarkerFrequencies() const;
  std::vector<std::string> MarkerNames() const;
  // Counts the times the window read the main window's traces.
  uint64_t Revision() const { return revision_; }

  TForm1* Form1;
  CAnalysisPicture Picture;
  QComboBox *ComboPlotKind, *ComboQuantity;
  QCheckBox* CheckAdmittance;
  QWidget* TimeDomainBar;  // shown with the "Time domain" plot kind
  QComboBox *ComboTimeResponse, *ComboTimeWindow, *ComboTimeAxis;
  QLineEdit *EditKaiserBeta, *EditVelocityFactor;
  QCheckBox* CheckBandPass;
  QLineEdit* EditMarkerFrequency;
  QLabel *LabelMarkerUnit, *LabelNotShown, *LabelHint;
  QPushButton *ButtonAddMarker, *ButtonRemoveMarker;
  CAnalysisPlot* Plot;
  QTableWidget* TableMarkers;
  QMenu* PopupMenu;
  QAction *SavePlot, *ExportTable, *CopyPlot;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  void CreateMenu();
  void CreateTimeDomainControls(QVBoxLayout* layout);
  void ReadMainWindow();
  void ApplyPlotKind();
  void UpdateNotShown();
  void UpdateTable();
  void AddMarker(double frequency);
  std::string UnitText() const;

  bool stale_ = true;  // the main window changed while this one was hidden
  bool placed_ = false;
  uint64_t revision_ = 0;
};
