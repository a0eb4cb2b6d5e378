// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/UiSeam.h"
#include "app/convert/ConvertWindow.h"
#include "compare/ComparedView.h"
#include "cursor/Cursor.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/NumberText.h"

namespace {

// Window-client geometry of the graphs; the label positions hang off them.
constexpr int kImageLeft = 271;
// Graph B starts 258 pixels below A: A's 241 rows plus the 17-pixel strip that holds LabelBTitle.
constexpr int kImageATop = 45;
constexpr int kImageBTop = 303;
// Matches CGraphImage's 501 x 241 pixel raster.
constexpr int kImageWidth = 501;
constexpr int kImageHeight = 241;
// X labels sit in one row at y 548. Y labels are right-aligned to x 266, five pixels left of the
// images at x 271.
constexpr int kXLabelTop = 548;
constexpr int kYLabelRight = 266;
// ClearGraphs parks every axis label here, outside the 829 x 599 client area.
constexpr int kHiddenLabelLeft = kImageLeft + kImageWidth + 160;   // 932
// 704 lies below the 599-pixel client height, so a label moved here keeps its x but cannot be
// seen.
constexpr int kHiddenLabelTop = kImageBTop + kImageHeight + 160;   // 704

QString Local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The forwarded arguments come first and the parent last, matching the Qt constructors used here
// such as QLabel(text, parent) or QSlider(orientation, parent). The parent then owns the control.
template <typename Control, typename... Args>
Control* Make(QWidget* parent, const char* name, Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  NameControl(control, name);
  return control;
}

// With a width the label gets a fixed 15-pixel-high box at (x, y); with width 0 it is sized to its
// text and moved to (x, y).
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                  int width = 0, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = Make<QLabel>(parent, name, text);
  label->setAlignment(align);
  if (width > 0) label->setGeometry(x, y, width, 15);
  else { label->adjustSize(); label->move(x, y); }
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect at,
                        bool enabled) {
  auto* button = Make<QPushButton>(parent, name, QString::fromLatin1(caption));
  button->setGeometry(at);
  button->setEnabled(enabled);
  return button;
}

}  // namespace

