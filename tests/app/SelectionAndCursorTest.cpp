// SPDX-License-Identifier: GPL-3.0-or-later
// Marking port cells with real clicks and keys, and the cursor that follows
// the track bar: what the graphs, readouts and buttons show.
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>

#include "FormTestSupport.h"

namespace {

// window_count2.s2p holds three points at 100, 200 and 300 MHz in RI; trace
// 11 (cell 1,1) reads (1, 2), (11, 12), (21, 22). Its X axis is 100 .. 300
// and graph A's Y axis 0 .. 30.
class GridTest : public FormTest {
 protected:
  // Runs before each GridTest, so every test starts with window_count2.s2p loaded and no cell
  // marked.
  void SetUp() override {
    FormTest::SetUp();
    Open("window_count2.s2p");
  }
};

// The first click marks cell 1,1 with "*" and shows trace 11. The cursor sits at track position 0,
// which is 100 MHz, so LabelAmax reads 1, the real part of the first point. The level-search
// button stays off because the data is RI and not dB.
TEST_F(GridTest, AClickTogglesABodyCellAlsoWhenItIsCurrent) {
  ClickCell(1, 1);
  EXPECT_EQ("*", Cell(1, 1));
  EXPECT_EQ(1, form->ShownTraceCount);
  EXPECT_TRUE(form->ButtonNext->isEnabled());
  EXPECT_FALSE(form->Button3dB->isEnabled());  // RI data
  EXPECT_EQ("1", Text(form->LabelAmax));  // cursor at 100 MHz

  // The second click lands on the cell that is now current and still toggles it off. With no trace
  // shown, the readouts empty, the track bar returns to 0 and the X labels hide.
  ClickCell(1, 1);
  EXPECT_EQ("", Cell(1, 1));
  EXPECT_EQ(0, form->ShownTraceCount);
  EXPECT_FALSE(form->ButtonNext->isEnabled());
  EXPECT_FALSE(form->ButtonYLogA->isEnabled());
  EXPECT_EQ(0, form->TrackBar1->value());
  for (QLabel* label : {form->LabelCurrentFreq, form->LabelAmax, form->LabelAmin,
                        form->LabelBmax, form->LabelBmin})
    EXPECT_EQ("", Text(label));
  for (QLabel* label : form->XLabels) EXPECT_FALSE(Visible(label));
}

TEST_F(GridTest, EachClickOfADoubleClickToggles) {
  // Through the window, so the platform's own double-click detection runs.
  QWidget* viewport = form->StringGrid1->viewport();
  // CellCentre gives viewport coordinates. The events go to the window handle, so the point is
  // mapped into form coordinates first.
  const QPoint at = viewport->mapTo(form.get(), CellCentre(2, 1));
  QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, at);
  // The double-click toggled the cell twice, so it ends empty. The single click after it marks the
  // cell, so nothing from the double-click was left pending.
  EXPECT_EQ("", Cell(2, 1));
  ClickCell(2, 1);
  EXPECT_EQ("*", Cell(2, 1));
}

// Cell takes the column and then the row. From 1,1, Down marks 1,2, Right marks 2,2, Up marks 2,1
// and Left clears 1,1. That leaves 3 traces shown.
TEST_F(GridTest, ArrowKeysToggleEveryCellMovedOnto) {
  ClickCell(1, 1);
  QTest::keyClick(form->StringGrid1, Qt::Key_Down);
  QTest::keyClick(form->StringGrid1, Qt::Key_Right);
  EXPECT_EQ("*", Cell(1, 1));
  EXPECT_EQ("*", Cell(1, 2));
  EXPECT_EQ("*", Cell(2, 2));
  QTest::keyClick(form->StringGrid1, Qt::Key_Up);
  EXPECT_EQ("*", Cell(2, 1));
  QTest::keyClick(form->StringGrid1, Qt::Key_Left);
  EXPECT_EQ("", Cell(1, 1));
  EXPECT_EQ(3, form->ShownTraceCount);
  // Column 0 holds the row numbers, so Left from column 1 has nowhere to go and toggles nothing.
  QTest::keyClick(form->StringGrid1, Qt::Key_Left);  // already at the first column: no move
  EXPECT_EQ("", Cell(1, 1));
}

