// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis window's "Time domain" plot driven as a user drives it: the
// plot kind, response, window and axis chosen with keys and clicks, and the
// plot following the main window live (S to Z, a new load).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cmath>

#include "FormTestSupport.h"
#include "app/analysis/FormAnalysis.h"

namespace {

class TimeDomainWindowTest : public FormTest {
 protected:
  TFormAnalysis& OpenAnalysis() {
    QTest::mouseClick(form->ImageA, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {}, form->PopupMenu1->actionGeometry(form->Analysis).center());
    EXPECT_NE(nullptr, form->FormAnalysis);
    return *form->FormAnalysis;
  }
  // Picks item `index` of a combo with the keyboard: Home, then Down.
  static void Choose(QComboBox* combo, int index) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
  }
  static void Type(QLineEdit* edit, const char* text) {
    QTest::mouseDClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // The series' value at the sample nearest to x.
  static double ValueAt(const CPlotSeries& series, double x) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < series.X.size(); ++i)
      if (std::abs(series.X[i] - x) < std::abs(series.X[best] - x)) best = i;
    return series.Y[best];
  }
  static double PeakAt(const CPlotSeries& series) {
    std::size_t peak = 0;
    for (std::size_t i = 0; i < series.Y.size(); ++i)
      if (series.Y[i] > series.Y[peak]) peak = i;
    return series.X[peak];
  }
};

TEST_F(TimeDomainWindowTest, ImpulseStepAndImpedanceProfileFollowTheMainWindow) {
  Open("timedomain_thru.s2p");
  ClickCell(1, 1);
  ClickCell(2, 1);
  TFormAnalysis& window = OpenAnalysis();
  EXPECT_FALSE(window.TimeDomainBar->isVisibleTo(&window));
  Choose(window.ComboPlotKind, 3);
  ASSERT_EQ(PlotKind::kTimeDomain, window.Picture.Scene.Request.Kind);
  EXPECT_TRUE(window.TimeDomainBar->isVisibleTo(&window));
  EXPECT_FALSE(window.ComboQuantity->isEnabled());

  // Impulse, Kaiser beta 6: S11 peaks at the 1 ns round trip, S12 at 2 ns.
  // 500 points: P = 4096, dt = 1 / (4096 * 10 MHz) = 0.0244 ns.
  ASSERT_EQ(2u, window.Picture.ShownCount());
  const double dt = 1.0 / (4096 * 0.01);
  EXPECT_NEAR(PeakAt(window.Picture.Series()[0]), 1.0, dt);
  EXPECT_NEAR(PeakAt(window.Picture.Series()[1]), 2.0, dt);

  // Step: S11 steps to 0.2 after 1 ns, S12 to 1 after 2 ns (1 + 0.016: the
  // 0 Hz value extrapolated from 10 and 20 MHz, where the delay already
  // turns the phase by 0.13 and 0.25 rad).
  Choose(window.ComboTimeResponse, 1);
  EXPECT_EQ(TimeDomainResponse::kStep, window.Picture.Scene.Request.TimeDomain.Response);
  EXPECT_NEAR(ValueAt(window.Picture.Series()[0], 1.5), 0.2, 0.01);
  EXPECT_NEAR(ValueAt(window.Picture.Series()[1], 3.0), 1.0, 0.02);

  // Impedance profile: 50 (1 + 0.2) / (1 - 0.2) = 75 ohms after 1 ns; S12
  // is left out with the reason.
  Choose(window.ComboTimeResponse, 2);
  ASSERT_EQ(1u, window.Picture.ShownCount());
  EXPECT_NEAR(ValueAt(window.Picture.Series()[0], 0.5), 50.0, 1.0);
  EXPECT_NEAR(ValueAt(window.Picture.Series()[0], 1.5), 75.0, 2.0);
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("S12 is a transmission trace")));

  // Band-pass has no step: every trace refused, saying why; off again.
  QTest::mouseClick(window.CheckBandPass, Qt::LeftButton);
  EXPECT_EQ(0u, window.Picture.ShownCount());
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("needs low-pass mode")));
  QTest::mouseClick(window.CheckBandPass, Qt::LeftButton);

  // Distance at velocity factor 0.5: the reflection at 1 ns lies
  // c * 0.5 * 1 ns / 2 = 0.075 m away.
  Choose(window.ComboTimeAxis, 1);
  Type(window.EditVelocityFactor, "0.5");
  EXPECT_EQ(0.5, window.Picture.Scene.Request.VelocityFactor);
  const CPlotSeries& distance = window.Picture.Series()[0];
  EXPECT_NEAR(ValueAt(distance, 0.03), 50.0, 1.0);
  EXPECT_NEAR(ValueAt(distance, 0.1), 75.0, 2.0);

  // A typed beta that is no number is refused and the old one stays.
  Type(window.EditKaiserBeta, "abc");
  EXPECT_EQ((std::vector<std::string>{"\"abc\" is not a Kaiser beta from 0 to 100."}), seam.Messages);
  EXPECT_EQ(QStringLiteral("6"), window.EditKaiserBeta->text());

  // S to Z in the main window: Z-parameters have no impedance profile.
  QTest::mouseClick(form->ButtonStoZ, Qt::LeftButton);
  EXPECT_EQ(0u, window.Picture.ShownCount());
  EXPECT_TRUE(window.LabelNotShown->text().contains(QStringLiteral("Z11: the impedance profile needs S-parameters")));
  // A new load: the plot shows its reflection again.
  Open("timedomain_thru.s2p");
  ClickCell(1, 1);
  EXPECT_EQ(1u, window.Picture.ShownCount());
  EXPECT_NEAR(ValueAt(window.Picture.Series()[0], 0.1), 75.0, 2.0);
  EXPECT_TRUE(seam.Errors.empty());
}

}  // namespace