TForm1::TForm1(const std::string& commandLineFile) {
  // Controls come first because everything after depends on them: ClearGraphs moves the label
  // lists and updates ImageA/ImageB, which CreateGraphs made.
  CreateControls();
  CreateGraphCommands();
  FormAbout = std::make_unique<TFormAbout>(this);
  CreateDesktopIntegration();
  PopupX = PopupY = 0;
  Touchstone = std::make_unique<CTouchstone>();
  GraphConfA = std::make_unique<CGraphConf>();
  GraphConfB = std::make_unique<CGraphConf>();
  // This clears the placeholder and caption texts the controls were created with, such as the "1"
  // in the graph titles, so an empty window shows no stale text.
  for (QLabel* label : {LabelATitle, LabelBTitle, LabelFrequencyUnit, LabelFrequencyUnit2,
                        LabelCurrentFreq, LabelATitle2, LabelBTitle2, LabelAmax, LabelAmin,
                        LabelBmax, LabelBmin})
    label->setText(QString());
  // This must follow the GraphConf allocations, because it reads their plot sizes.
  SetGraphMapping();
  ClearGraphs();
  ShownTraceCount = 0;
  PopupGraph = 0;
  // A file named on the command line loads only once every control, configuration and raster is in
  // place.
  if (!commandLineFile.empty()) LoadTouchstone(commandLineFile);
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormDestroy() {
  // The flag makes a second call, such as the destructor after an explicit call, do nothing.
  if (destroyed_) return;
  destroyed_ = true;
  if (Touchstone) Touchstone->ClearNetwork();
  Touchstone.reset();
  GraphConfA.reset();
  GraphConfB.reset();
  // Only the pointers are dropped; the labels remain children of the window.
  XLabels.clear();
  YLabels.clear();
}

void TForm1::CreateControls() {
  setWindowTitle(QStringLiteral("Quelvora"));
  setObjectName(QStringLiteral("Form1"));
  setAccessibleDescription(QStringLiteral("Form1"));
  // The fixed 829 x 599 client area is what the hidden-label positions (x 932, y 704) lie outside
  // of.
  setFixedSize(829, 599);
  QFont windowFont = font();
  // If the first font family is missing, the second is used. The pixel size keeps text the same
  // height whatever the screen's DPI.
  windowFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  windowFont.setPixelSize(11);
  setFont(windowFont);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // Qt stacks later siblings above earlier ones, so the track bar and Log buttons, made last, lie
  // over the graphs and labels made before them.
  CreateOptionPanels();
  CreateGridAndActions();
  CreateTrackingPanel();
  CreateGraphs();
  CreateGraphControls();
}

// Left column, top: file buttons and the option-line panels.
void TForm1::CreateOptionPanels() {
  ButtonOpen = MakeButton(this, "ButtonOpen", "Open", {8, 8, 75, 25}, true);
  ButtonSave = MakeButton(this, "ButtonSave", "Save", {88, 8, 75, 25}, true);
  ButtonAbout = MakeButton(this, "ButtonAbout", "?", {168, 8, 25, 25}, true);

  PanelParameter = Make<QGroupBox>(this, "PanelParameter", QStringLiteral("Parameter"));
  PanelParameter->setGeometry(8, 40, 252, 42);
  PanelParameter->setEnabled(false);
  QRadioButton** kinds[] = {&RadioButtonS, &RadioButtonY, &RadioButtonZ, &RadioButtonH,
                            &RadioButtonG};
  const char* kindNames[] = {"RadioButtonS", "RadioButtonY", "RadioButtonZ", "RadioButtonH",
                             "RadioButtonG"};
  const char* kindCaptions[] = {"S", "Y", "Z", "H", "G"};
  // Buttons sit 48 pixels apart. The fifth starts at x 202 and, at 44 pixels wide, ends at 246,
  // inside the 252-pixel panel.
  for (int i = 0; i < 5; ++i) {
    *kinds[i] = Make<QRadioButton>(PanelParameter, kindNames[i], QString::fromLatin1(kindCaptions[i]));
    (*kinds[i])->setGeometry(10 + 48 * i, 18, 44, 18);
  }

  PanelFormat = Make<QGroupBox>(this, "PanelFormat", QStringLiteral("Format"));
  PanelFormat->setGeometry(8, 86, 252, 42);
  RadioButtonMA = Make<QRadioButton>(PanelFormat, "RadioButtonMA", QStringLiteral("MA"));
  RadioButtonDB = Make<QRadioButton>(PanelFormat, "RadioButtonDB", QStringLiteral("DB"));
  RadioButtonRI = Make<QRadioButton>(PanelFormat, "RadioButtonRI", QStringLiteral("RI"));
  RadioButtonMA->setGeometry(10, 18, 56, 18);
  RadioButtonDB->setGeometry(74, 18, 56, 18);
  RadioButtonRI->setGeometry(138, 18, 56, 18);
  // Marking a format button, by the user or by the program, runs its click
  // handler once, and only when the button was not marked before.
  connect(RadioButtonMA, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RunUserAction([&] { RadioButtonMAClick(); }); });
  // Radio buttons in one group box are auto-exclusive. Marking DB unmarks MA, and that toggle to
  // false runs nothing.
  connect(RadioButtonDB, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RunUserAction([&] { RadioButtonDBClick(); }); });
  connect(RadioButtonRI, &QRadioButton::toggled, this,
          [this](bool on) { if (on) RunUserAction([&] { RadioButtonRIClick(); }); });

  PanelReference = Make<QGroupBox>(this, "PanelReference", QStringLiteral("Reference"));
  PanelReference->setGeometry(8, 132, 252, 44);
  PanelReference->setEnabled(false);
  EditReference = Make<QLineEdit>(PanelReference, "EditReference");
  EditReference->setGeometry(10, 17, 120, 21);
  LabelOhms = MakeLabel(PanelReference, "LabelOhms", QStringLiteral("ohms"), 136, 21);
  // Each click runs its handler through RunUserAction, like every other handler this window
  // connects.
  connect(ButtonOpen, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonOpenClick(); }); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonSaveClick(); }); });
  connect(ButtonAbout, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonAboutClick(); }); });
}

