// SPDX-License-Identifier: GPL-3.0-or-later
// Compared files in the main window, driven through the real graph menu
// with the dialog answered by the seam: the traces under the network's,
// colours, legend, refusals, the ninth file, and every pixel and readout of
// the window as before once the comparisons are removed.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <set>
#include <tuple>

#include "FormTestSupport.h"
#include "app/compare/ComparedLegend.h"
#include "app/Export.h"

namespace {

// compare_main.s2p (RI, 1 .. 3 GHz) with S21 shown, the cursor at 250.
class CompareTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->move(20, 30);
    Open("compare_main.s2p");
    ClickCell(1, 2);  // column 1, row 2: S21
    form->TrackBar1->setValue(250);
  }

  // A right-click on graph A, then a click on the menu item.
  void Choose(QAction* item) {
    QTest::mouseClick(form->ImageA, Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(item).center());
  }
  // "Analysis…" from the same menu.
  void OpenAnalysisWindow() {
    Choose(form->Analysis);
    ASSERT_NE(form->FormAnalysis, nullptr);
  }
  // "Compare with File…" with these files chosen in the dialog.
  void Compare(std::vector<std::string> fixtures) {
    for (std::string& name : fixtures) name = FixturePath(name);
    seam.OpenManyAnswers.push_back(fixtures);
    Choose(form->CompareWithFile);
  }
  int Count(const CRasterImage& image, CColor color) const {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += image.Pixel(x, y) == color;
    return n;
  }
  std::vector<std::string> Readouts() const {
    return {Text(form->LabelCurrentFreq), Text(form->LabelAmax), Text(form->LabelAmin),
            Text(form->LabelBmax), Text(form->LabelBmin)};
  }
  std::string Legend() const { return form->ComparedLegend->accessibleName().toStdString(); }
};

TEST_F(CompareTest, ComparedTracesInTheirColoursAndALegendTheNetworkUntouched) {
  const CTouchstone before = *form->Touchstone;
  const std::vector<std::string> readouts = Readouts();
  const QString caption = form->windowTitle();
  EXPECT_FALSE(form->RemoveComparisons->isEnabled());

  Compare({"compare_sim_mhz.s2p", "compare_sim_75.s2p"});
  EXPECT_TRUE(seam.Messages.empty());
  ASSERT_EQ(form->Compared.Size(), 2u);
  EXPECT_TRUE(form->RemoveComparisons->isEnabled());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_GT(Count(form->ImageA->Raster(), kComparePalette[i]), 20) << i;
    EXPECT_GT(Count(form->ImageB->Raster(), kComparePalette[i]), 20) << i;
  }
  EXPECT_GT(Count(form->ImageA->Raster(), kBlue), 20);  // the network's own trace
  EXPECT_EQ(Legend(), "compare_sim_mhz.s2p, compare_sim_75.s2p (75 \u03A9)");
  EXPECT_TRUE(form->ComparedLegend->isVisible());
  EXPECT_EQ(form->height(), 599 + LegendHeight(2, CComparedLegend::kPerRow));

  // The network, its format, the caption and the readouts stay as they were.
  EXPECT_EQ(form->Touchstone->Traces[1][1].ValueA, before.Traces[1][1].ValueA);
  EXPECT_EQ(form->Touchstone->DataFormat, kFormatRI);
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(Readouts(), readouts);
  // The Y extents take the compared samples: the MA file of 75 ohms holds
  // -0.5j at 3 GHz, below the network's S21 (13 .. 24 real, 14 .. 24 imaginary).
  EXPECT_LE(form->GraphConfB->Ymin, -0.5);
  EXPECT_EQ(form->GraphConfA->Xmin, 1.0);  // the X axis stays the network's
  EXPECT_EQ(form->GraphConfA->Xmax, 3.0);
}

TEST_F(CompareTest, RemovingTheComparisonsBringsBackEveryPixelOfTheWindow) {
  const QImage window = form->grab().toImage();
  const QImage picture = GraphPicture(*form);
  Compare({"compare_sim_mhz.s2p"});
  ASSERT_EQ(form->Compared.Size(), 1u);
  EXPECT_NE(form->grab().toImage(), window);
  EXPECT_EQ(GraphPicture(*form).height(),
            kPictureHeight + LegendHeight(1, kPictureLegendPerRow));

  Choose(form->RemoveComparisons);
  EXPECT_TRUE(form->Compared.Empty());
  EXPECT_FALSE(form->RemoveComparisons->isEnabled());
  EXPECT_FALSE(form->ComparedLegend->isVisible());
  EXPECT_EQ(form->size(), QSize(829, 599));
  EXPECT_EQ(form->grab().toImage(), window);
  EXPECT_EQ(GraphPicture(*form), picture);
}

