// SPDX-License-Identifier: GPL-3.0-or-later
// The graphs' context menu, the level search with Go to and Next, the Log
// buttons, the Graph Ranges window and Remove 0 Hz, driven with real clicks
// and keys.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "FormTestSupport.h"
#include "app/SecondaryForms.h"

namespace {

// window_search_db.s1p, in dB: points at 0, 1, 2 and 10 GHz; graph A falls
// from -1 to -5 between 1 and 2 GHz (-3 dB at 1.5 GHz), graph B passes 0
// between 2 and 10 GHz (at 6 GHz). The X axis is 0 .. 10: position 75 is
// 1.5 GHz and 300 is 6 GHz.
class SearchTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->move(20, 30);
    Open("window_search_db.s1p");
    ClickCell(1, 1);
  }

  // A right-click on a graph image at pixel (x, y) of that image.
  void RightClick(CGraphImage* image, QPoint at, Qt::MouseButton button = Qt::RightButton) {
    QTest::mouseClick(image, button, {}, at);
  }
  // Picks a menu item with the mouse, as a user would.
  void Choose(QAction* item) {
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(item).center());
  }
  // Types `text` over the edit's text.
  static void TypeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  int Cursor() const { return form->TrackBar1->value(); }
  TFormGoto& Goto() { return *form->FormGoto; }
  TFormRange& Range() { return *form->FormRange; }
};

TEST_F(SearchTest, RightClickRemembersGraphAndScreenPointAndOpensTheMenuThere) {
  RightClick(form->ImageB, {10, 20});
  const QPoint screen = form->mapToGlobal(QPoint(271 + 10, 303 + 20));
  EXPECT_EQ(1, form->PopupGraph);
  EXPECT_EQ(screen.x(), form->PopupX);
  EXPECT_EQ(screen.y(), form->PopupY);
  ASSERT_TRUE(form->PopupMenu1->isVisible());
  EXPECT_EQ(screen, form->PopupMenu1->pos());
  const auto items = form->PopupMenu1->actions();
  ASSERT_LT(3, items.size());  // then a separator and the items beyond the graph's own
  EXPECT_EQ("Ranges", items[0]->text().toStdString());
  EXPECT_EQ("Go to", items[1]->text().toStdString());
  EXPECT_EQ("Remove 0 Hz", items[2]->text().toStdString());
  form->PopupMenu1->hide();

  RightClick(form->ImageA, {1, 1});
  EXPECT_EQ(0, form->PopupGraph);
  EXPECT_EQ(form->mapToGlobal(QPoint(272, 46)), QPoint(form->PopupX, form->PopupY));
  form->PopupMenu1->hide();
}

TEST_F(SearchTest, LeftAndMiddleClicksAndClicksWithNothingShownDoNothing) {
  RightClick(form->ImageB, {10, 20});
  form->PopupMenu1->hide();
  const int x = form->PopupX, y = form->PopupY;
  RightClick(form->ImageA, {50, 50}, Qt::LeftButton);
  RightClick(form->ImageA, {50, 50}, Qt::MiddleButton);
  EXPECT_FALSE(form->PopupMenu1->isVisible());
  EXPECT_EQ(0, Cursor());
  ClickCell(1, 1);  // nothing shown now
  RightClick(form->ImageA, {50, 50});
  EXPECT_FALSE(form->PopupMenu1->isVisible());
  EXPECT_EQ(1, form->PopupGraph);
  EXPECT_EQ(x, form->PopupX);
  EXPECT_EQ(y, form->PopupY);
}

