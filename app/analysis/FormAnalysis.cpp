// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/analysis/FormAnalysis.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "analysis/Markers.h"
#include "app/Controls.h"
#include "app/Main.h"
#include "compare/ComparedAnalysis.h"
#include "app/OutputFiles.h"
#include "app/UiSeam.h"
#include "touchstone/TraceNames.h"

namespace {

// These are the save dialog's choices. SavePlotClick decides between PDF and PNG by the chosen
// path's ending, not by the filter picked.
constexpr const char* kImageFilters = "PNG image (*.png);;PDF document (*.pdf)";
constexpr const char* kCsvFilters = "CSV table (*.csv)";
// An em dash marks a value a marker lacks. An empty cell instead marks a column that does not
// apply to the row, such as the difference or reflection columns.
const QString kNoValue = QStringLiteral("\u2014");

// Reads the bytes as UTF-8 with the string's own length, so the core's non-ASCII texts keep their
// unit symbols.
QString Local(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Compares the last four bytes case-insensitively: "plot.PDF" is true, and paths shorter than four
// bytes are false.
bool EndsWithPdf(const std::string& path) {
  return path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4)).toLower() == QLatin1String(".pdf");
}

// Formats with `digits` significant digits: 0.000123456789 at 6 gives "0.000123457". An absent
// value gives the em dash.
QString Number(std::optional<double> value, int digits = 6) {
  return value ? QString::number(*value, 'g', digits) : kNoValue;
}

// An angle in degrees with two decimals: "-20.00".
QString Degrees(std::optional<double> value) { return value ? QString::number(*value, 'f', 2) : kNoValue; }

// "45 + j60", "45 - j60"
QString ImpedanceText(const CMarkerValues& v) {
  // Both parts are needed; one alone gives the em dash rather than half a number.
  if (!v.ZRe || !v.ZIm) return kNoValue;
  // The sign is written apart from the magnitude, so ZIm = -60 gives "45 - j60" rather than "45 +
  // j-60".
  return QStringLiteral("%1 %2 j%3")
      .arg(QString::number(*v.ZRe, 'g', 5), *v.ZIm < 0 ? QStringLiteral("-") : QStringLiteral("+"),
           QString::number(std::abs(*v.ZIm), 'g', 5));
}

// Inductance is tried first, so it wins when both values are present.
QString ElementText(const CMarkerValues& v) {
  if (v.Inductance) return Local(SiText(*v.Inductance, "H"));
  if (v.Capacitance) return Local(SiText(*v.Capacitance, "F"));
  return kNoValue;
}

// Writes one output through a new file that replaces the target only once complete.
void WriteOutput(const std::string& target, const std::function<bool(const std::string&)>& write) {
  // Add gives the temporary path the writer fills. When it gives none, the writer is not called,
  // and Commit alone decides the outcome; its Error is shown when it fails.
  COutputFiles files;
  const std::string temporary = files.Add(target);
  if (!temporary.empty() && !write(temporary)) files.Fail(target, "the file could not be written");
  if (!files.Commit()) Seam().ShowMessage(files.Error());
}

// Constructs the control with the given arguments and the parent last, then names it:
// Make<QLabel>(lower, "LabelHint", text) calls QLabel(text, lower).
template <typename Control, typename... Args>
Control* Make(QWidget* parent, const char* name, Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  NameControl(control, name);
  return control;
}

}  // namespace

// ---- The plot area ------------------------------------------------------------

CAnalysisPlot::CAnalysisPlot(CAnalysisPicture& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  // WA_OpaquePaintEvent is set because paintEvent always covers the whole widget with the base
  // image, so Qt need not clear the background first.
  setMinimumSize(360, 300);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

void CAnalysisPlot::BaseChanged() {
  baseValid_ = false;
  update();
}

// The base (grid, traces, legend) is kept in an image of device pixels and rebuilt only after
// BaseChanged or a resize. The overlay of cursor and markers is painted on every call, so moving
// the cursor repaints only the overlay.
void CAnalysisPlot::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (!baseValid_ || base_.size() != pixels) {
    base_ = QImage(pixels, QImage::Format_RGB32);
    // With the ratio set on the image, PaintBase draws in logical coordinates and is given size(),
    // not pixels.
    base_.setDevicePixelRatio(ratio);
    QPainter basePainter(&base_);
    picture_.PaintBase(basePainter, size());
    baseValid_ = true;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, base_);
  picture_.PaintOverlay(painter, size());
}

void CAnalysisPlot::mousePressEvent(QMouseEvent* event) {
  // The position is in the widget's logical coordinates, the same space as the size() that
  // FrequencyAt is given.
  if (event->button() == Qt::LeftButton) emit Clicked(event->position());
}

void CAnalysisPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked(event->position());
}

void CAnalysisPlot::contextMenuEvent(QContextMenuEvent* event) { emit MenuRequested(event->globalPos()); }

// ---- The window -------------------------------------------------------------------

TFormAnalysis::TFormAnalysis(TForm1* form1) : QWidget(form1, Qt::Window), Form1(form1) {
  setObjectName(QStringLiteral("FormAnalysis"));
  setAccessibleDescription(QStringLiteral("FormAnalysis"));
  setWindowTitle(QStringLiteral("Analysis - Quelvora"));
  // A pixel size makes the window's text the same height whatever the font's point size would give
  // on this screen.
  QFont windowFont = font();
  windowFont.setPixelSize(12);
  setFont(windowFont);
  resize(1040, 800);
  // CreateControls must run first: CreateMenu connects to Plot and TableMarkers, which it creates.
  CreateControls();
  CreateMenu();
  // The main window's signals go through RunUserAction, like every handler of this window.
  connect(form1, &TForm1::ViewChanged, this, [this] { RunUserAction([&] { MainViewChanged(); }); });
  connect(form1, &TForm1::CursorMoved, this, [this] { RunUserAction([&] { MainCursorMoved(); }); });
}

void TFormAnalysis::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 8);
  layout->setSpacing(8);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  auto* kindLabel = new QLabel(QStringLiteral("Plot:"), this);
  ComboPlotKind = Make<QComboBox>(this, "ComboPlotKind");
  // Items follow PlotKinds() in order, so ApplyPlotKind can map the combo index straight back into
  // it; the quantities below work the same way.
  for (const CPlotKind& kind : PlotKinds()) ComboPlotKind->addItem(QString::fromUtf8(kind.Label));
  ComboPlotKind->setAccessibleName(QStringLiteral("Plot"));
  kindLabel->setBuddy(ComboPlotKind);
  auto* quantityLabel = new QLabel(QStringLiteral("Quantity:"), this);
  ComboQuantity = Make<QComboBox>(this, "ComboQuantity");
  for (const CQuantity& quantity : Quantities()) ComboQuantity->addItem(QString::fromUtf8(quantity.Label));
  ComboQuantity->setAccessibleName(QStringLiteral("Quantity"));
  quantityLabel->setBuddy(ComboQuantity);
  CheckAdmittance = Make<QCheckBox>(this, "CheckAdmittance", QStringLiteral("Admittance grid"));
  EditMarkerFrequency = Make<QLineEdit>(this, "EditMarkerFrequency");
  EditMarkerFrequency->setPlaceholderText(QStringLiteral("Frequency"));
  EditMarkerFrequency->setAccessibleName(QStringLiteral("Marker frequency"));
  EditMarkerFrequency->setFixedWidth(110);
  // The label starts with the scene's default unit; ReadMainWindow replaces it with the network's.
  LabelMarkerUnit = Make<QLabel>(this, "LabelMarkerUnit", QStringLiteral("GHz"));
  ButtonAddMarker = Make<QPushButton>(this, "ButtonAddMarker", QStringLiteral("Add Marker"));
  bar->addWidget(kindLabel);
  bar->addWidget(ComboPlotKind);
  bar->addSpacing(8);
  bar->addWidget(quantityLabel);
  bar->addWidget(ComboQuantity);
  bar->addSpacing(8);
  bar->addWidget(CheckAdmittance);
  bar->addStretch(1);
  bar->addWidget(EditMarkerFrequency);
  bar->addWidget(LabelMarkerUnit);
  bar->addWidget(ButtonAddMarker);
  layout->addLayout(bar);
  // Added before the splitter, so the time-domain bar sits between the top bar and the plot.
  CreateTimeDomainControls(layout);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("SplitterAnalysis"));
  splitter->setChildrenCollapsible(false);
  // The plot paints from this window's own Picture by reference, so the table and the plot always
  // read the same scene.
  Plot = new CAnalysisPlot(Picture, splitter);
  NameControl(Plot, "AnalysisPlot");
  Plot->setAccessibleName(QStringLiteral("Analysis plot"));

  auto* lower = new QWidget(splitter);
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->setSpacing(4);
  LabelNotShown = Make<QLabel>(lower, "LabelNotShown");
  LabelNotShown->setWordWrap(true);
  LabelNotShown->setStyleSheet(QStringLiteral("color: #6a5d00;"));
  TableMarkers = Make<QTableWidget>(lower, "TableMarkers");
  // The cells array in UpdateTable must keep these fifteen columns in the same order. Column 1's
  // text is rewritten there to carry the frequency unit.
  const QStringList headers = {QStringLiteral("Marker"), QStringLiteral("Frequency"), QStringLiteral("Trace"),
                               QStringLiteral("Re"), QStringLiteral("Im"), QStringLiteral("Mag"),
                               QStringLiteral("dB"), QStringLiteral("Angle (\u00b0)"),
                               QStringLiteral("\u0394 dB"), QStringLiteral("\u0394 angle (\u00b0)"),
                               QStringLiteral("Z = R + jX (\u03a9)"), QStringLiteral("L / C"),
                               QStringLiteral("VSWR"), QStringLiteral("Return loss (dB)"),
                               QStringLiteral("Group delay")};
  TableMarkers->setColumnCount(static_cast<int>(headers.size()));
  TableMarkers->setHorizontalHeaderLabels(headers);
  TableMarkers->verticalHeader()->setVisible(false);
  TableMarkers->verticalHeader()->setDefaultSectionSize(22);
  // Cells are read-only, and whole rows are selected so that Remove Marker sees a row's cells,
  // each carrying its marker number.
  TableMarkers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TableMarkers->setSelectionBehavior(QAbstractItemView::SelectRows);
  TableMarkers->setAlternatingRowColors(true);
  TableMarkers->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TableMarkers->horizontalHeader()->setStretchLastSection(true);
  TableMarkers->setAccessibleName(QStringLiteral("Markers"));

  auto* buttons = new QHBoxLayout;
  LabelHint = Make<QLabel>(lower, "LabelHint",
                           QStringLiteral("Click a trace to move the cursor (marker 0); double-click to add a marker."));
  LabelHint->setStyleSheet(QStringLiteral("color: #5f6670;"));
  ButtonRemoveMarker = Make<QPushButton>(lower, "ButtonRemoveMarker", QStringLiteral("Remove Marker"));
  buttons->addWidget(LabelHint, 1);
  buttons->addWidget(ButtonRemoveMarker);
  lowerLayout->addWidget(LabelNotShown);
  lowerLayout->addWidget(TableMarkers, 1);
  lowerLayout->addLayout(buttons);
  splitter->addWidget(Plot);
  splitter->addWidget(lower);
  // The plot takes three parts of any growth to the table's one.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({520, 240});
  layout->addWidget(splitter, 1);

  connect(ComboPlotKind, &QComboBox::currentIndexChanged, this,
          [this] { RunUserAction([&] { ComboPlotKindChange(); }); });
  connect(ComboQuantity, &QComboBox::currentIndexChanged, this,
          [this] { RunUserAction([&] { ComboQuantityChange(); }); });
  connect(CheckAdmittance, &QCheckBox::toggled, this, [this] { RunUserAction([&] { CheckAdmittanceClick(); }); });
  connect(ButtonAddMarker, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonAddMarkerClick(); }); });
  // Pressing Enter in the frequency field does the same as the Add Marker button.
  connect(EditMarkerFrequency, &QLineEdit::returnPressed, this,
          [this] { RunUserAction([&] { ButtonAddMarkerClick(); }); });
  connect(ButtonRemoveMarker, &QPushButton::clicked, this,
          [this] { RunUserAction([&] { ButtonRemoveMarkerClick(); }); });
  connect(Plot, &CAnalysisPlot::Clicked, this, [this](QPointF at) { RunUserAction([&] { PlotClick(at); }); });
  connect(Plot, &CAnalysisPlot::DoubleClicked, this,
          [this](QPointF at) { RunUserAction([&] { PlotDoubleClick(at); }); });
  // Copies the controls' starting values into Picture.Scene.Request before anything is painted.
  // The default texts "6" and "1" lie inside their ranges, so no message appears.
  TimeDomainChange();
  ApplyPlotKind();
}

