// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis window driven as a user drives it: opened from the graph menu
// and by its shortcut, following the main window live (marks, a format
// click, Z11, Remove 0 Hz, a stopped load, the cursor), markers by a
// double-click, by a typed frequency and removed from the table, a click
// that moves the main cursor, and its own menu.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "FormTestSupport.h"
#include "analysis/Derived.h"
#include "analysis/Smith.h"
#include "app/analysis/FormAnalysis.h"

namespace {

class AnalysisWindowTest : public FormTest {
 protected:
  // Opens the window through the graph menu: a right-click on graph A, then
  // a click on "Analysis…".
  TFormAnalysis& OpenFromMenu() {
    QTest::mouseClick(form->ImageA, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {}, form->PopupMenu1->actionGeometry(form->Analysis).center());
    EXPECT_NE(nullptr, form->FormAnalysis);
    EXPECT_TRUE(form->FormAnalysis->isVisible());
    return *form->FormAnalysis;
  }
  // The pixel of sample `index` of trace `trace` in the plot as drawn now.
  QPoint SamplePixel(TFormAnalysis& window, std::size_t trace, std::size_t index) {
    CAnalysisPicture& picture = window.Picture;
    const CPlotLayout layout = picture.Layout(window.Plot->size());
    const CPlotSeries& series = picture.Series()[trace];
    const CPointF point = layout.Map(series.X[index], series.Y[index]);
    return QPoint(static_cast<int>(std::lround(point.X)), static_cast<int>(std::lround(point.Y)));
  }
  std::string TableText(const TFormAnalysis& window, int row, int column) const {
    const QTableWidgetItem* item = window.TableMarkers->item(row, column);
    return item ? item->text().toStdString() : "";
  }
};

TEST_F(AnalysisWindowTest, OpensFromTheGraphMenuAndByItsShortcut) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), form->Analysis->shortcut());
  EXPECT_TRUE(form->Analysis->isShortcutVisibleInContextMenu());
  TFormAnalysis& window = OpenFromMenu();
  EXPECT_EQ(QStringLiteral("FormAnalysis"), window.objectName());
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(form.get(), window.parentWidget());  // goes with the main window
  window.hide();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->TrackBar1, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(&window, form->FormAnalysis);  // one window, reused
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(AnalysisWindowTest, ShowsTheMarkedTracesLive) {
  Open("window_ports4.s4p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  ASSERT_EQ(1u, window.Picture.Scene.Traces.size());
  EXPECT_EQ("S11", window.Picture.Scene.Traces[0].Name);
  EXPECT_EQ(50.0, window.Picture.Scene.Reference);
  EXPECT_FALSE(window.LabelNotShown->isVisibleTo(&window));

  // Marking S21 (column 2, row 1 of a 4-port) adds it, with a line saying
  // why it is not on the chart.
  ClickCell(2, 1);
  ASSERT_EQ(2u, window.Picture.Scene.Traces.size());
  EXPECT_EQ("S21", window.Picture.Scene.Traces[1].Name);
  EXPECT_TRUE(window.LabelNotShown->isVisibleTo(&window));
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("S21 is a transmission")));
  EXPECT_EQ(1u, window.Picture.ShownCount());

  // A format click converts the samples: the window reads them again, in
  // their new form, to the same complex values.
  const std::vector<CComplex> before = window.Picture.Scene.Traces[0].Values;
  const uint64_t revision = window.Revision();
  QTest::mouseClick(form->RadioButtonDB, Qt::LeftButton);
  ASSERT_EQ(kFormatDB, form->Touchstone->DataFormat);
  EXPECT_GT(window.Revision(), revision);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(before[i].real(), window.Picture.Scene.Traces[0].Values[i].real(), 1e-12);
    EXPECT_NEAR(before[i].imag(), window.Picture.Scene.Traces[0].Values[i].imag(), 1e-12);
  }
  // Unmarking both empties it.
  ClickCell(1, 1);
  ClickCell(2, 1);
  EXPECT_TRUE(window.Picture.Scene.Traces.empty());
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("No trace is shown")));
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(AnalysisWindowTest, FollowsZ11RemoveZeroHertzAndAStoppedLoad) {
  Open("conv_z11.s2p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  QTest::mouseClick(form->BitBtnCapZ, Qt::LeftButton);
  ASSERT_EQ(1u, window.Picture.Scene.Traces.size());
  EXPECT_EQ("Z11", window.Picture.Scene.Traces[0].Name);
  EXPECT_EQ(TraceRole::kImpedance, window.Picture.Scene.Traces[0].Role);  // on the chart through Γ
  EXPECT_EQ(1u, window.Picture.ShownCount());

  Open("window_db_0hz.s1p");
  ClickCell(1, 1);
  ASSERT_EQ(1u, window.Picture.Scene.Traces.size());
  EXPECT_EQ(0.0, window.Picture.Scene.Traces[0].FrequencySpan().front());
  EXPECT_EQ(62.5, window.Picture.Scene.Reference);
  form->Remove0Hz->trigger();
  EXPECT_EQ(1.0, window.Picture.Scene.Traces[0].FrequencySpan().front());

  // A load stopped by a bad number keeps the marks; the window shows what
  // the network now holds (the points before the bad one).
  Open("window_badtoken.s1p");
  ASSERT_FALSE(seam.Errors.empty());
  ASSERT_EQ(1u, window.Picture.Scene.Traces.size());
  EXPECT_EQ(form->Touchstone->Traces[0].size(), window.Picture.Scene.Traces[0].Values.size());
}

TEST_F(AnalysisWindowTest, TheCursorIsMarkerZeroAndFollowsTheTrackBar) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  form->TrackBar1->setValue(250);
  ASSERT_TRUE(window.Picture.Scene.Cursor);
  EXPECT_EQ(form->PositionToFrequency(250), *window.Picture.Scene.Cursor);
  ASSERT_EQ(1, window.TableMarkers->rowCount());
  EXPECT_EQ("0", TableText(window, 0, 0));
  EXPECT_EQ(QString::number(form->PositionToFrequency(250), 'g', 9).toStdString(), TableText(window, 0, 1));
  EXPECT_EQ("Frequency (MHz)", window.TableMarkers->horizontalHeaderItem(1)->text().toStdString());
  // Moving the slider with the keyboard moves marker 0 along.
  form->TrackBar1->setFocus();
  QTest::keyClick(form->TrackBar1, Qt::Key_Right);
  EXPECT_EQ(form->PositionToFrequency(251), *window.Picture.Scene.Cursor);
}

