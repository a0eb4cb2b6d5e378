// SPDX-License-Identifier: GPL-3.0-or-later
// "S to Z", "Z11 (port2 short)" and the About window, driven by real clicks:
// buttons, titles, radio buttons, the grid, messages, save and reopen, links.
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>

#include "AllocationFailure.h"
#include "FormTestSupport.h"
#include "app/About.h"
#include "app/ProjectInfo.h"

namespace {

bool IsNaN(const CDataset& sample) { return std::isnan(sample.ValueA) && std::isnan(sample.ValueB); }

// conv_thru.s2p: 1, 2, 3 GHz in MA; a matched thru at 2 GHz, where I - S is
// singular; elsewhere S21 = S12 = 0.5, so Z11 = 83.333 and Z21 = 66.667.
TEST_F(FormTest, SToZConvertsInPlaceAndShowsTheSameCellsInRi) {
  Open("conv_thru.s2p");
  EXPECT_TRUE(form->ButtonStoZ->isEnabled());
  EXPECT_TRUE(form->BitBtnCapZ->isEnabled());
  ClickCell(1, 1);
  ClickCell(1, 2);  // S21

  QTest::mouseClick(form->ButtonStoZ, Qt::LeftButton);
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ("1 frequency point could not be converted; its values are NaN.", seam.Messages[0]);
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_FALSE(form->ButtonStoZ->isEnabled());
  EXPECT_FALSE(form->BitBtnCapZ->isEnabled());
  EXPECT_TRUE(form->RadioButtonZ->isChecked());
  EXPECT_FALSE(form->RadioButtonS->isChecked());
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_EQ("Real", Text(form->LabelATitle));
  EXPECT_EQ("Imaginary:", Text(form->LabelBTitle2));
  EXPECT_EQ(kKindZ, form->Touchstone->ParameterKind);
  EXPECT_EQ(kFormatRI, form->Touchstone->DataFormat);

  // The same two cells, now Z11 and Z21; the cursor at 1 GHz reads the
  // larger of them.
  EXPECT_EQ("*", Cell(1, 1));
  EXPECT_EQ("*", Cell(1, 2));
  EXPECT_EQ(2, form->ShownTraceCount);
  EXPECT_EQ("83.3", Text(form->LabelAmax).substr(0, 4));
  EXPECT_EQ("66.6", Text(form->LabelAmin).substr(0, 4)) << Text(form->LabelAmin);
  EXPECT_TRUE(IsNaN(form->Touchstone->Traces[0][1]));
  EXPECT_NEAR(83.3333333333, form->Touchstone->Traces[0][2].ValueA, 1e-9);

  // The NaN point is a gap: the cursor reads NA there and values beside it.
  form->TrackBar1->setValue(250);
  EXPECT_EQ("NA", Text(form->LabelAmax));
  form->TrackBar1->setValue(500);
  EXPECT_EQ("83.3", Text(form->LabelAmax).substr(0, 4));
  EXPECT_TRUE(seam.Errors.empty());
}

TEST_F(FormTest, AZNetworkWithNaNIsSavedAndOpensAgain) {
  Open("conv_thru.s2p");
  QTest::mouseClick(form->ButtonStoZ, Qt::LeftButton);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("z.s2p")).toStdString();
  seam.SaveAnswers.push_back(path);
  QTest::mouseClick(form->ButtonSave, Qt::LeftButton);

  seam.OpenAnswers.push_back(path);
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_EQ(1u, seam.Messages.size());  // only the conversion's count
  EXPECT_TRUE(form->RadioButtonZ->isChecked());
  EXPECT_FALSE(form->ButtonStoZ->isEnabled());  // a Z network
  ASSERT_EQ(4u, form->Touchstone->Traces.size());
  for (const CTrace& trace : form->Touchstone->Traces) {
    ASSERT_EQ(3u, trace.size());
    EXPECT_TRUE(IsNaN(trace[1]));
    EXPECT_FALSE(std::isnan(trace[0].ValueA));
  }
  EXPECT_NEAR(200.0 / 3, form->Touchstone->Traces[1][0].ValueA, 1e-9);
}