// Left column, middle: the port grid and the action buttons under it.
void TForm1::CreateGridAndActions() {
  StringGrid1 = Make<CPortGrid>(this, "StringGrid1");
  StringGrid1->SetColCount(9);
  StringGrid1->SetRowCount(9);
  // The grid is sized for nine 24-pixel cells each way plus the frame on both sides; with a
  // 2-pixel frame that is 220 x 220.
  StringGrid1->setGeometry(8, 182, 9 * 24 + 2 * StringGrid1->frameWidth(),
                           9 * 24 + 2 * StringGrid1->frameWidth());
  StringGrid1->setEnabled(false);
  // SelectCell fires for body cells only, so StringGrid1SelectCell never toggles a header.
  connect(StringGrid1, &CPortGrid::SelectCell, this,
          [this](int col, int row) { RunUserAction([&] { StringGrid1SelectCell(col, row); }); });

  // These start disabled; RefreshSelection enables Next, -3dB and -20dB once traces are shown.
  ButtonStoZ = MakeButton(this, "ButtonStoZ", "S to Z", {8, 406, 80, 25}, false);
  BitBtnCapZ = MakeButton(this, "BitBtnCapZ", "Z11 (port2 short)", {92, 406, 120, 25}, false);
  ButtonNext = MakeButton(this, "ButtonNext", "Next", {8, 436, 60, 25}, false);
  Button3dB = MakeButton(this, "Button3dB", "-3dB", {72, 436, 60, 25}, false);
  Button20dB = MakeButton(this, "Button20dB", "-20dB", {136, 436, 60, 25}, false);
  connect(ButtonStoZ, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonStoZClick(); }); });
  connect(BitBtnCapZ, &QPushButton::clicked, this, [this] { RunUserAction([&] { BitBtnCapZClick(); }); });
}

// Left column, bottom: the cursor readouts, in columns of maxima and minima.
void TForm1::CreateTrackingPanel() {
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  PanelView = Make<QGroupBox>(this, "PanelView", QStringLiteral("Tracking"));
  PanelView->setGeometry(8, 468, 252, 124);
  LabelCursorFreq = MakeLabel(PanelView, "LabelCursorFreq", QStringLiteral("Frequency: "), 8, 24);
  // The readout is right-aligned in a box ending at x 170; its unit label starts at 176, just
  // after it.
  LabelCurrentFreq = MakeLabel(PanelView, "LabelCurrentFreq", {}, 70, 24, 100, right);
  LabelFrequencyUnit2 = MakeLabel(PanelView, "LabelFrequencyUnit2", {}, 176, 24, 60);
  // These two column titles are plain labels with no object name, as nothing refers to them.
  auto* maxTitle = new QLabel(QStringLiteral("Max"), PanelView);
  maxTitle->setAlignment(right);
  maxTitle->setGeometry(70, 50, 76, 15);
  auto* minTitle = new QLabel(QStringLiteral("Min"), PanelView);
  minTitle->setAlignment(right);
  minTitle->setGeometry(154, 50, 76, 15);
  LabelATitle2 = MakeLabel(PanelView, "LabelATitle2", QStringLiteral("A Title:"), 8, 72, 62);
  LabelAmax = MakeLabel(PanelView, "LabelAmax", {}, 70, 72, 76, right);
  LabelAmin = MakeLabel(PanelView, "LabelAmin", {}, 154, 72, 76, right);
  LabelBTitle2 = MakeLabel(PanelView, "LabelBTitle2", QStringLiteral("B Title:"), 8, 96, 62);
  LabelBmax = MakeLabel(PanelView, "LabelBmax", {}, 70, 96, 76, right);
  LabelBmin = MakeLabel(PanelView, "LabelBmin", {}, 154, 96, 76, right);
}