TEST_F(AnalysisWindowTest, ADoubleClickAddsAMarkerAndAClickMovesTheMainCursor) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  window.resize(900, 760);
  QTest::qWait(0);
  // S11 at 200 MHz is Γ = 0.5j, half way up from the centre.
  const QPoint at200 = SamplePixel(window, 0, 1);
  QTest::mouseDClick(window.Plot, Qt::LeftButton, {}, at200);
  ASSERT_EQ(1u, window.Picture.Scene.Markers.size());
  EXPECT_EQ(200.0, window.Picture.Scene.Markers[0]);
  // The rows: marker 0 (the cursor) and marker 1 with S11's impedance there.
  ASSERT_EQ(2, window.TableMarkers->rowCount());
  EXPECT_EQ("1", TableText(window, 1, 0));
  EXPECT_EQ("45 + j60", TableText(window, 1, 10));
  EXPECT_EQ("47.75 nH", TableText(window, 1, 11));

  // A click on S11 at 300 MHz moves the main cursor there.
  QTest::mouseClick(window.Plot, Qt::LeftButton, {}, SamplePixel(window, 0, 2));
  EXPECT_EQ(form->FrequencyToPosition(300.0), form->TrackBar1->value());
  EXPECT_EQ(form->PositionToFrequency(form->TrackBar1->value()), *window.Picture.Scene.Cursor);
  // A click far from every trace changes nothing.
  const int position = form->TrackBar1->value();
  QTest::mouseClick(window.Plot, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(position, form->TrackBar1->value());
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(AnalysisWindowTest, TypedMarkersAndRemovalFromTheTable) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  ClickCell(2, 1);
  TFormAnalysis& window = OpenFromMenu();
  for (const char* text : {"150", "250"}) {
    QTest::keyClicks(window.EditMarkerFrequency, QString::fromLatin1(text));
    QTest::mouseClick(window.ButtonAddMarker, Qt::LeftButton);
  }
  QTest::keyClicks(window.EditMarkerFrequency, QStringLiteral("275"));
  QTest::keyClick(window.EditMarkerFrequency, Qt::Key_Return);
  EXPECT_EQ((std::vector<double>{150, 250, 275}), window.Picture.Scene.Markers);
  EXPECT_EQ(8, window.TableMarkers->rowCount());  // 4 markers x 2 traces
  // S12's group delay: 2.5 ns everywhere.
  EXPECT_EQ("2.5 ns", TableText(window, 3, 14));

  // Refusals: not a number, outside the sweep.
  QTest::keyClicks(window.EditMarkerFrequency, QStringLiteral("abc"));
  QTest::mouseClick(window.ButtonAddMarker, Qt::LeftButton);
  window.EditMarkerFrequency->clear();
  QTest::keyClicks(window.EditMarkerFrequency, QStringLiteral("900"));
  QTest::mouseClick(window.ButtonAddMarker, Qt::LeftButton);
  EXPECT_EQ((std::vector<std::string>{"\"abc\" is not a frequency.",
                                      "900 MHz lies outside the measured frequencies (100 .. 300 MHz)."}),
            seam.Messages);

  // Select a row of marker 2 and press Remove Marker: 250 goes.
  QTest::mouseClick(window.TableMarkers->viewport(), Qt::LeftButton, {},
                    window.TableMarkers->visualItemRect(window.TableMarkers->item(4, 2)).center());
  ASSERT_EQ(2, window.TableMarkers->item(4, 0)->data(Qt::UserRole).toInt());
  QTest::mouseClick(window.ButtonRemoveMarker, Qt::LeftButton);
  EXPECT_EQ((std::vector<double>{150, 275}), window.Picture.Scene.Markers);
  // Marker 0 is the cursor: selecting its row and pressing Delete keeps it.
  QTest::mouseClick(window.TableMarkers->viewport(), Qt::LeftButton, {},
                    window.TableMarkers->visualItemRect(window.TableMarkers->item(0, 2)).center());
  QTest::keyClick(window.TableMarkers, Qt::Key_Delete);
  EXPECT_EQ(6, window.TableMarkers->rowCount());
}