TEST_F(SearchTest, Minus3dBWalksTheCrossingsThenWrapsFromTheRightEnd) {
  ASSERT_TRUE(form->Button3dB->isEnabled());
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(75, Cursor());
  EXPECT_EQ("1.5", Text(form->LabelCurrentFreq));
  EXPECT_EQ("-3", Text(form->LabelAmax));
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);  // none further right
  EXPECT_EQ(500, Cursor());
  EXPECT_EQ("10", Text(form->LabelCurrentFreq));
  EXPECT_EQ("-5", Text(form->LabelAmax));
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);  // from 500: again from the left
  EXPECT_EQ(75, Cursor());
  QTest::mouseClick(form->Button20dB, Qt::LeftButton);
  EXPECT_EQ(500, Cursor());
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(SearchTest, SearchButtonsIgnoreTheRightClickedGraph) {
  RightClick(form->ImageB, {10, 20});
  form->PopupMenu1->hide();
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(75, Cursor());
}

TEST_F(SearchTest, NextSearchesTheGoToValueOnTheLastRightClickedGraph) {
  // Before any right-click: graph A, with the untouched Go to value 0.
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(500, Cursor());
  // A right-click on graph B, the menu closed without a choice: graph B.
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  RightClick(form->ImageB, {10, 20});
  form->PopupMenu1->hide();
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(300, Cursor());
  EXPECT_EQ("0", Text(form->LabelBmax));
}

TEST_F(SearchTest, GoToOpensAtTheClickAndEnterSearches) {
  RightClick(form->ImageA, {30, 40});
  Choose(form->Goto1);
  ASSERT_TRUE(Goto().isVisible());
  EXPECT_EQ(QPoint(form->PopupX, form->PopupY), Goto().pos());
  EXPECT_EQ(Goto().Edit1, Goto().focusWidget());
  EXPECT_EQ("0", Goto().Edit1->text().toStdString());
  EXPECT_EQ("0", Goto().Edit1->selectedText().toStdString());  // typing replaces it

  QTest::keyClicks(Goto().Edit1, QStringLiteral("-3"));
  QTest::keyClick(Goto().Edit1, Qt::Key_Return);
  EXPECT_FALSE(Goto().isVisible());
  EXPECT_EQ(75, Cursor());
  // "Next" goes on with the same value and graph; the keypad's Enter works too.
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(500, Cursor());
  Goto().ShowAt(0, 0);
  QTest::keyClick(Goto().Edit1, Qt::Key_Enter, Qt::ShiftModifier);
  EXPECT_EQ(75, Cursor());
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(SearchTest, EnterWithLettersShowsTheMessageResetsTheEditAndClosesTheWindow) {
  RightClick(form->ImageA, {30, 40});
  Choose(form->Goto1);
  TypeInto(Goto().Edit1, QStringLiteral("abc"));
  QTest::keyClick(Goto().Edit1, Qt::Key_Return);
  EXPECT_EQ(std::vector<std::string>{"Invalid number is input."}, seam.Messages);
  EXPECT_EQ("0", Goto().Edit1->text().toStdString());
  EXPECT_FALSE(Goto().isVisible());
  EXPECT_EQ(0, Cursor());
}

TEST_F(SearchTest, NextWithTextThatDoesNotConvertReportsTheError) {
  Goto().Edit1->setText(QStringLiteral("1.2.3"));
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(std::vector<std::string>{"'1.2.3' is not a valid floating point value"}, seam.Errors);
  EXPECT_EQ(0, Cursor());
  EXPECT_EQ("1.2.3", Goto().Edit1->text().toStdString());
}

TEST_F(SearchTest, EnterAfterTheTracesWentAwayOnlyClosesTheWindow) {
  RightClick(form->ImageA, {30, 40});
  Choose(form->Goto1);
  TypeInto(Goto().Edit1, QStringLiteral("-3"));
  ClickCell(1, 1);  // nothing shown any more; the window stays open
  ASSERT_TRUE(Goto().isVisible());
  QTest::keyClick(Goto().Edit1, Qt::Key_Return);
  EXPECT_FALSE(Goto().isVisible());
  EXPECT_EQ(0, Cursor());
  EXPECT_EQ("", Text(form->LabelAmax));
  for (QLabel* label : form->XLabels) EXPECT_FALSE(Visible(label));
}

TEST_F(SearchTest, TypedNumbersFollowTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Goto().Edit1->setText(QStringLiteral("-2,5"));  // 1.375 GHz
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(68, Cursor());
  Goto().Edit1->setText(QStringLiteral("-3.5"));  // a point is no decimal separator here
  QTest::mouseClick(form->ButtonNext, Qt::LeftButton);
  EXPECT_EQ(1u, seam.Errors.size());
  EXPECT_EQ(68, Cursor());
}

TEST_F(SearchTest, GridOrderWinsWithinOneInterval) {
  Open("window_search_db.s2p");  // S11 crosses -3 dB at 1.5 GHz, S21 at 1.2 GHz
  ClickCell(1, 2);
  ASSERT_EQ("*", Cell(1, 2));
  ASSERT_EQ(1, form->ShownTraceCount);
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(60, Cursor());
  ClickCell(1, 1);  // S11 comes first in grid order: its crossing wins
  form->TrackBar1->setValue(0);
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(75, Cursor());
}

// ---- Log buttons -------------------------------------------------------------

TEST_F(SearchTest, LogButtonsSwitchTheirAxisAndCaption) {
  ASSERT_TRUE(form->ButtonYLogA->isEnabled());  // dB from -1 to -5: one sign
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);
  EXPECT_TRUE(form->GraphConfA->YLog);
  EXPECT_EQ("Lin", form->ButtonYLogA->text().toStdString());
  EXPECT_EQ(-10.0, form->GraphConfA->Ymin);
  EXPECT_EQ(-1.0, form->GraphConfA->Ymax);
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);
  EXPECT_FALSE(form->GraphConfA->YLog);
  EXPECT_EQ("Log", form->ButtonYLogA->text().toStdString());
  EXPECT_EQ(-5.0, form->GraphConfA->Ymin);
  EXPECT_EQ(0.0, form->GraphConfA->Ymax);
  EXPECT_FALSE(form->ButtonYLogB->isEnabled());  // angles from -170 to 170
  EXPECT_FALSE(form->ButtonXLog->isEnabled());   // the axis starts at 0 Hz
}