void TFormAnalysis::CreateTimeDomainControls(QVBoxLayout* layout) {
  TimeDomainBar = new QWidget(this);
  NameControl(TimeDomainBar, "TimeDomainBar");
  auto* bar = new QHBoxLayout(TimeDomainBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(6);
  // Each control gets a label that names it as the buddy, followed by 8 pixels of space.
  const auto labelled = [&](const char* text, QWidget* control) {
    auto* label = new QLabel(QString::fromUtf8(text), TimeDomainBar);
    label->setBuddy(control);
    bar->addWidget(label);
    bar->addWidget(control);
    bar->addSpacing(8);
  };
  ComboTimeResponse = Make<QComboBox>(TimeDomainBar, "ComboTimeResponse");
  // The item order must match the responses array in TimeDomainChange.
  ComboTimeResponse->addItems({QStringLiteral("Impulse"), QStringLiteral("Step"), QStringLiteral("Impedance profile")});
  ComboTimeResponse->setAccessibleName(QStringLiteral("Response"));
  ComboTimeWindow = Make<QComboBox>(TimeDomainBar, "ComboTimeWindow");
  // The item order must match the windows array in TimeDomainChange.
  ComboTimeWindow->addItems({QStringLiteral("None"), QStringLiteral("Hann"), QStringLiteral("Hamming"),
                             QStringLiteral("Kaiser")});
  // Kaiser is selected at the start, so the beta field starts enabled.
  ComboTimeWindow->setCurrentIndex(3);
  ComboTimeWindow->setAccessibleName(QStringLiteral("Window"));
  EditKaiserBeta = Make<QLineEdit>(TimeDomainBar, "EditKaiserBeta", QStringLiteral("6"));
  EditKaiserBeta->setFixedWidth(50);
  EditKaiserBeta->setAccessibleName(QStringLiteral("Kaiser beta"));
  CheckBandPass = Make<QCheckBox>(TimeDomainBar, "CheckBandPass", QStringLiteral("Band-pass"));
  ComboTimeAxis = Make<QComboBox>(TimeDomainBar, "ComboTimeAxis");
  ComboTimeAxis->addItems({QStringLiteral("Time (ns)"), QStringLiteral("Distance (m)")});
  ComboTimeAxis->setAccessibleName(QStringLiteral("Axis"));
  EditVelocityFactor = Make<QLineEdit>(TimeDomainBar, "EditVelocityFactor", QStringLiteral("1"));
  EditVelocityFactor->setFixedWidth(50);
  EditVelocityFactor->setAccessibleName(QStringLiteral("Velocity factor"));
  labelled("Response:", ComboTimeResponse);
  labelled("Window:", ComboTimeWindow);
  labelled("\u03b2:", EditKaiserBeta);
  bar->addWidget(CheckBandPass);
  bar->addSpacing(8);
  labelled("Axis:", ComboTimeAxis);
  labelled("Velocity factor:", EditVelocityFactor);
  bar->addStretch(1);
  layout->addWidget(TimeDomainBar);

  // Every time-domain control runs the same handler, which rereads them all. The edits fire on
  // editingFinished, so a value is applied on Enter or on leaving the field, not on each
  // keystroke.
  const auto changed = [this] { RunUserAction([&] { TimeDomainChange(); }); };
  for (QComboBox* combo : {ComboTimeResponse, ComboTimeWindow, ComboTimeAxis})
    connect(combo, &QComboBox::currentIndexChanged, this, changed);
  connect(CheckBandPass, &QCheckBox::toggled, this, changed);
  for (QLineEdit* edit : {EditKaiserBeta, EditVelocityFactor}) connect(edit, &QLineEdit::editingFinished, this, changed);
}

void TFormAnalysis::CreateMenu() {
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenuAnalysis"));
  PopupMenu->setAccessibleDescription(QStringLiteral("PopupMenuAnalysis"));
  // Each action carries its name as object name and What's This text, and calls its member handler
  // through RunUserAction.
  const auto addItem = [this](const char* name, const QString& caption, void (TFormAnalysis::*handler)()) {
    QAction* action = PopupMenu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setWhatsThis(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, handler] { RunUserAction([&] { (this->*handler)(); }); });
    return action;
  };
  CopyPlot = addItem("CopyPlot", QStringLiteral("Copy Plot"), &TFormAnalysis::CopyPlotClick);
  SavePlot = addItem("SavePlot", QStringLiteral("Save Plot\u2026"), &TFormAnalysis::SavePlotClick);
  PopupMenu->addSeparator();
  ExportTable = addItem("ExportTable", QStringLiteral("Export Table CSV\u2026"), &TFormAnalysis::ExportTableClick);
  // The shortcut is added to the window itself, so Ctrl+C copies the plot anywhere in the window
  // without the menu open.
  CopyPlot->setShortcut(QKeySequence::Copy);
  CopyPlot->setShortcutContext(Qt::WindowShortcut);
  addAction(CopyPlot);
  connect(Plot, &CAnalysisPlot::MenuRequested, this, [this](QPoint at) { PopupMenu->popup(at); });
  TableMarkers->setContextMenuPolicy(Qt::CustomContextMenu);
  // The table reports positions in its viewport's coordinates; they are mapped to global ones for
  // popup.
  connect(TableMarkers, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { PopupMenu->popup(TableMarkers->viewport()->mapToGlobal(at)); });
}