TEST_F(CompareTest, RefusedFilesShowTheirMessagesAndTheOthersAreStillRead) {
  const std::string missing = FixturePath("compare_missing.s2p");
  seam.OpenManyAnswers.push_back({FixturePath("compare_z.s2p"), missing,
                                  FixturePath("compare_bad_number.s2p"),
                                  FixturePath("compare_sim_mhz.s2p")});
  Choose(form->CompareWithFile);
  EXPECT_EQ(seam.Messages,
            (std::vector<std::string>{
                FixturePath("compare_z.s2p") +
                    ": the file holds Z-parameters and the network S-parameters; only files of "
                    "the same kind can be compared.",
                "Cannot open \"" + missing + "\": No such file or directory.",
                FixturePath("compare_bad_number.s2p") +
                    ": 'abc' is not a valid floating point value"}));
  EXPECT_TRUE(seam.Errors.empty());
  ASSERT_EQ(form->Compared.Size(), 1u);
  EXPECT_EQ(form->Compared[0].Name, "compare_sim_mhz.s2p");
  // A dialog cancelled changes nothing.
  Choose(form->CompareWithFile);
  EXPECT_EQ(form->Compared.Size(), 1u);
}

TEST_F(CompareTest, EightAtMostTheNinthIsRefusedWithAMessage) {
  Compare(std::vector<std::string>(5, "compare_sim_mhz.s2p"));
  Compare(std::vector<std::string>(5, "compare_short.s1p"));  // 3 fit, the 4th is refused
  ASSERT_EQ(form->Compared.Size(), 8u);
  ASSERT_EQ(seam.Messages.size(), 1u);
  EXPECT_EQ(seam.Messages[0], "At most 8 files can be compared: \"" +
                                  FixturePath("compare_short.s1p") + "\" is not added.");
  Compare({"compare_sim_75.s2p"});
  EXPECT_EQ(seam.Messages.size(), 2u);
  EXPECT_EQ(form->Compared.Size(), 8u);
  EXPECT_EQ(form->Compared[7].Name, "compare_short.s1p");
  // S11 marked too: each file has its own colour; the copies of one file
  // lie on each other, so the last of each is seen.
  ClickCell(1, 1);
  std::set<std::tuple<int, int, int>> colours;
  for (std::size_t i = 0; i < 8; ++i) {
    const CColor c = form->Compared[i].Color;
    colours.insert({c.R, c.G, c.B});
  }
  EXPECT_EQ(colours.size(), 8u);
  EXPECT_GT(Count(form->ImageA->Raster(), form->Compared[4].Color), 0);
  EXPECT_GT(Count(form->ImageA->Raster(), form->Compared[7].Color), 0);
}

TEST_F(CompareTest, AFormatClickShowsTheComparedFileInTheNewFormatWithoutChangingIt) {
  Compare({"compare_sim_75.s2p"});
  const int before = Count(form->ImageA->Raster(), kComparePalette[0]);
  QTest::mouseClick(form->RadioButtonMA, Qt::LeftButton);
  EXPECT_EQ(form->Touchstone->DataFormat, kFormatMA);
  EXPECT_EQ(form->Compared[0].Network.DataFormat, kFormatMA);  // as read
  EXPECT_EQ(form->Compared[0].Network.Traces[1][0].ValueB, 90.0);
  QTest::mouseClick(form->RadioButtonDB, Qt::LeftButton);
  EXPECT_EQ(form->Compared[0].Network.Traces[1][0].ValueA, 0.5);
  EXPECT_GT(Count(form->ImageA->Raster(), kComparePalette[0]), 0);
  EXPECT_GT(before, 0);
  // In DB both lie at -6 dB: the compared line is under the network's where
  // they meet, and the Y axis holds both.
  EXPECT_LE(form->GraphConfA->Ymin, 20 * std::log10(0.5));
}

TEST_F(CompareTest, ExportCsvCarriesTheComparedColumns) {
  QTemporaryDir dir;
  Compare({"compare_sim_mhz.s2p"});
  const std::string path = dir.filePath(QStringLiteral("t.csv")).toStdString();
  seam.SaveAnswers = {path};
  Choose(form->ExportCsv);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), ReadFixture("compare_main_sim.csv"));
}

// The level search and the readouts read the network only.
class CompareSearchTest : public FormTest {};

TEST_F(CompareSearchTest, TheLevelSearchFindsWhatItFindsWithoutComparedFiles) {
  Open("window_search_db.s1p");
  ClickCell(1, 1);
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  const int alone = form->TrackBar1->value();
  const std::string readout = Text(form->LabelAmax);
  form->TrackBar1->setValue(0);
  seam.OpenManyAnswers.push_back({FixturePath("compare_short.s1p")});
  form->CompareWithFile->trigger();
  ASSERT_EQ(form->Compared.Size(), 1u);
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(form->TrackBar1->value(), alone);
  EXPECT_EQ(Text(form->LabelAmax), readout);
}

}  // namespace

#include <QLineEdit>
#include <QTableWidget>
#include <utility>

#include "app/analysis/FormAnalysis.h"