// Right side: the two graphs with their titles and axis labels.
void TForm1::CreateGraphs() {
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  // The image paints the form's own raster, so drawing on rasterA_ and calling update() is all a
  // redraw needs.
  ImageA = new CGraphImage(this, &rasterA_);
  NameControl(ImageA, "ImageA");
  ImageA->setAccessibleName(QStringLiteral("Graph A"));
  ImageA->move(kImageLeft, kImageATop);
  ImageB = new CGraphImage(this, &rasterB_);
  NameControl(ImageB, "ImageB");
  ImageB->setAccessibleName(QStringLiteral("Graph B"));
  ImageB->move(kImageLeft, kImageBTop);

  QFont titleFont = font();
  titleFont.setPixelSize(14);
  LabelATitle = MakeLabel(this, "LabelATitle", QStringLiteral("1"), 0, 0);
  LabelATitle->setFont(titleFont);
  LabelATitle->setAlignment(right);
  // Right-aligned, 250 wide, ending at x 772, the image's right edge. It spans y 26..43, just
  // above the image's top at 45.
  LabelATitle->setGeometry(kImageLeft + kImageWidth - 250, kImageATop - 19, 250, 18);
  LabelBTitle = MakeLabel(this, "LabelBTitle", QStringLiteral("1"), 0, 0);
  LabelBTitle->setFont(titleFont);
  LabelBTitle->setAlignment(right);
  // Spans y 286..302, in the 17-pixel gap between graph A's bottom and graph B's top.
  LabelBTitle->setGeometry(kImageLeft + kImageWidth - 250, kImageBTop - 17, 250, 17);
  LabelFrequencyUnit = MakeLabel(this, "LabelFrequencyUnit", {}, 0, 0);
  LabelFrequencyUnit->setFont(titleFont);
  LabelFrequencyUnit->setAlignment(Qt::AlignCenter);
  // Centred under the graphs: x 421..620 has its middle at 521, the images' centre column. At y
  // 582 it sits just under the track bar, which covers 562..581.
  LabelFrequencyUnit->setGeometry(kImageLeft + kImageWidth / 2 - 100, 582, 200, 17);

  // There are 11 X labels and 12 Y labels. PlaceLabels indexes both lists up to these counts.
  static const char* xNames[] = {"LabelX0", "LabelX1", "LabelX2", "LabelX3", "LabelX4", "LabelX5",
                                 "LabelX6", "LabelX7", "LabelX8", "LabelX9", "LabelX10"};
  static const char* yNames[] = {"LabelY0", "LabelY1", "LabelY2", "LabelY3", "LabelY4", "LabelY5",
                                 "LabelY6", "LabelY7", "LabelY8", "LabelY9", "LabelY10", "LabelY11"};
  for (int i = 0; i < 11; ++i) {
    // The "X%1" text is only a placeholder; PlaceLabels sets text, size and x position on each
    // draw.
    QLabel* label = MakeLabel(this, xNames[i], QStringLiteral("X%1").arg(i), kImageLeft, kXLabelTop);
    label->setAlignment(Qt::AlignCenter);
    XLabels.push_back(label);
  }
  for (int i = 0; i < 12; ++i) {
    QLabel* label = MakeLabel(this, yNames[i], QStringLiteral("Y0"), 0, 0);
    label->setAlignment(right);
    // The label is right-aligned to x 266 using the width it got from the "Y0" text; PlaceLabels
    // redoes this after each new text.
    label->move(kYLabelRight - label->width(), 0);
    YLabels.push_back(label);
  }

}

// The Log buttons, the cursor's track bar, the hidden line counter and the
// graphs' context menu.
void TForm1::CreateGraphControls() {
  ButtonYLogA = MakeButton(this, "ButtonYLogA", "Log", {778, 255, 45, 25}, false);
  ButtonYLogB = MakeButton(this, "ButtonYLogB", "Log", {778, 513, 45, 25}, false);
  ButtonXLog = MakeButton(this, "ButtonXLog", "Log", {778, 560, 45, 25}, false);

  TrackBar1 = Make<QSlider>(this, "TrackBar1", Qt::Horizontal);
  // The range 0..500 is the plot's x range, so DrawCursor and the PDF use the value directly as a
  // plot x coordinate.
  TrackBar1->setRange(0, 500);
  TrackBar1->setValue(0);
  TrackBar1->setTickPosition(QSlider::NoTicks);
  TrackBar1->setSingleStep(1);
  TrackBar1->setPageStep(10);
  TrackBar1->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  // The bar reaches 8 pixels past each side of the images, from x 263 to 779.
  TrackBar1->setGeometry(kImageLeft - 8, 562, kImageWidth + 16, 20);
  TrackBar1->setAccessibleName(QStringLiteral("Frequency cursor"));
  // valueChanged also fires on a programmatic setValue that changes the value, such as
  // RefreshSelection's reset to 0.
  connect(TrackBar1, &QSlider::valueChanged, this,
          [this] { RunUserAction([&] { TrackBar1Change(); }); });

  // At x 867 and 947 these lie beyond the 829-pixel-wide client area, so they are never visible.
  LabelLineNumberTag = MakeLabel(this, "LabelLineNumberTag", QStringLiteral("Line Number:"), 867, 8);
  LabelLineNumber = MakeLabel(this, "LabelLineNumber", QStringLiteral("0"), 947, 8);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->setAccessibleDescription(QStringLiteral("PopupMenu1"));
  // Unlike AddPopupItem, this helper connects no handler to the item.
  const auto addItem = [this](const char* name, const char* caption) {
    QAction* action = PopupMenu1->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setWhatsThis(QString::fromLatin1(name));
    return action;
  };
  Ranges = addItem("Ranges", "Ranges");
  Goto1 = addItem("Goto1", "Go to");
  Remove0Hz = addItem("Remove0Hz", "Remove 0 Hz");
  // RefreshSelection enables this when the shown X extents do not share one sign.
  Remove0Hz->setEnabled(false);
  // The export, convert and compare items follow the first three, in this order.
  CreateExportActions();
  CreateConvertCommand();
  CreateCompareActions();
}