TEST_F(AnalysisWindowTest, PlotKindsQuantitiesAndTheAdmittanceGrid) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  ClickCell(2, 1);
  TFormAnalysis& window = OpenFromMenu();
  EXPECT_FALSE(window.ComboQuantity->isEnabled());
  EXPECT_TRUE(window.CheckAdmittance->isEnabled());
  const QImage impedanceOnly = RenderAnalysisImage(window.Picture, QSize(400, 400));
  QTest::mouseClick(window.CheckAdmittance, Qt::LeftButton);
  EXPECT_TRUE(window.Picture.Scene.Admittance);
  EXPECT_NE(impedanceOnly, RenderAnalysisImage(window.Picture, QSize(400, 400)));

  window.ComboPlotKind->setCurrentIndex(1);  // polar: every trace
  EXPECT_EQ(PlotKind::kPolar, window.Picture.Scene.Request.Kind);
  EXPECT_EQ(2u, window.Picture.ShownCount());
  EXPECT_FALSE(window.CheckAdmittance->isEnabled());
  window.ComboPlotKind->setCurrentIndex(2);
  EXPECT_TRUE(window.ComboQuantity->isEnabled());
  window.ComboQuantity->setCurrentIndex(5);  // VSWR: reflection traces only
  EXPECT_EQ(QuantityId::kVswr, window.Picture.Scene.Request.Quantity);
  EXPECT_EQ(1u, window.Picture.ShownCount());
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("S12 has no VSWR")));
}