// conv_z11.s2p: Z11 with port 2 shorted is 30 ohms at 1 GHz, 53.45 ohms at
// 2 GHz; port 2 itself is a short at 3 GHz (no value there).
TEST_F(FormTest, Z11ReducesTheGridToOneMarkedCellInMa) {
  Open("conv_z11.s2p");
  ClickCell(1, 1);
  ClickCell(2, 2);
  QTest::mouseClick(form->BitBtnCapZ, Qt::LeftButton);

  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ("1 frequency point could not be converted; its values are NaN.", seam.Messages[0]);
  ASSERT_EQ(1u, form->Touchstone->Traces.size());
  EXPECT_EQ(2, form->StringGrid1->ColCount());
  EXPECT_EQ(2, form->StringGrid1->RowCount());
  EXPECT_EQ("*", Cell(1, 1));
  EXPECT_EQ(1, form->ShownTraceCount);
  EXPECT_TRUE(form->RadioButtonMA->isChecked());
  EXPECT_TRUE(form->RadioButtonZ->isChecked());
  EXPECT_EQ("Magnitude", Text(form->LabelATitle));
  EXPECT_EQ("Angle", Text(form->LabelBTitle));
  EXPECT_EQ(kFormatMA, form->Touchstone->DataFormat);
  EXPECT_FALSE(form->ButtonStoZ->isEnabled());
  EXPECT_FALSE(form->BitBtnCapZ->isEnabled());
  const CTrace& z11 = form->Touchstone->Traces[0];
  EXPECT_NEAR(30, z11[0].ValueA, 1e-12);
  EXPECT_EQ(0, z11[0].ValueB);
  EXPECT_NEAR(50.0 * 31 / 29, z11[1].ValueA, 1e-12);
  EXPECT_TRUE(IsNaN(z11[2]));
  EXPECT_EQ("30", Text(form->LabelAmax).substr(0, 2));
}

TEST_F(FormTest, Z11WithAnUnmarkedCellLeavesTheGraphsEmpty) {
  Open("conv_z11.s2p");
  ClickCell(2, 1);
  QTest::mouseClick(form->BitBtnCapZ, Qt::LeftButton);
  EXPECT_EQ("", Cell(1, 1));
  EXPECT_EQ(0, form->ShownTraceCount);
  EXPECT_FALSE(form->ButtonNext->isEnabled());
}

// A purely reactive Z11 (50j) has no MA form here: the MA step is refused
// with its message and the trace stays in RI with RI marked.
TEST_F(FormTest, Z11ThatIsPurelyImaginaryStaysInRi) {
  Open("conv_z11_reactive.s2p");
  QTest::mouseClick(form->BitBtnCapZ, Qt::LeftButton);
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ("Invalid data included. Conversion fail!!", seam.Messages[0]);
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_EQ(kFormatRI, form->Touchstone->DataFormat);
  EXPECT_EQ("Real", Text(form->LabelATitle));
  EXPECT_EQ(0, form->Touchstone->Traces[0][0].ValueA);
  EXPECT_NEAR(50, form->Touchstone->Traces[0][0].ValueB, 1e-12);
  EXPECT_EQ(2, form->StringGrid1->ColCount());
}

// Refusals show one message and change nothing, buttons included.
TEST_F(FormTest, ConversionsRefuseWhatTheyCannotConvert) {
  const struct {
    const char* Fixture;
    bool Z11;  // click "Z11 (port2 short)" rather than "S to Z"
    const char* Message;
  } cases[] = {
      {"conv_rnegative.s1p", false, "The reference impedance must be greater than 0 ohms."},
      {"counting.s1p", true, "Conversion works only on 2 port s-parameter."},
      {"conv_ragged.s2p", false,
       "The network is incomplete (its traces do not form a full port matrix), so it cannot be converted."},
      {"conv_ragged.s2p", true,
       "The network is incomplete (its traces do not form a full port matrix), so it cannot be converted."},
  };
  for (const auto& c : cases) {
    Open("conv_z11.s2p");  // a good 2-port first: the buttons are on
    Open(c.Fixture);
    seam.Messages.clear();
    seam.Errors.clear();
    ClickCell(1, 1);
    const CTouchstone before = *form->Touchstone;
    // The guard of Z11 is reached by a call: the button is off for a 1-port.
    if (c.Z11) form->BitBtnCapZClick();
    else QTest::mouseClick(form->ButtonStoZ, Qt::LeftButton);
    ASSERT_EQ(1u, seam.Messages.size()) << c.Fixture;
    EXPECT_EQ(c.Message, seam.Messages[0]) << c.Fixture;
    EXPECT_TRUE(seam.Errors.empty()) << c.Fixture;
    EXPECT_EQ(kKindS, form->Touchstone->ParameterKind) << c.Fixture;
    EXPECT_EQ(before.DataFormat, form->Touchstone->DataFormat) << c.Fixture;
    ASSERT_EQ(before.Traces.size(), form->Touchstone->Traces.size()) << c.Fixture;
    for (std::size_t k = 0; k < before.Traces.size(); ++k)
      ASSERT_EQ(before.Traces[k].size(), form->Touchstone->Traces[k].size()) << c.Fixture;
    EXPECT_EQ(before.Traces[0][0].ValueA, form->Touchstone->Traces[0][0].ValueA) << c.Fixture;
    EXPECT_TRUE(form->ButtonStoZ->isEnabled()) << c.Fixture;
    EXPECT_TRUE(form->RadioButtonS->isChecked()) << c.Fixture;
  }
}

