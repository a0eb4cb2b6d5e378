// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: owns the network, the two graph configurations and the
// axis label lists; every user action arrives here as a handler.
//
// Windows: closing the main window (its close button, Ctrl+Q from any
// window) ends the program, whatever other windows are open. A new window
// (a conversion window, say) joins in by being owned by the main window:
// construct it with the main window as its Qt parent and the window flag it
// needs, as the Analysis window does,
//     TFormAnalysis::TFormAnalysis(TForm1* form1) : QWidget(form1, Qt::Window) {...}
// and keep it in a std::unique_ptr member like FormRange below (the member
// deletes it first; Qt never deletes it twice), or as a plain pointer that
// Qt deletes with the main window, like FormAnalysis. An owned window never keeps
// the program running, stays above the main window and closes with it
// (TForm1::closeEvent closes every other window, and hides one that refuses
// or that has no owner). Ctrl+Q and F1 work while it has the focus.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/Controls.h"
#include "app/SecondaryForms.h"
#include "compare/ComparedFiles.h"
#include "graph/GraphConf.h"
#include "graph/NumberFormat.h"
#include "graph/RasterImage.h"
#include "touchstone/Network.h"
#include "touchstone/Reader.h"

class CComparedLegend;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class TFormAnalysis;
class TFormConvert;
struct CConversionRequest;

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // Builds the window; a non-empty `commandLineFile` is loaded at once. An
  // uncaught load error escapes as CApplicationError (start-up then ends).
  explicit TForm1(const std::string& commandLineFile = {});
  ~TForm1() override;

  // ---- Operations shared by the handlers --------------------------------
  void LoadTouchstone(const std::string& path);
  void SetDataFormat(int32_t format);
  void SetGraphMapping();
  void ClearGraphs();
  void RefreshSelection();
  void RescaleGraphs();
  void UpdateCursor();
  void DrawGraphs();
  double PositionToFrequency(int32_t position) const;

  // ---- Handlers ----------------------------------------------------------
  void ButtonOpenClick();
  void FormDestroy();
  void StringGrid1SelectCell(int col, int row);
  void TrackBar1Change();
  // Call after any change of the network's numbers, so no stale drawing is reused.
  void NoteNetworkChanged() { ++networkRevision_; }
  void RadioButtonMAClick();
  void RadioButtonDBClick();
  void RadioButtonRIClick();
  void ButtonSaveClick();
  void ButtonStoZClick();
  void BitBtnCapZClick();
  void ButtonAboutClick();
  // Graph context menu, after the separator: pictures and tables of the graphs.
  void CopyImageClick();
  void SaveImageClick();
  void ExportCsvClick();
  // "Analysis…" (Ctrl+Shift+A): the Analysis window, created on first use.
  void AnalysisClick();

  // ---- Display formats: the samples converted in place ---------------------
  // A refusal shows "Invalid data included. Conversion fail!!", marks the
  // button of the form in force again and returns false.
  void MaToRi();
  bool MaToDb();
  void DbToMa();
  void DbToRi();
  bool RiToMa();
  void RiToDb();

  // Writes the network to `path` + ".s<N>p" (unless `path` ends in it).
  void SaveTouchstone(const std::string& path);

  // The port grid marks in grid order (see CMarks) and the screen's number
  // separators: what a drawing of the graphs reads.
  std::vector<uint8_t> ReadMarks() const;
  CNumberLocale ScreenLocale() const;

  // ---- State (shared by the handlers) ------------------------------------
  std::unique_ptr<CTouchstone> Touchstone;
  std::unique_ptr<CGraphConf> GraphConfA, GraphConfB;
  std::vector<QLabel*> XLabels, YLabels;
  CReaderState Reader;  // LineCount, OptionLineNumber, FrequencyCount, NextTrace
  int32_t ShownTraceCount = 0;
  int32_t PopupGraph = 0;
  int32_t PopupX = 0, PopupY = 0;
  std::unique_ptr<TFormAbout> FormAbout;  // created hidden with this window

  // ---- Controls ----------------------------------------------------------
  QPushButton *ButtonOpen, *ButtonSave, *ButtonAbout, *ButtonNext, *Button3dB, *Button20dB;
  QPushButton *ButtonStoZ, *BitBtnCapZ;
  QPushButton *ButtonXLog, *ButtonYLogA, *ButtonYLogB;
  QGroupBox *PanelParameter, *PanelFormat, *PanelReference, *PanelView;
  QRadioButton *RadioButtonS, *RadioButtonY, *RadioButtonZ, *RadioButtonH, *RadioButtonG;
  QRadioButton *RadioButtonMA, *RadioButtonDB, *RadioButtonRI;
  QLineEdit* EditReference;
  QLabel* LabelOhms;
  CPortGrid* StringGrid1;
  QLabel *LabelCursorFreq, *LabelCurrentFreq, *LabelAmax, *LabelAmin, *LabelBmax, *LabelBmin;
  QLabel *LabelATitle2, *LabelBTitle2, *LabelFrequencyUnit2;
  QLabel *LabelATitle, *LabelBTitle, *LabelFrequencyUnit;
  CGraphImage *ImageA, *ImageB;
  QSlider* TrackBar1;
  QLabel *LabelLineNumberTag, *LabelLineNumber;
  QMenu* PopupMenu1;
  QAction *Ranges, *Goto1, *Remove0Hz;
  QAction *CopyImage, *SaveImage, *ExportCsv;
  QAction* Analysis;
  // The Analysis window (app/analysis/), a window of its own owned by this
  // one; nullptr until first opened.
  TFormAnalysis* FormAnalysis = nullptr;

  static constexpr const char* kOpenFilters =
      "Touchstone 1.x (*.s?p *.s??p *.s???p);;Touchstone 1.x (*.z?p *.z??p *.z???p);;"
      "Touchstone 2.0 (*.ts);;All Files (*)";
  static constexpr const char* kSaveFilters = "Touchstone 1.x (*.s?p)";

  // ---- Context menu, level search, axis controls (app/MainPopup.cpp,
  //      app/MainSearch.cpp, app/MainRanges.cpp) ----------------------------
  void ImageAMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ImageBMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void Remove0HzClick();
  void SearchLevel(int32_t graph, double target);
  int32_t FrequencyToPosition(double frequency) const;
  void Button3dBClick();
  void Button20dBClick();
  void ButtonNextClick();
  void Goto1Click();
  void ButtonYLogAClick();
  void ButtonYLogBClick();
  void ButtonXLogClick();
  void RangesClick();
  // The Graph Ranges and Go to windows, created hidden with the main window.
  std::unique_ptr<TFormRange> FormRange;
  std::unique_ptr<TFormGoto> FormGoto;

  // ---- Signals for the windows that follow this one ------------------------
 signals:
  // The shown traces or their numbers may have changed: marks, a format
  // click, S to Z, Z11, Remove 0 Hz, a load (also one that stopped).
  void ViewChanged();
  // The cursor moved (TrackBar1), or was drawn again after a redraw.
  void CursorMoved();

 public:
  // ---- Convert window: kinds, reference, mixed mode (app/convert/) ---------
  void ConvertClick();
  // Converts the network in place and shows it; false after a refusal (its
  // message shown, nothing changed).
  bool ConvertNetwork(const CConversionRequest& request);
  // The grid's headers: port numbers, or D1 … C1 … for a mixed-mode network.
  void ShowPortNames();
  std::unique_ptr<TFormConvert> FormConvert;
  QAction* ConvertItem = nullptr;

  // ---- Compared files (app/compare/MainCompare.cpp): the graph menu's last two
  //      items; drawn under the network's traces, named in a legend -----------
  void CompareWithFileClick();
  void RemoveComparisonsClick();
  // The legend's entries: the files shown beside the network, in order.
  std::vector<struct CLegendEntry> ComparedLegendEntries() const;
  // After Compared changed: the graphs, the legend and the menu follow.
  void ShowComparisons();
  CComparedFiles Compared;
  QAction *CompareWithFile, *RemoveComparisons;
  CComparedLegend* ComparedLegend;

  // ---- Desktop: file drops, shortcuts, screen readers (MainDesktop.cpp) ---
 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateDesktopIntegration();

  class CReaderToWindow;
  void CreateControls();
  void CreateOptionPanels();
  void CreateGridAndActions();
  void CreateTrackingPanel();
  void CreateGraphs();
  void CreateGraphControls();
  void ConvertDisplayFormat(int32_t format);
  bool ShowRefusal(const struct CConversionResult& result);
  void ShowNetworkConverted();
  void ApplyOptionKeyword(OptionKeyword keyword);
  void ApplyReference(double value);
  void ApplyDefaultOptions();
  void ShowStoppedLoad();
  void PlaceLabels(const struct CGraphLabels& labels);
  void CreateExportActions();
  QAction* AddPopupItem(const char* name, const QString& caption, void (TForm1::*handler)());
  void DrawCursor(int32_t position);
  void ShowCursor();

  CRasterImage rasterA_, rasterB_;
  // The graphs as the last full redraw left them (no cursor), and what they
  // were drawn from: a cursor move that finds the same inputs reuses them.
  struct CDrawnGraphs {
    bool Valid = false;
    CRasterImage A, B;
    std::vector<uint8_t> Marks;
    double Axes[2][4] = {};
    bool Logs[3] = {};
    uint64_t NetworkRevision = 0;
  } drawn_;
  uint64_t networkRevision_ = 0;
  bool destroyed_ = false;
  bool DrawnGraphsMatch(const std::vector<uint8_t>& marks) const;
  void CreateGraphCommands();
  void CreateConvertCommand();
  void CreateCompareActions();
  void UpdateComparedLegend();
  void OpenPopupMenu(int32_t graph, const CGraphImage* image, Qt::MouseButton button, int x,
                     int y);
};