namespace {

TEST_F(CompareTest, TheAnalysisWindowShowsTheComparedTracesAndTheirMarkerValues) {
  Compare({"compare_sim_mhz.s2p"});
  OpenAnalysisWindow();
  ASSERT_NE(form->FormAnalysis, nullptr);
  TFormAnalysis& window = *form->FormAnalysis;
  std::vector<std::string> names;
  for (const CAnalysisTrace& trace : window.Picture.Scene.Traces) names.push_back(trace.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"S21", "compare_sim_mhz.s2p: S21"}));
  // The marker table lists the compared trace at the cursor too.
  bool listed = false;
  for (int r = 0; r < window.TableMarkers->rowCount(); ++r)
    for (int c = 0; c < window.TableMarkers->columnCount(); ++c)
      if (const QTableWidgetItem* item = window.TableMarkers->item(r, c))
        listed |= item->text() == QStringLiteral("compare_sim_mhz.s2p: S21");
  EXPECT_TRUE(listed);
  // Removing the comparisons takes the trace away there as well.
  form->RemoveComparisons->trigger();
  EXPECT_EQ(window.Picture.Scene.Traces.size(), 1u);
}

// The text of the marker table at (marker, trace) under the column headed
// `header`; "missing" when there is no such row or column.
std::string MarkerCell(const TFormAnalysis& window, const QString& marker, const QString& trace,
                       const QString& header) {
  const QTableWidget& table = *window.TableMarkers;
  int column = -1;
  for (int c = 0; c < table.columnCount(); ++c)
    if (table.horizontalHeaderItem(c)->text() == header) column = c;
  for (int r = 0; r < table.rowCount() && column >= 0; ++r)
    if (table.item(r, 0)->text() == marker && table.item(r, 2)->text() == trace)
      return table.item(r, column)->text().toStdString();
  return "missing";
}

TEST_F(CompareTest, TheMarkerTableGivesTheComparedTracesDifferenceAtMarkerZero) {
  Compare({"compare_sim_mhz.s2p"});
  OpenAnalysisWindow();
  ASSERT_NE(form->FormAnalysis, nullptr);
  TFormAnalysis& window = *form->FormAnalysis;
  const QString compared = QStringLiteral("compare_sim_mhz.s2p: S21"), deltaDb = QStringLiteral("\u0394 dB"),
                deltaAngle = QStringLiteral("\u0394 angle (\u00b0)");
  const auto delta = [&](const char* marker, const QString& trace) {
    return std::make_pair(MarkerCell(window, QString::fromLatin1(marker), trace, deltaDb),
                          MarkerCell(window, QString::fromLatin1(marker), trace, deltaAngle));
  };
  // The cursor at 2 GHz: the network's S21 is 13 + 14j, the file's lies
  // halfway between (0, 2) at 1.5 GHz and (4, 6) at 2.5 GHz: 2 + 4j.
  //   Δ dB = 10 log10(20 / 365) = -12.6126;
  //   Δ angle = atan2(4, 2) - atan2(14, 13) = 63.4349 - 47.1211 = 16.3139.
  ASSERT_EQ(window.Picture.Scene.Cursor, std::optional<double>(2.0));
  EXPECT_EQ(delta("0", compared), std::make_pair(std::string("-12.613"), std::string("16.31")));
  EXPECT_EQ(delta("0", QStringLiteral("S21")), std::make_pair(std::string(), std::string()));
  // The slider's End key: 3 GHz, the file's last sample 8 + 8j beside
  // 23 + 24j: 10 log10(128 / 1105) = -9.3615 dB, 45 - 46.2189 = -1.2189 deg.
  QTest::mouseClick(form->TrackBar1, Qt::LeftButton, {}, QPoint(2, form->TrackBar1->height() / 2));
  QTest::keyClick(form->TrackBar1, Qt::Key_End);
  ASSERT_EQ(window.Picture.Scene.Cursor, std::optional<double>(3.0));
  EXPECT_EQ(delta("0", compared), std::make_pair(std::string("-9.3615"), std::string("-1.22")));
  // A marker typed in the window: its rows carry no difference.
  QTest::keyClicks(window.EditMarkerFrequency, QStringLiteral("2.5"));
  QTest::mouseClick(window.ButtonAddMarker, Qt::LeftButton);
  EXPECT_EQ(delta("1", compared), std::make_pair(std::string(), std::string()));
  EXPECT_NE(MarkerCell(window, QStringLiteral("1"), compared, QStringLiteral("Re")), "missing");
  // Home: 1 GHz lies before the file's first frequency: no value, no difference.
  QTest::keyClick(form->TrackBar1, Qt::Key_Home);
  ASSERT_EQ(window.Picture.Scene.Cursor, std::optional<double>(1.0));
  EXPECT_EQ(delta("0", compared), std::make_pair(std::string("\u2014"), std::string("\u2014")));
}

}  // namespace