void TFormAnalysis::ShowWindow() {
  // Raising and activating bring an already open window to the front as well as showing a hidden
  // one.
  show();
  raise();
  activateWindow();
}

void TFormAnalysis::showEvent(QShowEvent* event) {
  // Geometry is restored only on the first show; later shows keep where the window was. It is
  // saved on every hide.
  if (!placed_) {
    placed_ = true;
    const QSettings settings(QStringLiteral("Quelvora"), QStringLiteral("Quelvora"));
    restoreGeometry(settings.value(QStringLiteral("AnalysisWindow/Geometry")).toByteArray());
  }
  // stale_ is set by MainViewChanged while the window was hidden; a show catches up with one full
  // read.
  if (stale_) ReadMainWindow();
  QWidget::showEvent(event);
}

void TFormAnalysis::hideEvent(QHideEvent* event) {
  QSettings settings(QStringLiteral("Quelvora"), QStringLiteral("Quelvora"));
  settings.setValue(QStringLiteral("AnalysisWindow/Geometry"), saveGeometry());
  QWidget::hideEvent(event);
}

void TFormAnalysis::keyPressEvent(QKeyEvent* event) {
  // Delete removes the selected markers only when the table has focus, so Delete in the line edits
  // still edits text.
  if (event->key() == Qt::Key_Delete && TableMarkers->hasFocus()) {
    RunUserAction([&] { ButtonRemoveMarkerClick(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- From the main window ---------------------------------------------------------

std::string TFormAnalysis::UnitText() const { return Picture.Scene.UnitText; }

void TFormAnalysis::ReadMainWindow() {
  // stale_ is cleared and revision_ is raised on every read, even when there is no network.
  // Without a network the scene is left as it was.
  stale_ = false;
  ++revision_;
  CAnalysisScene& scene = Picture.Scene;
  if (!Form1->Touchstone) return;
  const CTouchstone& network = *Form1->Touchstone;
  const std::vector<uint8_t> marks = Form1->ReadMarks();
  // The network's own traces come first and the compared files' after them. This order sets legend
  // and colours, and UpdateNotShown indexes Series() and Traces with the same t.
  scene.Traces = TracesOfNetwork(network, marks);
  for (CAnalysisTrace& trace : ComparedAnalysisTraces(Form1->Compared, network, marks))
    scene.Traces.push_back(std::move(trace));  // the compared files' after the network's
  scene.UnitText = FrequencyUnitText(network.FrequencyUnit);
  scene.Reference = network.Reference;
  // Marker 0 exists only while the main window shows a trace. User markers are kept across reads.
  scene.Cursor.reset();
  if (Form1->ShownTraceCount > 0) scene.Cursor = Form1->PositionToFrequency(Form1->TrackBar1->value());
  LabelMarkerUnit->setText(Local(scene.UnitText));
  // The series are invalidated before the base, so the repaint computes them afresh for the new
  // traces.
  Picture.SeriesChanged();
  Plot->BaseChanged();
  UpdateNotShown();
  UpdateTable();
}

void TFormAnalysis::MainViewChanged() {
  // While hidden, the read is put off until showEvent.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  ReadMainWindow();
}

void TFormAnalysis::MainCursorMoved() {
  // A cursor move changes only the overlay and the table, so the cached base is kept. When hidden
  // or stale, the next full read picks the cursor up.
  if (!isVisible() || stale_ || !Form1->Touchstone) return;
  Picture.Scene.Cursor.reset();
  if (Form1->ShownTraceCount > 0) Picture.Scene.Cursor = Form1->PositionToFrequency(Form1->TrackBar1->value());
  Plot->update();
  UpdateTable();
}

// ---- Plot kind, quantity, grid ---------------------------------------------------

void TFormAnalysis::ApplyPlotKind() {
  // An empty combo's index of -1 is raised to 0 before indexing.
  const CPlotKind& kind = PlotKinds()[static_cast<std::size_t>(std::max(0, ComboPlotKind->currentIndex()))];
  Picture.Scene.Request.Kind = kind.Id;
  Picture.Scene.Request.Quantity = Quantities()[static_cast<std::size_t>(std::max(0, ComboQuantity->currentIndex()))].Id;
  Picture.Scene.Admittance = CheckAdmittance->isChecked();
  // Controls that do not apply are disabled or hidden, but their values are still copied into the
  // request above.
  ComboQuantity->setEnabled(kind.UsesQuantity);
  CheckAdmittance->setEnabled(kind.Id == PlotKind::kSmith);
  TimeDomainBar->setVisible(kind.Id == PlotKind::kTimeDomain);
  Picture.SeriesChanged();
  Plot->BaseChanged();
  UpdateNotShown();
}

// All three controls share ApplyPlotKind, which rereads all three.
void TFormAnalysis::ComboPlotKindChange() { ApplyPlotKind(); }
void TFormAnalysis::ComboQuantityChange() { ApplyPlotKind(); }
void TFormAnalysis::CheckAdmittanceClick() { ApplyPlotKind(); }

namespace {

// A typed number in the user's or the C locale; nothing when it is not one
// or lies outside low .. high.
std::optional<double> TypedNumberIn(const QLineEdit* edit, double low, double high) {
  // The user's locale is tried first, then the C locale, so both "2,5" under a comma locale and
  // "2.5" parse. NaN and infinity are refused, and both bounds are inclusive.
  const QString text = edit->text().trimmed();
  bool ok = false;
  double value = QLocale().toDouble(text, &ok);
  if (!ok) value = QLocale::c().toDouble(text, &ok);
  if (!ok || !std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

void TFormAnalysis::TimeDomainChange() {
  CPlotRequest& request = Picture.Scene.Request;
  const TimeDomainResponse responses[] = {TimeDomainResponse::kImpulse, TimeDomainResponse::kStep,
                                          TimeDomainResponse::kImpedance};
  const TimeDomainWindow windows[] = {TimeDomainWindow::kNone, TimeDomainWindow::kHann, TimeDomainWindow::kHamming,
                                      TimeDomainWindow::kKaiser};
  // Indices are clamped so that -1 or an unexpected index cannot read outside the arrays.
  request.TimeDomain.Response = responses[std::clamp(ComboTimeResponse->currentIndex(), 0, 2)];
  request.TimeDomain.Window = windows[std::clamp(ComboTimeWindow->currentIndex(), 0, 3)];
  request.TimeDomain.BandPass = CheckBandPass->isChecked();
  request.Distance = ComboTimeAxis->currentIndex() == 1;
  EditKaiserBeta->setEnabled(request.TimeDomain.Window == TimeDomainWindow::kKaiser);
  EditVelocityFactor->setEnabled(request.Distance);
  // A refused beta is reported and the field is reset to the request's current value, so the field
  // and the request never disagree. The beta is checked even while the field is disabled.
  if (const std::optional<double> beta = TypedNumberIn(EditKaiserBeta, 0.0, 100.0)) {
    request.TimeDomain.KaiserBeta = *beta;
  } else {
    Seam().ShowMessage("\"" + EditKaiserBeta->text().toStdString() + "\" is not a Kaiser beta from 0 to 100.");
    EditKaiserBeta->setText(QString::number(request.TimeDomain.KaiserBeta, 'g', 15));
  }
  // The velocity factor must lie from 0.001 to 1 inclusive; a refused entry is undone the same
  // way.
  if (const std::optional<double> factor = TypedNumberIn(EditVelocityFactor, 1e-3, 1.0)) {
    request.VelocityFactor = *factor;
  } else {
    Seam().ShowMessage("\"" + EditVelocityFactor->text().toStdString() +
                       "\" is not a velocity factor from 0.001 to 1.");
    EditVelocityFactor->setText(QString::number(request.VelocityFactor, 'g', 15));
  }
  // Series and base are invalidated so the next paint recomputes the time-domain traces.
  Picture.SeriesChanged();
  Plot->BaseChanged();
  UpdateNotShown();
}

// One line for every trace the plot kind leaves out, saying why.
void TFormAnalysis::UpdateNotShown() {
  const CAnalysisScene& scene = Picture.Scene;
  QStringList lines;
  // With no traces there is only this hint, and no per-trace reasons.
  if (scene.Traces.empty()) {
    lines << QStringLiteral("No trace is shown: mark cells in the port grid of the main window.");
  } else {
    // Series() recomputes lazily after SeriesChanged; entry t belongs to scene.Traces[t].
    const std::vector<CPlotSeries>& series = Picture.Series();
    for (std::size_t t = 0; t < series.size(); ++t) {
      if (series[t].Shown) continue;
      const CAnalysisTrace& trace = scene.Traces[t];
      // The reason comes from the series itself for time domain and from the trace for the Smith
      // chart. Otherwise the quantity is one only reflections have.
      if (scene.Request.Kind == PlotKind::kTimeDomain) {
        lines << Local(series[t].Refusal);
      } else if (scene.Request.Kind == PlotKind::kSmith) {
        lines << Local(trace.NotOnSmith);
      } else {
        lines << QStringLiteral("%1 has no %2: it is not a reflection.")
                     .arg(Local(trace.Name), QString::fromUtf8(QuantityOf(scene.Request.Quantity).Column));
      }
    }
  }
  LabelNotShown->setText(lines.join(QLatin1Char('\n')));
  // The label is hidden when no trace is left out, so it takes no room.
  LabelNotShown->setVisible(!lines.isEmpty());
}

// ---- Markers ------------------------------------------------------------------------

std::vector<double> TFormAnalysis::MarkerFrequencies() const {
  std::vector<double> frequencies;
  // The cursor comes first, then markers 1, 2, ...; MarkerNames keeps the same order, so index m
  // names the same frequency in both.
  if (Picture.Scene.Cursor) frequencies.push_back(*Picture.Scene.Cursor);
  frequencies.insert(frequencies.end(), Picture.Scene.Markers.begin(), Picture.Scene.Markers.end());
  return frequencies;
}

std::vector<std::string> TFormAnalysis::MarkerNames() const {
  std::vector<std::string> names;
  if (Picture.Scene.Cursor) names.push_back("0");
  for (std::size_t m = 0; m < Picture.Scene.Markers.size(); ++m) names.push_back(std::to_string(m + 1));
  return names;
}

void TFormAnalysis::UpdateTable() {
  const CAnalysisScene& scene = Picture.Scene;
  const std::vector<double> frequencies = MarkerFrequencies();
  const std::vector<std::string> names = MarkerNames();
  const std::vector<CMarkerRow> rows = MarkerTable(scene.Traces, frequencies);
  // One table row per marker and trace: the cursor, two markers and three traces give 9 rows.
  const int count = static_cast<int>(rows.size() * scene.Traces.size());
  // Repainting is held off while every cell is rewritten, then allowed again at the end.
  TableMarkers->setUpdatesEnabled(false);
  TableMarkers->setRowCount(count);
  TableMarkers->horizontalHeaderItem(1)->setText(QStringLiteral("Frequency (%1)").arg(Local(scene.UnitText)));
  // The compared traces' differences to the network's, at marker 0 only.
  const std::vector<std::optional<CMarkerDifference>> differences =
      scene.Cursor && !rows.empty() ? MarkerDifferences(scene.Traces, rows[0])
                                    : std::vector<std::optional<CMarkerDifference>>();
  int row = 0;
  for (std::size_t m = 0; m < rows.size(); ++m) {
    // With a cursor, row m is marker m (0 is the cursor). Without one, the first row is marker 1.
    const int marker = scene.Cursor ? static_cast<int>(m) : static_cast<int>(m) + 1;
    for (std::size_t t = 0; t < rows[m].Traces.size(); ++t, ++row) {
      const CMarkerValues& v = rows[m].Traces[t];
      const CMarkerDifference* difference =
          marker == 0 && t < differences.size() && differences[t] ? &*differences[t] : nullptr;
      const QString cells[] = {Local(names[m]),
                               QString::number(rows[m].Frequency, 'g', 9),
                               Local(v.Trace),
                               Number(v.Re),
                               Number(v.Im),
                               Number(v.Mag),
                               Number(v.Db, 5),
                               Degrees(v.Angle),
                               difference ? Number(difference->Db, 5) : QString(),
                               difference ? Degrees(difference->Angle) : QString(),
                               v.Reflection ? ImpedanceText(v) : QString(),
                               v.Reflection ? ElementText(v) : QString(),
                               v.Reflection ? Number(v.Vswr, 5) : QString(),
                               v.Reflection ? Number(v.ReturnLoss, 5) : QString(),
                               v.GroupDelay ? Local(SiText(*v.GroupDelay, "s")) : kNoValue};
      for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
        QTableWidgetItem* item = TableMarkers->item(row, c);
        // Existing items are reused and only new rows get new items; setRowCount has already
        // dropped surplus rows.
        if (item == nullptr) {
          item = new QTableWidgetItem;
          TableMarkers->setItem(row, c, item);
        }
        item->setText(cells[c]);
        // The marker number is stored in every cell, and ButtonRemoveMarkerClick reads it back
        // from any selected cell.
        item->setData(Qt::UserRole, marker);
        // Columns from Re onwards hold numbers and are right-aligned.
        item->setTextAlignment(c >= 3 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
        // The marker's number in the cursor's red for marker 0, the trace's
        // name in its colour on the plot.
        QColor colour = palette().color(QPalette::Text);
        if (c == 0 && marker == 0) colour = kCursorColor;
        // TraceColor(t) is the plot's colour order, so each name matches its trace on the plot.
        if (c == 2) colour = TraceColor(t);
        item->setForeground(colour);
      }
    }
  }
  TableMarkers->setUpdatesEnabled(true);
}

void TFormAnalysis::AddMarker(double frequency) {
  // The cursor does not count toward kMaxMarkers.
  if (static_cast<int>(Picture.Scene.Markers.size()) >= kMaxMarkers) {
    Seam().ShowMessage("Up to 8 markers besides the cursor: remove one first.");
    return;
  }
  Picture.Scene.Markers.push_back(frequency);
  // Only the overlay changes, so update() is enough and the base stays cached.
  Plot->update();
  UpdateTable();
}

void TFormAnalysis::PlotClick(QPointF pixel) {
  // The main window's track bar moves, not the scene's cursor, so marker 0 stays the main window's
  // cursor.
  if (Form1->ShownTraceCount == 0) return;
  const std::optional<double> frequency = Picture.FrequencyAt(Plot->size(), pixel);
  if (!frequency) return;
  // The position is clamped to 0..500 before it reaches the track bar.
  Form1->TrackBar1->setValue(std::clamp(Form1->FrequencyToPosition(*frequency), 0, 500));
}

void TFormAnalysis::PlotDoubleClick(QPointF pixel) {
  // When FrequencyAt finds no sample near the pixel, the double-click adds nothing.
  if (const std::optional<double> frequency = Picture.FrequencyAt(Plot->size(), pixel)) AddMarker(*frequency);
}

void TFormAnalysis::ButtonAddMarkerClick() {
  const QString text = EditMarkerFrequency->text().trimmed();
  bool ok = false;
  // The number is parsed as in TypedNumberIn, but its range comes from the traces.
  double value = QLocale().toDouble(text, &ok);
  if (!ok) value = QLocale::c().toDouble(text, &ok);
  if (!ok || !std::isfinite(value)) {
    Seam().ShowMessage("\"" + text.toStdString() + "\" is not a frequency.");
    return;
  }
  // The range spans every trace that has samples, from each one's first to its last frequency:
  // traces over 1..6 and 2..8 give 1..8.
  double low = INFINITY, high = -INFINITY;
  for (const CAnalysisTrace& trace : Picture.Scene.Traces)
    if (trace.Size() > 0) {
      low = std::min(low, trace.FrequencySpan().front());
      high = std::max(high, trace.FrequencySpan().back());
    }
  // low stays infinite when no trace has a sample, so the test fails and the hint is shown.
  if (!(low <= high)) {
    Seam().ShowMessage("No trace is shown: mark cells in the port grid of the main window.");
    return;
  }
  // Both ends are inclusive, so a marker exactly at the first or last frequency is accepted.
  if (value < low || value > high) {
    Seam().ShowMessage(text.toStdString() + " " + UnitText() + " lies outside the measured frequencies (" +
                       QString::number(low, 'g', 9).toStdString() + " .. " +
                       QString::number(high, 'g', 9).toStdString() + " " + UnitText() + ").");
    return;
  }
  AddMarker(value);
  // The field is cleared only on success, so a refused entry stays there to be corrected.
  EditMarkerFrequency->clear();
}

void TFormAnalysis::ButtonRemoveMarkerClick() {
  // Several cells of one row give the same number once. Greatest first, erasing marker 4 before
  // marker 2 leaves index 1 still pointing at marker 2.
  std::set<int, std::greater<>> markers;
  for (const QTableWidgetItem* item : TableMarkers->selectedItems()) {
    const int marker = item->data(Qt::UserRole).toInt();
    // Marker 0, the cursor, cannot be removed here.
    if (marker > 0) markers.insert(marker);
  }
  // Numbers beyond the current count are skipped rather than erased.
  for (int marker : markers)
    if (marker <= static_cast<int>(Picture.Scene.Markers.size()))
      Picture.Scene.Markers.erase(Picture.Scene.Markers.begin() + (marker - 1));
  TableMarkers->clearSelection();
  Plot->update();
  UpdateTable();
}

// ---- Pictures and the table out of the window -------------------------------------

void TFormAnalysis::CopyPlotClick() {
  // The copy is rendered at the plot's current logical size, like a saved PNG.
  QGuiApplication::clipboard()->setImage(RenderAnalysisImage(Picture, Plot->size()));
}

void TFormAnalysis::SavePlotClick() {
  const std::optional<std::string> path = Seam().AskSaveFileName(kImageFilters, "png");
  if (!path) return;
  const QSize size = Plot->size();
  WriteOutput(*path, [&](const std::string& file) {
    // The target's ending decides the format, since the writer is handed the temporary path.
    if (EndsWithPdf(*path)) return WriteAnalysisPdf(Picture, size, file);
    return WritePngImage(RenderAnalysisImage(Picture, size), file);
  });
}

void TFormAnalysis::ExportTableClick() {
  const std::optional<std::string> path = Seam().AskSaveFileName(kCsvFilters, "csv");
  if (!path) return;
  const std::vector<double> frequencies = MarkerFrequencies();
  // The table is rebuilt from the same frequencies and names as the shown one, so the CSV lists
  // the same markers in the same order.
  const std::string csv =
      MarkersCsv(UnitText(), MarkerNames(), MarkerTable(Picture.Scene.Traces, frequencies));
  WriteOutput(*path, [&](const std::string& file) {
    // Binary mode writes the text's line endings unchanged. Success is the stream's state after
    // the flush.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << csv;
    out.flush();
    return static_cast<bool>(out);
  });
}