// ---- Remove 0 Hz ---------------------------------------------------------------

TEST_F(SearchTest, Remove0HzMakesTheFrequencyAxisLogarithmic) {
  ASSERT_TRUE(form->Remove0Hz->isEnabled());
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  ASSERT_EQ(3u, form->Touchstone->Frequencies.size());
  EXPECT_EQ(1.0, form->Touchstone->Frequencies[0].Frequency);
  EXPECT_EQ(3u, form->Touchstone->Traces[0].size());
  EXPECT_EQ(1.0, form->GraphConfA->DataXmin);
  EXPECT_EQ(1.0, form->GraphConfB->DataXmin);
  EXPECT_FALSE(form->Remove0Hz->isEnabled());
  ASSERT_TRUE(form->ButtonXLog->isEnabled());
  EXPECT_EQ("*", Cell(1, 1));

  QTest::mouseClick(form->ButtonXLog, Qt::LeftButton);
  EXPECT_TRUE(form->GraphConfA->XLog);
  EXPECT_TRUE(form->GraphConfB->XLog);
  EXPECT_EQ("Lin", form->ButtonXLog->text().toStdString());
  EXPECT_EQ(1.0, form->GraphConfA->Xmin);
  EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  EXPECT_EQ(10.0, form->GraphConfB->Xmax);
  // On the log axis 1 .. 10, -3 dB at 1.5 GHz is column log10(1.5) * 500 = 88.
  QTest::mouseClick(form->Button3dB, Qt::LeftButton);
  EXPECT_EQ(88, Cursor());

  QTest::mouseClick(form->ButtonXLog, Qt::LeftButton);
  EXPECT_FALSE(form->GraphConfB->XLog);
  EXPECT_EQ("Log", form->ButtonXLog->text().toStdString());
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(SearchTest, TwoPointsAt0HzNeedTwoRemovals) {
  Open("window_two_0hz.s1p");
  ClickCell(1, 1);
  ASSERT_TRUE(form->Remove0Hz->isEnabled());
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  EXPECT_TRUE(form->Remove0Hz->isEnabled());  // the new first point is 0 Hz again
  EXPECT_FALSE(form->ButtonXLog->isEnabled());
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  EXPECT_FALSE(form->Remove0Hz->isEnabled());
  EXPECT_TRUE(form->ButtonXLog->isEnabled());
  ASSERT_EQ(2u, form->Touchstone->Frequencies.size());
  EXPECT_EQ(-3.0, form->Touchstone->Traces[0][0].ValueA);
}

TEST_F(SearchTest, RemovingTheOnlyPointReportsTheListErrorAndShowsNothing) {
  Open("window_single_0hz.s1p");
  ClickCell(1, 1);
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  EXPECT_EQ(std::vector<std::string>{"List index out of bounds (0)"}, seam.Errors);
  EXPECT_TRUE(form->Touchstone->Frequencies.empty());
  EXPECT_TRUE(form->Touchstone->Traces[0].empty());
  EXPECT_EQ(0, form->ShownTraceCount);
  EXPECT_EQ("", Text(form->LabelAmax));
  EXPECT_FALSE(form->ButtonNext->isEnabled());
  // Every later action works on the empty network.
  RightClick(form->ImageA, {30, 40});
  EXPECT_FALSE(form->PopupMenu1->isVisible());
  ClickCell(1, 1);
  ClickCell(1, 1);
  form->SearchLevel(0, -3);
  form->TrackBar1->setValue(250);
  EXPECT_EQ(1u, seam.Errors.size());
}

TEST_F(SearchTest, SaveAfterRemove0HzWritesTheRemainingPoints) {
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  QTemporaryDir folder;
  seam.SaveAnswers.push_back(folder.filePath("cut").toStdString());
  QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
  std::ifstream in(folder.filePath("cut.s1p").toStdString());
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ("!Generated by Quelvora\n# GHz S DB R 50\n1\t-1\t10\n2\t-5\t170\n10\t-5\t-170\n",
            text.str());
}

TEST_F(SearchTest, AfterTheOnlyPointIsGoneConversionsAndSaveStillWork) {
  Open("window_single_0hz.s1p");
  ClickCell(1, 1);
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  QTest::mouseClick(form->RadioButtonMA, Qt::LeftButton);
  QTest::mouseClick(form->RadioButtonRI, Qt::LeftButton);
  QTemporaryDir folder;
  seam.SaveAnswers.push_back(folder.filePath("none").toStdString());
  QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
  std::ifstream in(folder.filePath("none.s1p").toStdString());
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ("!Generated by Quelvora\n# GHz S RI R 50\n", text.str());
  EXPECT_EQ(std::vector<std::string>{"List index out of bounds (0)"}, seam.Errors);
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(SearchTest, TheDbButtonOffersTheLevelSearch) {
  Open("window_count2.s2p");  // RI: no -3dB
  ClickCell(1, 1);
  EXPECT_FALSE(form->Button3dB->isEnabled());
  QTest::mouseClick(form->RadioButtonDB, Qt::LeftButton);
  ASSERT_TRUE(form->Button3dB->isEnabled());
  QTest::mouseClick(form->Button20dB, Qt::LeftButton);  // |1 + 2j| = 7 dB and up: none
  EXPECT_EQ(500, Cursor());
}

// A load leaves no trace shown: Next, -3dB and -20dB are off until a trace
// is shown again, also when the new file holds the same format as the old
// one (no format change refreshes the buttons then).
TEST_F(SearchTest, NoSearchWhileNoTraceIsShown) {
  for (const char* fixture : {"window_noopt.s1p", "window_search_db.s1p"}) {
    SCOPED_TRACE(fixture);
    Open(fixture);
    ClickCell(1, 1);
    ASSERT_TRUE(form->ButtonNext->isEnabled());
    Open(fixture);  // the same format again
    EXPECT_EQ(0, form->ShownTraceCount);
    EXPECT_FALSE(form->ButtonNext->isEnabled());
    EXPECT_FALSE(form->Button3dB->isEnabled());
    EXPECT_FALSE(form->Button20dB->isEnabled());
    QTest::mouseClick(form->ButtonNext, Qt::LeftButton);  // a disabled button: no cursor drawn
    EXPECT_EQ(0, Cursor());
    EXPECT_TRUE(AllWhite(form->ImageA->Raster()));
    ClickCell(1, 1);
    EXPECT_TRUE(form->ButtonNext->isEnabled());
  }
}

// ---- Graph Ranges --------------------------------------------------------------

class RangesTest : public SearchTest {
 protected:
  // Opens Graph Ranges on a graph, types the four limits and presses OK.
  void OpenRanges(CGraphImage* image) {
    RightClick(image, {30, 40});
    Choose(form->Ranges);
  }
  void TypeLimits(const char* xmin, const char* xmax, const char* ymin, const char* ymax) {
    TypeInto(Range().EditXmin, QString::fromLatin1(xmin));
    TypeInto(Range().EditXmax, QString::fromLatin1(xmax));
    TypeInto(Range().EditYmin, QString::fromLatin1(ymin));
    TypeInto(Range().EditYmax, QString::fromLatin1(ymax));
  }
  void PressOK() { QTest::mouseClick(Range().ButtonOK, Qt::LeftButton); }
  std::string EditText(QLineEdit* edit) { return edit->text().toStdString(); }
};

TEST_F(RangesTest, WindowLayoutAndNames) {
  TFormRange& r = Range();
  EXPECT_EQ(QSize(153, 165), r.size());
  EXPECT_FALSE(r.isVisible());
  EXPECT_TRUE(r.windowFlags() & Qt::FramelessWindowHint);
  struct Place {
    QWidget* control;
    const char* name;
    QRect at;
  };
  const Place places[] = {
      {r.EditXmax, "EditXmax", {48, 24, 97, 21}}, {r.EditXmin, "EditXmin", {48, 51, 97, 21}},
      {r.EditYmax, "EditYmax", {48, 78, 97, 21}}, {r.EditYmin, "EditYmin", {48, 105, 97, 21}},
      {r.ButtonOK, "ButtonOK", {48, 132, 97, 25}},
  };
  for (const Place& p : places) {
    EXPECT_EQ(p.at, p.control->geometry()) << p.name;
    EXPECT_EQ(p.name, p.control->objectName().toStdString());
    EXPECT_EQ(p.name, p.control->accessibleDescription().toStdString());
  }
  EXPECT_EQ("Graph Ranges", r.Label1->text().toStdString());
  EXPECT_EQ(QPoint(8, 27), r.LabelXmax->pos());
  EXPECT_EQ("Y Min", r.LabelYmin->text().toStdString());
  EXPECT_EQ(QSize(130, 53), Goto().size());
  EXPECT_EQ(QRect(8, 24, 114, 21), Goto().Edit1->geometry());
  EXPECT_EQ("Edit1", Goto().Edit1->objectName().toStdString());
}

TEST_F(RangesTest, OpensOnTheClickedGraphWithItsLimitsAndStoresTypedOnes) {
  OpenRanges(form->ImageB);
  ASSERT_TRUE(Range().isVisible());
  EXPECT_EQ(QPoint(form->PopupX, form->PopupY), Range().pos());
  EXPECT_EQ(Range().EditXmax, Range().focusWidget());
  EXPECT_EQ("0", EditText(Range().EditXmin));
  EXPECT_EQ("10", EditText(Range().EditXmax));
  EXPECT_EQ("-200", EditText(Range().EditYmin));  // graph B: angles -170 .. 170
  EXPECT_EQ("200", EditText(Range().EditYmax));

  TypeLimits("-5", "6", "-90", "90.5");
  PressOK();
  EXPECT_FALSE(Range().isVisible());
  EXPECT_TRUE(seam.Messages.empty());
  for (const CGraphConf* g : {form->GraphConfA.get(), form->GraphConfB.get()}) {
    EXPECT_EQ(0.0, g->Xmin);
    EXPECT_EQ(6.0, g->Xmax);
  }
  EXPECT_EQ(-90.0, form->GraphConfB->Ymin);
  EXPECT_EQ(90.5, form->GraphConfB->Ymax);
  EXPECT_EQ(-5.0, form->GraphConfA->Ymin);  // graph A's Y axis untouched
  EXPECT_EQ(0.0, form->GraphConfA->Ymax);

  // A new selection rescales everything from the data.
  ClickCell(1, 1);
  ClickCell(1, 1);
  EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  EXPECT_EQ(-200.0, form->GraphConfB->Ymin);
}

TEST_F(RangesTest, FailedChecksShowTheirMessagesInOrderAndStoreNothing) {
  OpenRanges(form->ImageA);
  TypeLimits("6", "6", "1", "1");
  QTest::keyClick(Range().ButtonOK, Qt::Key_Return);  // Enter on the focused OK
  EXPECT_EQ((std::vector<std::string>{"X max must be greater tahn X min.",
                                      "Y max must be greater tahn Y min."}),
            seam.Messages);
  EXPECT_FALSE(Range().isVisible());
  EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  EXPECT_EQ(-5.0, form->GraphConfA->Ymin);

  seam.Messages.clear();
  OpenRanges(form->ImageA);
  TypeLimits("0", "abc", "1", "1");
  PressOK();
  EXPECT_EQ(std::vector<std::string>{"Invalid number is input."}, seam.Messages);
  EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(RangesTest, LogAxesSnapToDecades) {
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);  // graph A: -10 .. -1
  OpenRanges(form->ImageA);
  EXPECT_EQ("-10", EditText(Range().EditYmin));
  TypeLimits("0", "10", "-500", "-2");
  PressOK();
  EXPECT_EQ(-1000.0, form->GraphConfA->Ymin);
  EXPECT_EQ(-1.0, form->GraphConfA->Ymax);

  OpenRanges(form->ImageA);
  TypeLimits("0", "10", "-1", "1");
  PressOK();
  OpenRanges(form->ImageA);
  TypeLimits("0", "10", "0", "-1");
  PressOK();
  EXPECT_EQ((std::vector<std::string>{"Y value must have a same sign.",
                                      "Y max must be greater tahn Y min.",
                                      "Y value cant be  0 in log mode."}),
            seam.Messages);
  EXPECT_EQ(-1000.0, form->GraphConfA->Ymin);
}

TEST_F(RangesTest, LogFrequencyAxisSnapsAndRefusesZero) {
  RightClick(form->ImageA, {30, 40});
  Choose(form->Remove0Hz);
  QTest::mouseClick(form->ButtonXLog, Qt::LeftButton);
  OpenRanges(form->ImageA);
  TypeLimits("0.5", "3", "-5", "-1");
  PressOK();
  EXPECT_EQ(0.1, form->GraphConfA->Xmin);
  EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  EXPECT_EQ(0.1, form->GraphConfB->Xmin);
  OpenRanges(form->ImageA);
  EXPECT_EQ("0.1", EditText(Range().EditXmin));
  TypeLimits("-1", "3", "-5", "-1");
  PressOK();
  EXPECT_EQ(std::vector<std::string>{"X min can be 0 in log mode."}, seam.Messages);
  EXPECT_EQ(0.1, form->GraphConfA->Xmin);
}

TEST_F(RangesTest, EscapeInAnyEditClosesWithoutChange) {
  for (QLineEdit* edit : {Range().EditXmax, Range().EditXmin, Range().EditYmax, Range().EditYmin}) {
    OpenRanges(form->ImageA);
    TypeLimits("1", "2", "3", "4");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(Range().isVisible()) << edit->objectName().toStdString();
    EXPECT_EQ(10.0, form->GraphConfA->Xmax);
  }
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(RangesTest, CommaLocaleReadsAndWritesLimitsWithCommas) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  OpenRanges(form->ImageA);
  TypeLimits("0,5", "7,5", "-4,5", "-1,5");
  PressOK();
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_EQ(0.5, form->GraphConfA->Xmin);
  EXPECT_EQ(-1.5, form->GraphConfA->Ymax);
  OpenRanges(form->ImageA);
  EXPECT_EQ("7,5", EditText(Range().EditXmax));
  TypeLimits("0.5", "7", "-4", "-1");  // a point does not convert here
  PressOK();
  EXPECT_EQ(std::vector<std::string>{"Invalid number is input."}, seam.Messages);
}

// OK checks the Y limits with the Log switch of the graph right-clicked,
// not with graph A's.
TEST_F(RangesTest, YLimitsAreCheckedWithTheClickedGraphsOwnLogSwitch) {
  Open("window_count2.s2p");  // RI, every value positive: both Log buttons on
  ClickCell(1, 1);
  ASSERT_TRUE(form->ButtonYLogA->isEnabled());
  ASSERT_TRUE(form->ButtonYLogB->isEnabled());
  QTest::mouseClick(form->ButtonYLogB, Qt::LeftButton);  // B logarithmic, A linear
  const double bYmin = form->GraphConfB->Ymin;
  OpenRanges(form->ImageB);
  TypeLimits("100", "300", "-1", "10");
  PressOK();
  EXPECT_EQ(std::vector<std::string>{"Y value must have a same sign."}, seam.Messages);
  EXPECT_EQ(bYmin, form->GraphConfB->Ymin);

  seam.Messages.clear();
  QTest::mouseClick(form->ButtonYLogB, Qt::LeftButton);  // B linear again,
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);  // A logarithmic
  OpenRanges(form->ImageB);
  TypeLimits("100", "300", "-1", "10");
  PressOK();
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_EQ(-1.0, form->GraphConfB->Ymin);
  EXPECT_EQ(10.0, form->GraphConfB->Ymax);
}

// Limits the graphs cannot draw are refused as numbers that cannot be
// used, and change nothing: the cursor still reads its own frequency.
TEST_F(RangesTest, LimitsTheGraphsCannotDrawChangeNothing) {
  QTest::mouseClick(form->ButtonYLogA, Qt::LeftButton);  // graph A: -10 .. -1, logarithmic
  const auto limits = [this] {
    std::vector<double> all;
    for (const CGraphConf* g : {form->GraphConfA.get(), form->GraphConfB.get()})
      for (double limit : {g->Xmin, g->Xmax, g->Ymin, g->Ymax}) all.push_back(limit);
    return all;
  };
  const std::vector<double> before = limits();
  const struct {
    CGraphImage* Graph;
    const char *Ymin, *Ymax;
  } cases[] = {
      {form->ImageB, "-1E308", "1E308"},    // a span beyond the largest double
      {form->ImageA, "-1.5E308", "-1"},     // snaps to minus infinity on the log axis
      {form->ImageB, "-1.7E308", "1E308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ymin);
    seam.Messages.clear();
    OpenRanges(c.Graph);
    TypeLimits("0", "10", c.Ymin, c.Ymax);
    PressOK();
    EXPECT_EQ(std::vector<std::string>{"Invalid number is input."}, seam.Messages);
    EXPECT_EQ(before, limits());
  }
  form->TrackBar1->setValue(75);
  EXPECT_EQ(FormatReadout(1.5, CNumberLocale{}), Text(form->LabelCurrentFreq));
  OpenRanges(form->ImageB);  // the window reads its own limits back
  EXPECT_EQ("-200", EditText(Range().EditYmin));
}

TEST_F(RangesTest, OKAfterTheTracesWentAwayOnlyCloses) {
  OpenRanges(form->ImageA);
  TypeLimits("1", "2", "3", "4");
  Open("window_search_db.s1p");  // a new load shows nothing yet
  PressOK();
  EXPECT_FALSE(Range().isVisible());
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_NE(2.0, form->GraphConfA->Xmax);
  for (QLabel* label : form->XLabels) EXPECT_FALSE(Visible(label));
}

}  // namespace