// A graph menu item named `name` (object name and description) whose click
// runs `handler` as a user action.
QAction* TForm1::AddPopupItem(const char* name, const QString& caption, void (TForm1::*handler)()) {
  QAction* action = PopupMenu1->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  action->setWhatsThis(QString::fromLatin1(name));
  // The member-function pointer is captured by value, so each item calls its own handler on this
  // window.
  connect(action, &QAction::triggered, this, [this, handler] { RunUserAction([&] { (this->*handler)(); }); });
  return action;
}

// ---- Start-up, Open --------------------------------------------------------

void TForm1::ButtonOpenClick() {
  // A cancelled dialog gives an empty optional, and nothing is loaded.
  if (std::optional<std::string> path = Seam().AskOpenFileName(kOpenFilters)) LoadTouchstone(*path);
}

// ---- Graph surfaces --------------------------------------------------------

void TForm1::SetGraphMapping() {
  // CPainterCanvas starts with 500 x 240 until SetMapping is called.
  rasterA_.SetMapping(GraphConfA->PlotWidth, GraphConfA->PlotHeight);
  rasterB_.SetMapping(GraphConfB->PlotWidth, GraphConfB->PlotHeight);
}

void TForm1::ClearGraphs() {
  rasterA_.FillWhite();
  rasterB_.FillWhite();
  // Invalidating the cache makes the next track bar move redraw in full instead of restoring
  // cleared graphs.
  drawn_.Valid = false;
  // X labels keep their row and Y labels their column; only the other coordinate moves off-screen.
  for (QLabel* label : XLabels) label->move(kHiddenLabelLeft, label->y());
  for (QLabel* label : YLabels) label->move(label->x(), kHiddenLabelTop);
  ImageA->update();
  ImageB->update();
}