TEST_F(AnalysisWindowTest, ItsMenuSavesCopiesAndExports) {
  QTemporaryDir dir;
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };
  seam.SaveAnswers = {path("smith.png"), path("smith.pdf"), path("markers.csv")};
  window.SavePlot->trigger();
  window.SavePlot->trigger();
  window.ExportTable->trigger();
  EXPECT_EQ((std::vector<std::string>{"png", "png", "csv"}), seam.SaveSuffixes);
  EXPECT_EQ(window.Plot->size(), QImage(QString::fromStdString(path("smith.png"))).size());
  QFile pdf(QString::fromStdString(path("smith.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
  QFile csv(QString::fromStdString(path("markers.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QByteArray table = csv.readAll();
  EXPECT_TRUE(table.startsWith("Marker,Frequency (MHz),Trace,Re,Im,")) << table.toStdString();
  EXPECT_EQ(2, table.count('\n'));  // header and marker 0 for S11
  EXPECT_TRUE(seam.Messages.empty());

  QGuiApplication::clipboard()->clear();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.ComboPlotKind, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(window.Plot->size(), QGuiApplication::clipboard()->image().size());

  // The menu opens on a right-click in the plot, with the three items.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), window.Plot->mapToGlobal(QPoint(50, 50)));
  QCoreApplication::sendEvent(window.Plot, &event);
  EXPECT_TRUE(window.PopupMenu->isVisible());
  window.PopupMenu->hide();
}

TEST_F(AnalysisWindowTest, RemembersItsSizeAndPlace) {
  Open("analysis_markers.s2p");
  ClickCell(1, 1);
  TFormAnalysis& window = OpenFromMenu();
  window.setGeometry(120, 80, 980, 700);
  window.hide();
  TFormAnalysis second(form.get());
  second.ShowWindow();
  EXPECT_EQ(QSize(980, 700), second.size());
  second.hide();
}

}  // namespace

// The reflection traces of an N-port (traces 0, N+1, 2(N+1), ...) are what
// the Smith chart shows together: each in a colour of its own, never the
// cursor's red.
TEST(AnalysisColours, TheReflectionTracesOfAnyPortCountUpToNineDiffer) {
  for (std::size_t ports = 1; ports <= 9; ++ports) {
    std::vector<QRgb> seen;
    for (std::size_t port = 0; port < ports; ++port) {
      const QRgb colour = TraceColor(port * (ports + 1)).rgb();
      EXPECT_EQ(std::find(seen.begin(), seen.end(), colour), seen.end()) << ports << "-port, port " << port + 1;
      EXPECT_NE(QColor(Qt::red).rgb(), colour);
      seen.push_back(colour);
    }
  }
}

// The legend in the top right corner covers none of the labels round the
// Smith chart's rim, however long the trace names (compared files) and
// whatever the picture's shape; with short names the chart keeps its place.
TEST(AnalysisLegend, CoversNoLabelRoundTheRim) {
  const auto frequencies = std::make_shared<const std::vector<double>>(std::vector<double>{1.0, 2.0});
  // S11 and S22 of the network, then those of a compared file.
  const struct {
    const char* Name;
    std::string Compared;
    QSize Size;
  } cases[] = {
      {"short names, the export's size", "", {720, 600}},
      {"a compared file, the export's size", "compare_sim_75.s2p: ", {720, 600}},
      {"a compared file, the window's first size", "compare_sim_75.s2p: ", {880, 540}},
      {"a long name in a tall picture", "a_very_long_simulation_name_75.s2p: ", {520, 640}},
  };
  const QFontMetricsF metrics([] {
    QFont font;
    font.setPixelSize(10);  // the rim labels' size
    return font;
  }());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CAnalysisPicture picture;
    for (const std::string& name : {std::string("S11"), std::string("S22"), c.Compared + "S11", c.Compared + "S22"}) {
      CAnalysisTrace trace;
      trace.Name = name;
      trace.Frequencies = frequencies;
      trace.Values = {{0.2, 0.1}, {0.3, -0.2}};
      trace.Role = TraceRole::kReflection;
      picture.Scene.Traces.push_back(trace);
    }
    picture.Scene.Request = {PlotKind::kSmith, QuantityId::kDb};
    const CPlotLayout layout = picture.Layout(c.Size);
    const QRectF legend = picture.LegendBox(c.Size, QFont());
    ASSERT_FALSE(legend.isEmpty());
    for (const CSmithLabel& label : SmithLabels(50.0)) {
      if (!label.OnRim) continue;
      // Where the picture writes it: outside the rim, along the line from the centre.
      const CPointF at = layout.Map(label.At.real(), label.At.imag());
      const double angle = std::atan2(label.At.imag(), label.At.real());
      const QPointF out(at.X + 14 * std::cos(angle), at.Y - 12 * std::sin(angle));
      const double width = metrics.horizontalAdvance(QString::fromStdString(label.Text));
      EXPECT_FALSE(QRectF(out.x() - width / 2 - 2, out.y() - 7, width + 4, 14).intersects(legend)) << label.Text;
    }
    if (c.Compared.empty()) {
      EXPECT_EQ(c.Size.width() / 2.0, layout.Circle.CentreX);
    }
  }
}