// This clicks the first column header and the second row header, then extends the range with
// Shift-click and Shift-Up. None of these may mark a body cell.
TEST_F(GridTest, HeadersAndRangeExtensionToggleNothing) {
  QHeaderView* top = form->StringGrid1->horizontalHeader();
  QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, QPoint(top->sectionViewportPosition(0) + 12, 12));
  QHeaderView* left = form->StringGrid1->verticalHeader();
  QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, QPoint(12, left->sectionViewportPosition(1) + 12));
  ClickCell(2, 2, Qt::ShiftModifier);
  QTest::keyClick(form->StringGrid1, Qt::Key_Up, Qt::ShiftModifier);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 2; ++r) EXPECT_EQ("", Cell(c, r)) << c << "," << r;
  EXPECT_EQ(0, form->ShownTraceCount);
}

// A cell holding "x" is not counted as shown. Clicking it writes "*" instead of clearing it, and
// the count goes from 1 to 2.
TEST_F(GridTest, AnyOtherCellTextCountsAsUnmarked) {
  form->StringGrid1->SetCell(2, 2, QStringLiteral("x"));
  ClickCell(1, 1);
  EXPECT_EQ(1, form->ShownTraceCount);
  ClickCell(2, 2);
  EXPECT_EQ("*", Cell(2, 2));
  EXPECT_EQ(2, form->ShownTraceCount);
}

// Traces 11 and 21 are shown. Track positions 0 .. 500 map linearly onto 100 .. 300 MHz, so 250
// gives 100 + 250 * 200 / 500 = 200 MHz. Amax and Amin are the largest and smallest real part over
// the shown traces: 13 and 11 at 200 MHz. Position 125 gives 150 MHz, where the values are
// interpolated: (1 + 11) / 2 = 6 and (3 + 13) / 2 = 8.
TEST_F(GridTest, TheTrackBarMovesTheCursorAndTheReadouts) {
  ClickCell(1, 1);
  ClickCell(1, 2);  // trace 21: (3, 4), (13, 14), (23, 24)
  struct Case { int position; const char* freq; const char* amax; const char* amin; const char* bmax; const char* bmin; };
  for (const Case& c : {Case{250, "200 ", "13", "11", "14", "12"},   // exact hit
                        Case{125, "150 ", "8", "6", "9", "7"},       // halfway 100 .. 200
                        Case{500, "300 ", "23", "21", "24", "22"},
                        Case{0, "100 ", "3", "1", "4", "2"}}) {
    // The red cursor column in both rasters equals the track position, because the images are 501
    // pixels wide for 501 positions.
    form->TrackBar1->setValue(c.position);
    EXPECT_EQ(c.freq, Text(form->LabelCurrentFreq)) << c.position;
    EXPECT_EQ(c.amax, Text(form->LabelAmax)) << c.position;
    EXPECT_EQ(c.amin, Text(form->LabelAmin)) << c.position;
    EXPECT_EQ(c.bmax, Text(form->LabelBmax)) << c.position;
    EXPECT_EQ(c.bmin, Text(form->LabelBmin)) << c.position;
    EXPECT_EQ(kRed, form->ImageA->Raster().Pixel(c.position, 10));
    EXPECT_EQ(kRed, form->ImageB->Raster().Pixel(c.position, 230));
  }
  // A Right key moves the track by one step. The old cursor column at 0 must be repainted without
  // red, not just overdrawn.
  QTest::keyClick(form->TrackBar1, Qt::Key_Right);
  EXPECT_EQ(1, form->TrackBar1->value());
  EXPECT_EQ(kRed, form->ImageA->Raster().Pixel(1, 10));
  EXPECT_FALSE(form->ImageA->Raster().Pixel(0, 10) == kRed);
}

// Position 137 maps to 154.8 MHz, which is not on a data point. The moved-cursor rasters and the
// readout must equal what a full UpdateCursor redraw then produces.
TEST_F(GridTest, ACursorMoveShowsWhatAFullRedrawShows) {
  ClickCell(1, 1);
  ClickCell(2, 2);
  form->TrackBar1->setValue(137);
  const CRasterImage movedA = form->ImageA->Raster(), movedB = form->ImageB->Raster();
  const std::string amax = Text(form->LabelAmax);
  form->UpdateCursor();
  EXPECT_TRUE(movedA == form->ImageA->Raster());
  EXPECT_TRUE(movedB == form->ImageB->Raster());
  EXPECT_EQ(amax, Text(form->LabelAmax));
}