CNumberLocale TForm1::ScreenLocale() const {
  // A default QLocale is used, so readouts and axis labels follow the application's default
  // locale.
  QLocale locale;
  return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

void TForm1::PlaceLabels(const CGraphLabels& labels) {
  for (int i = 0; i < 11; ++i) {
    QLabel* label = XLabels[i];
    // Unplaced labels are parked rather than hidden; PaintParts then drops them because they fall
    // outside the graph area.
    if (!labels.X[i].Placed) { label->move(kHiddenLabelLeft, kXLabelTop); continue; }
    label->setText(Local(labels.X[i].Text));
    label->adjustSize();
    label->move(labels.X[i].Position, kXLabelTop);
  }
  for (int i = 0; i < 12; ++i) {
    QLabel* label = YLabels[i];
    if (!labels.Y[i].Placed) { label->move(label->x(), kHiddenLabelTop); continue; }
    label->setText(Local(labels.Y[i].Text));
    label->adjustSize();
    // Right-aligned to x 266 after being sized to the new text, so the right edge stays fixed
    // whatever the label's length.
    label->move(kYLabelRight - label->width(), labels.Y[i].Position);
  }
}

// ---- Trace selection, cursor and redraw ------------------------------------

std::vector<uint8_t> TForm1::ReadMarks() const {
  const int ports = Touchstone->PortCount();
  // The result is column-major, one entry per port pair. With 2 ports it holds [(1,1), (1,2),
  // (2,1), (2,2)], each 1 only where the cell text is exactly "*". With 0 ports it is empty.
  std::vector<uint8_t> marks(static_cast<size_t>(ports) * ports);
  for (int c = 1; c <= ports; ++c)
    for (int r = 1; r <= ports; ++r)
      marks[(c - 1) * ports + (r - 1)] = StringGrid1->Cell(c, r) == QStringLiteral("*");
  return marks;
}

void TForm1::StringGrid1SelectCell(int col, int row) {
  // Selecting a marked cell clears it and selecting an empty one marks it, so a double click (two
  // SelectCell events) leaves the mark as it was.
  StringGrid1->SetCell(col, row, StringGrid1->Cell(col, row) == QStringLiteral("*")
                                     ? QString() : QStringLiteral("*"));
  RefreshSelection();
}

void TForm1::RefreshSelection() {
  CSelection selection = ComputeSelection(*Touchstone, ReadMarks());
  // Compared files widen the Y extents (never the X axis, never the count).
  if (!Compared.Empty()) IncludeComparedExtents(Compared, *Touchstone, ReadMarks(), selection);
  // ShownTraceCount is set before the else branch calls setValue(0). The valueChanged that follows
  // therefore reaches TrackBar1Change while the count is already 0, and it returns at once.
  ShownTraceCount = selection.ShownTraceCount;
  if (ShownTraceCount > 0) {
    StoreExtents(selection, *GraphConfA, *GraphConfB);
    for (auto [conf, button] : {std::pair{GraphConfA.get(), ButtonYLogA},
                                std::pair{GraphConfB.get(), ButtonYLogB}}) {
      // Log scale is offered only when the Y extents share one sign. Otherwise log is forced off
      // and the button caption reset.
      if (conf->YSameSign()) {
        button->setEnabled(true);
      } else {
        button->setEnabled(false);
        conf->YLog = false;
        button->setText(QStringLiteral("Log"));
      }
    }
    // The X axis is shared, so graph A's extents decide and both configurations lose X log
    // together.
    if (GraphConfA->XSameSign()) {
      ButtonXLog->setEnabled(true);
    } else {
      ButtonXLog->setEnabled(false);
      GraphConfA->XLog = GraphConfB->XLog = false;
      ButtonXLog->setText(QStringLiteral("Log"));
      Remove0Hz->setEnabled(true);
    }
    // This rescales both graphs, redraws them and places the cursor.
    RescaleGraphs();
    ButtonNext->setEnabled(true);
    // The -3dB and -20dB actions apply only to dB-formatted data.
    const bool db = Touchstone->DataFormat == kFormatDB;
    Button3dB->setEnabled(db);
    Button20dB->setEnabled(db);
  } else {
    // The mapping is reset before ClearGraphs so the next drawing starts from the configurations'
    // current plot sizes.
    SetGraphMapping();
    ClearGraphs();
    ButtonYLogA->setEnabled(false);
    ButtonYLogB->setEnabled(false);
    ButtonXLog->setEnabled(false);
    TrackBar1->setValue(0);
    for (QLabel* label : {LabelCurrentFreq, LabelAmax, LabelBmax, LabelAmin, LabelBmin})
      label->setText(QString());
    ButtonNext->setEnabled(false);
    Button3dB->setEnabled(false);
    Button20dB->setEnabled(false);
  }
  // This runs in both branches, so the legend follows the network even when nothing is shown.
  UpdateComparedLegend();  // the network's kind or reference may have changed
  emit ViewChanged();
}

void TForm1::RescaleGraphs() {
  RescaleGraphConfs(*GraphConfA, *GraphConfB);
  UpdateCursor();
}

// The frequency is read from graph A's X axis, which both graphs share.
double TForm1::PositionToFrequency(int32_t position) const {
  return ::PositionToFrequency(*GraphConfA, position);
}

void TForm1::DrawGraphs() {
  // The marks are read once and used for the compared underlay, the drawing and the cache alike.
  std::vector<uint8_t> marks = ReadMarks();
  const CComparedUnderlay compared(Compared, *Touchstone, marks);
  CGraphLabels labels = ::DrawGraphs(*Touchstone, marks, *GraphConfA, *GraphConfB, ScreenLocale(),
                                     rasterA_, rasterB_, Compared.Empty() ? nullptr : &compared);
  PlaceLabels(labels);
  drawn_.Valid = true;
  // The rasters are copied before any cursor is drawn; UpdateCursor draws the cursor only after
  // this returns. drawn_ therefore holds cursor-free graphs that TrackBar1Change can restore.
  drawn_.A = rasterA_;
  drawn_.B = rasterB_;
  drawn_.Marks = std::move(marks);
  const CGraphConf* confs[2] = {GraphConfA.get(), GraphConfB.get()};
  for (int g = 0; g < 2; ++g) {
    drawn_.Axes[g][0] = confs[g]->Xmin;
    drawn_.Axes[g][1] = confs[g]->Xmax;
    drawn_.Axes[g][2] = confs[g]->Ymin;
    drawn_.Axes[g][3] = confs[g]->Ymax;
  }
  // Three log flags are kept: the shared X log (graph A's) and each graph's Y log.
  drawn_.Logs[0] = GraphConfA->XLog;
  drawn_.Logs[1] = GraphConfA->YLog;
  drawn_.Logs[2] = GraphConfB->YLog;
  drawn_.NetworkRevision = networkRevision_;
}

// True when a full redraw now would draw exactly what the cache holds.
bool TForm1::DrawnGraphsMatch(const std::vector<uint8_t>& marks) const {
  // The axis comparison uses !(a == b), so a NaN limit never matches and always forces a full
  // redraw.
  if (!drawn_.Valid || drawn_.NetworkRevision != networkRevision_ || drawn_.Marks != marks)
    return false;
  const CGraphConf* confs[2] = {GraphConfA.get(), GraphConfB.get()};
  for (int g = 0; g < 2; ++g) {
    const double axes[4] = {confs[g]->Xmin, confs[g]->Xmax, confs[g]->Ymin, confs[g]->Ymax};
    for (int i = 0; i < 4; ++i)
      if (!(axes[i] == drawn_.Axes[g][i])) return false;
  }
  return drawn_.Logs[0] == GraphConfA->XLog && drawn_.Logs[1] == GraphConfA->YLog &&
         drawn_.Logs[2] == GraphConfB->YLog;
}

void TForm1::DrawCursor(int32_t position) {
  // The line goes from plot y 1 to 500 at x = position and is drawn over whatever the raster
  // holds. Callers must start from fresh graphs, or the previous cursor line stays.
  for (CRasterImage* raster : {&rasterA_, &rasterB_}) {
    raster->SetPen(kRed);
    raster->MoveTo(position, 1);
    raster->LineTo(position, 500);
  }
  ImageA->update();
  ImageB->update();
}

void TForm1::UpdateCursor() {
  DrawGraphs();
  ShowCursor();
}

void TForm1::TrackBar1Change() {
  // With nothing shown, the rasters stay white and no cursor is drawn.
  if (ShownTraceCount == 0) return;
  // A cursor move changes nothing but the cursor: when the graphs were last
  // drawn from the same network, marks and axes, start from that drawing.
  if (DrawnGraphsMatch(ReadMarks())) {
    // Restoring the cached rasters removes the old cursor line before ShowCursor draws the new
    // one.
    rasterA_ = drawn_.A;
    rasterB_ = drawn_.B;
  } else {
    DrawGraphs();
  }
  ShowCursor();
}

// The red cursor line at the track bar position and the five readouts.
void TForm1::ShowCursor() {
  const int32_t position = TrackBar1->value();
  DrawCursor(position);
  const CNumberLocale locale = ScreenLocale();
  const double frequency = PositionToFrequency(position);
  LabelCurrentFreq->setText(Local(FormatReadout(frequency, locale)));
  // This is emitted once the frequency readout is set, before the four value readouts are updated.
  emit CursorMoved();

  // The label order matches the `values` array below, index by index.
  QLabel* order[4] = {LabelAmax, LabelBmax, LabelAmin, LabelBmin};
  if (ShownTraceCount == 0) {
    for (QLabel* label : order) label->setText(QString());
    return;
  }
  // The readouts use the marks of the last drawing, not a fresh read of the grid, so they match
  // the traces on screen.
  const CCursorReadouts readouts = ComputeReadouts(*Touchstone, drawn_.Marks, frequency);
  const std::optional<double>* values[4] = {&readouts.Amax, &readouts.Bmax, &readouts.Amin,
                                            &readouts.Bmin};
  for (int i = 0; i < 4; ++i) {
    // kNothing blanks all four readouts and kOutOfRange shows "NA" in each. With kValues, a
    // readout that has no value also shows "NA".
    switch (readouts.State) {
      case CCursorReadouts::Kind::kNothing: order[i]->setText(QString()); break;
      case CCursorReadouts::Kind::kOutOfRange: order[i]->setText(QStringLiteral("NA")); break;
      case CCursorReadouts::Kind::kValues:
        order[i]->setText(*values[i] ? Local(FormatReadout(**values[i], locale))
                                     : QStringLiteral("NA"));
        break;
    }
  }
}