// No memory for the converted network: "Not enough memory." in the error
// report, and the network, its format, its kind and the titles exactly as
// they were, so the window still tells the truth about its data.
TEST_F(FormTest, AConversionThatRunsOutOfMemoryChangesNothing) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("big.s2p"));
  constexpr int kPoints = 20000;
  {
    std::ofstream file(path.toStdString());
    file << "# GHz S MA R 50\n";
    for (int i = 1; i <= kPoints; ++i) file << i << " 0.5 10 0.1 20 0.1 30 0.5 " << i % 90 << "\n";
  }
  for (bool z11 : {false, true}) {
    SCOPED_TRACE(z11 ? "Z11 (port2 short)" : "S to Z");
    seam.OpenAnswers.push_back(path.toStdString());
    QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
    ClickCell(1, 1);
    const CTouchstone before = *form->Touchstone;
    const std::string titles[] = {Text(form->LabelATitle), Text(form->LabelBTitle)};
    seam.Errors.clear();
    {
      CFailedLargeAllocations noMemory(kPoints * sizeof(CDataset));  // one trace's worth
      QTest::mouseClick(z11 ? form->BitBtnCapZ : form->ButtonStoZ, Qt::LeftButton);
      EXPECT_GT(noMemory.Refused(), 0);
    }
    EXPECT_EQ(std::vector<std::string>{"Not enough memory."}, seam.Errors);
    EXPECT_EQ(kKindS, form->Touchstone->ParameterKind);
    EXPECT_EQ(kFormatMA, form->Touchstone->DataFormat);
    EXPECT_TRUE(form->RadioButtonMA->isChecked());
    EXPECT_TRUE(form->RadioButtonS->isChecked());
    EXPECT_EQ("Magnitude", titles[0]);
    EXPECT_EQ(titles[0], Text(form->LabelATitle));
    EXPECT_EQ(titles[1], Text(form->LabelBTitle));
    ASSERT_EQ(before.Traces.size(), form->Touchstone->Traces.size());
    for (std::size_t k = 0; k < before.Traces.size(); ++k) {
      ASSERT_EQ(before.Traces[k].size(), form->Touchstone->Traces[k].size());
      EXPECT_EQ(0, std::memcmp(before.Traces[k].data(), form->Touchstone->Traces[k].data(),
                               before.Traces[k].size() * sizeof(CDataset))) << "trace " << k;
    }
    EXPECT_TRUE(form->ButtonStoZ->isEnabled());
    EXPECT_TRUE(form->BitBtnCapZ->isEnabled());
  }
}

class AboutTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    about = form->FormAbout.get();
  }
  static int AboutWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      count += window->objectName() == QStringLiteral("FormAbout") && window->isVisible();
    return count;
  }
  TFormAbout* about = nullptr;
};

TEST_F(AboutTest, ShowsTheReleaseTheMakersAndTwoLinks) {
  EXPECT_FALSE(about->isVisible());
  QTest::mouseClick(form->ButtonAbout, Qt::LeftButton);
  ASSERT_TRUE(about->isVisible());
  EXPECT_EQ("About", about->windowTitle().toStdString());
  EXPECT_EQ(QSize(261, 118), about->size());
  EXPECT_LE((about->geometry().center() - form->geometry().center()).manhattanLength(), 4);  // centred
  EXPECT_EQ(std::string("Release ") + QUELVORA_VERSION, Text(about->Label6));
  EXPECT_EQ("", Text(about->Label1));
  EXPECT_EQ(std::string("Written by ") + kProjectAuthors + ".", Text(about->Label2));
  EXPECT_EQ("Contact: ", Text(about->Label3));
  EXPECT_EQ(kProjectEmail, Text(about->Label4));
  EXPECT_EQ(kProjectHomeHost, Text(about->Label5));
  EXPECT_EQ(QPoint(83, 89), about->Label5->pos());
  EXPECT_EQ(Qt::PointingHandCursor, about->Label4->cursor().shape());

  QTest::mouseClick(about->Label4, Qt::LeftButton);
  QTest::mouseClick(about->Label5, Qt::LeftButton);
  about->Label5->setFocus();
  QTest::keyClick(about->Label5, Qt::Key_Return);
  ASSERT_EQ(3u, seam.Links.size());
  EXPECT_EQ(std::string("mailto:") + kProjectEmail, seam.Links[0]);
  EXPECT_EQ(kProjectHomePage, seam.Links[1]);
  EXPECT_EQ(kProjectHomePage, seam.Links[2]);
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(AboutTest, ASecondClickKeepsTheOneWindowWhereItIs) {
  QTest::mouseClick(form->ButtonAbout, Qt::LeftButton);
  const QPoint placed = about->pos();
  about->move(placed + QPoint(40, 30));  // the user moves it aside
  QTest::mouseClick(form->ButtonAbout, Qt::LeftButton);
  EXPECT_EQ(1, AboutWindows());
  EXPECT_EQ(placed + QPoint(40, 30), about->pos());  // raised where it is, not placed again

  about->close();  // closing hides it; "?" shows it again
  EXPECT_FALSE(about->isVisible());
  QTest::mouseClick(form->ButtonAbout, Qt::LeftButton);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(1, AboutWindows());
}

}  // namespace