// The Y pixel comes from 240 - 11 * 240 / 30 = 152. X pixel 250 is 200 MHz, where trace 11 reads
// 11. The six X labels step by 40 MHz from 100 to 300, and the seventh stays hidden.
TEST_F(GridTest, GraphsShowGridTraceAndLabels) {
  ClickCell(1, 1);
  const CRasterImage& a = form->ImageA->Raster();
  EXPECT_EQ(kGray, a.Pixel(100, 5));    // major X line every 100
  EXPECT_EQ(kSilver, a.Pixel(20, 5));   // minor X line every 20
  EXPECT_EQ(kBlue, a.Pixel(250, 152));  // 11 at 200 MHz on a 0 .. 30 axis
  EXPECT_EQ(kWhite, a.Pixel(250, 5));
  const char* xTexts[] = {"1E2", "1.4E2", "1.8E2", "2.2E2", "2.6E2", "3E2"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(xTexts[i], Text(form->XLabels[i]));
    EXPECT_TRUE(Visible(form->XLabels[i]));
    EXPECT_EQ(548, form->XLabels[i]->y());
  }
  EXPECT_FALSE(Visible(form->XLabels[6]));
  EXPECT_EQ("0", Text(form->YLabels[0]));
  EXPECT_EQ("30 ", Text(form->YLabels[5]));
  EXPECT_EQ(280, form->YLabels[0]->y());
  EXPECT_EQ(266, form->YLabels[0]->x() + form->YLabels[0]->width());
}

// With no trace shown, moving the track bar fills no readout and draws no cursor.
TEST_F(GridTest, TheTrackBarDoesNothingWhileNothingIsShown) {
  form->TrackBar1->setValue(300);
  EXPECT_EQ("", Text(form->LabelCurrentFreq));
  EXPECT_FALSE(form->ImageA->Raster().Pixel(300, 10) == kRed);
}

// Graph A spans -30 .. -1, all one sign, so log Y is offered. Graph B spans -40 .. 10 and crosses
// zero, so it is not. A start at 0 Hz rules out a log X axis and enables Remove0Hz.
TEST_F(FormTest, DbDataOffersTheLevelSearchesAndAZeroHertzStartOffersItsRemoval) {
  Open("window_db_0hz.s1p");
  ClickCell(1, 1);
  EXPECT_TRUE(form->Button3dB->isEnabled());
  EXPECT_TRUE(form->Button20dB->isEnabled());
  EXPECT_TRUE(form->ButtonYLogA->isEnabled());   // -30 .. -1: one sign
  EXPECT_FALSE(form->ButtonYLogB->isEnabled());  // -40 .. 10
  EXPECT_FALSE(form->ButtonXLog->isEnabled());   // starts at 0 Hz
  EXPECT_TRUE(form->Remove0Hz->isEnabled());
  EXPECT_EQ("dB", Text(form->LabelATitle));
}

// Reloading clears the marks and hides the axis labels. A 4-port file gives 5 columns: the
// row-number column plus one per port.
TEST_F(FormTest, ALaterLoadClearsTheMarksAndTheGraphs) {
  Open("window_ports4.s4p");
  ClickCell(3, 2);
  ClickCell(4, 4);
  EXPECT_EQ(2, form->ShownTraceCount);
  Open("window_ports4.s4p");
  EXPECT_EQ(0, form->ShownTraceCount);
  EXPECT_EQ("", Cell(3, 2));
  EXPECT_FALSE(Visible(form->YLabels[0]));
  EXPECT_EQ(5, form->StringGrid1->ColCount());
}

}  // namespace

namespace {

// window_db_0hz.s1p: 0 .. 3 GHz, dB -1, -2, -5, -30; the window hands the
// locale's separators to the labels and readouts.
TEST_F(FormTest, LabelsAndReadoutsUseTheLocaleSeparators) {
  // The track position 250 of 0 .. 500 is 1.5 GHz. Amax is interpolated halfway between -2 at 1
  // GHz and -5 at 2 GHz, which gives -3.5. The X labels step by 0.6 GHz, so the third reads 1.2.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Open("window_db_0hz.s1p");
  ClickCell(1, 1);
  form->TrackBar1->setValue(250);
  EXPECT_EQ("1,5", Text(form->LabelCurrentFreq));
  EXPECT_EQ("-3,5", Text(form->LabelAmax));
  EXPECT_EQ("1,2E0", Text(form->XLabels[2]));
  EXPECT_EQ("-30 ", Text(form->YLabels[0]));
}

}  // namespace
