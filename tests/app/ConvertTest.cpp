// SPDX-License-Identifier: GPL-3.0-or-later
// The Convert window driven with real clicks, and the command line's
// --to-kind, --renormalize, --mixed-mode and --single-ended run as a script
// runs them.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>

#include "FormTestSupport.h"
#include "ProcessSupport.h"
#include "app/convert/ConvertWindow.h"
#include "netmath/Conversion.h"
#include "netmath/Formats.h"
#include "touchstone/Load.h"
#include "touchstone/MixedModePorts.h"
#include "touchstone/TraceNames.h"

namespace {

class ConvertWindowTest : public FormTest {
 protected:
  // Right-click on graph A, then "Convert…" with the mouse.
  void OpenConvertWindow() {
    // A right-click at (100, 100) inside graph A opens PopupMenu1. The item is then clicked at the
    // centre of its own action geometry, so the menu's hit-testing picks "Convert…" as it would
    // for a user.
    QTest::mouseClick(form->ImageA, Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    QTest::mouseClick(form->PopupMenu1, Qt::LeftButton, {},
                      form->PopupMenu1->actionGeometry(form->ConvertItem).center());
    ASSERT_TRUE(Window().isVisible());
  }
  // Clicks a fixed point 6 pixels in from the top-left corner of the button rather than its
  // centre.
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6)); }
  void Type(QLineEdit* edit, const QString& text) {
    // Selecting everything first makes the typed text replace the field. Without it, typing "75"
    // into "50" would leave "5075".
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  TFormConvert& Window() { return *form->FormConvert; }
  // Row 0 of the grid holds the port names, with column 1 as the first port. It reads "1" for a
  // plain network and "D1" after mixed mode.
  std::string Header(int col) const { return form->StringGrid1->Cell(col, 0).toStdString(); }
};

TEST_F(ConvertWindowTest, TheMenuItemComesAfterTheSeparatorAndOpensTheWindow) {
  Open("window_ports4.s4p");
  ClickCell(2, 1);
  const QList<QAction*> items = form->PopupMenu1->actions();
  const auto at = items.indexOf(form->ConvertItem);
  // `at` must come after index 3, and index 3 must be the separator that closes the graph's own
  // items.
  ASSERT_LT(3, at);  // below the separator that ends the graph's own items
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_EQ("Convert\u2026", form->ConvertItem->text().toStdString());
  EXPECT_EQ("ConvertItem", form->ConvertItem->objectName().toStdString());
  OpenConvertWindow();
  // The window shows the network as it is: S, 50 ohms, single-ended, the two
  // pairings of a 4-port on offer.
  EXPECT_TRUE(Window().RadioKindS->isChecked());
  EXPECT_EQ("50", Window().EditReference->text().toStdString());
  EXPECT_TRUE(Window().RadioSingleEnded->isChecked());
  // A 4-port offers two pairings, and "1-3, 2-4" is listed first. That is the one used when the
  // combo is left alone.
  ASSERT_EQ(2, Window().ComboPairs->count());
  EXPECT_EQ("1-3, 2-4", Window().ComboPairs->itemText(0).toStdString());
  EXPECT_EQ("1-2, 3-4", Window().ComboPairs->itemText(1).toStdString());
  EXPECT_EQ("FormConvert", Window().objectName().toStdString());
  // The accessible description carries the object name. The accessible name comes from the visible
  // text, checked next.
  EXPECT_EQ("RadioKindH", Window().RadioKindH->accessibleDescription().toStdString());
  // A screen reader reads the visible text as the name.
  QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(Window().RadioKindH);
  ASSERT_NE(nullptr, radio);
  EXPECT_EQ("H", radio->text(QAccessible::Name).toStdString());
  Click(Window().ButtonCancel);
  EXPECT_FALSE(Window().isVisible());
}

TEST_F(ConvertWindowTest, MixedModeRenamesThePortsAndKeepsTheMarks) {
  Open("window_ports4.s4p");
  ClickCell(2, 1);
  // Snapshot of the single-ended network, kept for comparison after the round trip back.
  const CTouchstone before = *form->Touchstone;
  OpenConvertWindow();
  Click(Window().RadioMixedMode);
  Click(Window().ButtonOK);
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_FALSE(Window().isVisible());
  ASSERT_TRUE(IsMixedMode(*form->Touchstone));
  EXPECT_EQ("1-3, 2-4", PairingText(form->Touchstone->MixedModePairs));
  const char* names[] = {"D1", "D2", "C1", "C2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(names[i], Header(i + 1));
    EXPECT_EQ(names[i], form->StringGrid1->Cell(0, i + 1).toStdString());
  }
  // The mark on cell (2, 1) survives the renaming, so one trace is still shown.
  EXPECT_EQ("*", Cell(2, 1));
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_TRUE(form->RadioButtonS->isChecked());
  EXPECT_EQ(kFormatRI, form->Touchstone->DataFormat);
  EXPECT_EQ(1, form->ShownTraceCount);

  // And back: the window offers single-ended, and the numbers return.
  OpenConvertWindow();
  EXPECT_TRUE(Window().RadioMixedMode->isChecked());
  Click(Window().RadioSingleEnded);
  Click(Window().ButtonOK);
  EXPECT_FALSE(IsMixedMode(*form->Touchstone));
  EXPECT_EQ("1", Header(1));
  CTouchstone expected = before;
  // Converting the untouched copy to S puts it in RI, as the window's conversion does. Both sides
  // are therefore compared in the same format, to 1e-12.
  ConvertToKind(expected, kKindS);  // into RI, as the window converts
  // 16 traces: the full 4 x 4 matrix of a 4-port.
  for (std::size_t t = 0; t < 16; ++t)
    for (std::size_t i = 0; i < expected.Traces[t].size(); ++i) {
      EXPECT_NEAR(expected.Traces[t][i].ValueA, form->Touchstone->Traces[t][i].ValueA, 1e-12);
      EXPECT_NEAR(expected.Traces[t][i].ValueB, form->Touchstone->Traces[t][i].ValueB, 1e-12);
    }
}

TEST_F(ConvertWindowTest, KindAndReferenceFollowInThePanelsAndUnconvertedPointsAreCounted) {
  Open("convert_series.s2p");
  ClickCell(1, 1);
  OpenConvertWindow();
  Click(Window().RadioKindZ);
  // The reference stays at 50, so only the kind changes in this request.
  Type(Window().EditReference, QStringLiteral("50"));
  Click(Window().ButtonOK);
  ASSERT_EQ(1u, seam.Messages.size());
  // One point of convert_series.s2p cannot become Z. Traces[0][0] is NaN there, while Traces[0][1]
  // holds 250/3.
  EXPECT_EQ("1 frequency point could not be converted; its values are NaN.", seam.Messages[0]);
  EXPECT_TRUE(form->RadioButtonZ->isChecked());
  EXPECT_FALSE(form->ButtonStoZ->isEnabled());
  EXPECT_FALSE(form->BitBtnCapZ->isEnabled());
  EXPECT_TRUE(std::isnan(form->Touchstone->Traces[0][0].ValueA));
  EXPECT_NEAR(250.0 / 3, form->Touchstone->Traces[0][1].ValueA, 1e-12);

  // S at 75 ohms in one go is refused: the reference changes before the
  // kind, as on the command line, and only S-parameters renormalise.
  seam.Messages.clear();
  OpenConvertWindow();
  Click(Window().RadioKindS);
  // Z at 75 ohms is refused as one request. The reference is applied before the kind, and
  // renormalising a Z network is not allowed.
  Type(Window().EditReference, QStringLiteral("75"));
  Click(Window().ButtonOK);
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ(ConversionRefusalText(ConversionStatus::kRenormalizeNotS), seam.Messages[0]);
  EXPECT_TRUE(form->RadioButtonZ->isChecked());
  // S first, then 75 ohms.
  Type(Window().EditReference, QStringLiteral("50"));
  Click(Window().ButtonOK);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_TRUE(form->RadioButtonS->isChecked());
  EXPECT_TRUE(form->ButtonStoZ->isEnabled());
  OpenConvertWindow();
  Type(Window().EditReference, QStringLiteral("75"));
  Click(Window().ButtonOK);
  // Both the network's reference and the main window's reference field now read 75.
  EXPECT_EQ(form->Touchstone->Reference, 75);
  EXPECT_EQ("75", form->EditReference->text().toStdString());
  // The attenuator's S11 at 75 ohms: 50 ohms of Z11 ... seen from 75.
  EXPECT_LT(form->Touchstone->Traces[0][1].ValueA, 0.0);
}

TEST_F(ConvertWindowTest, RefusalsShowTheirMessageAndChangeNothing) {
  Open("window_ports4.s4p");
  ClickCell(1, 1);
  const struct {
    const char* Name;
    QAbstractButton* Button;  // clicked first
    const char* Reference;
    const char* Pairs;
    std::string Message;
  } cases[] = {
      {"H of a 4-port", Window().RadioKindH, "50", "", ConversionRefusalText(ConversionStatus::kHybridNotTwoPort)},
      {"reference 0", Window().RadioKindS, "0", "", ConversionRefusalText(ConversionStatus::kBadReference)},
      {"reference text", Window().RadioKindS, "abc", "", ConversionRefusalText(ConversionStatus::kBadReference)},
      {"a port twice", Window().RadioMixedMode, "50", "1-3, 1-4", ConversionRefusalText(ConversionStatus::kBadPairing)},
      {"pairs unreadable", Window().RadioMixedMode, "50", "1-", ConversionRefusalText(ConversionStatus::kBadPairing)},
  };
  for (const auto& c : cases) {
    const CTouchstone before = *form->Touchstone;
    seam.Messages.clear();
    OpenConvertWindow();
    Click(c.Button);
    Type(Window().EditReference, QString::fromLatin1(c.Reference));
    // Pairs are only typed when a case has them. The combo is editable, so `setEditText` feeds the
    // text that the pairing parser must refuse.
    if (*c.Pairs) Window().ComboPairs->setEditText(QString::fromLatin1(c.Pairs));
    Click(Window().ButtonOK);
    ASSERT_EQ(1u, seam.Messages.size()) << c.Name;
    EXPECT_EQ(c.Message, seam.Messages[0]) << c.Name;
    // A refusal leaves the window open. Cancel at the end of each case closes it before the next
    // case reopens it.
    EXPECT_TRUE(Window().isVisible()) << c.Name;  // left open to correct the value
    EXPECT_EQ(before.DataFormat, form->Touchstone->DataFormat) << c.Name;
    EXPECT_EQ(before.ParameterKind, form->Touchstone->ParameterKind) << c.Name;
    EXPECT_EQ(before.Traces[0][0].ValueA, form->Touchstone->Traces[0][0].ValueA) << c.Name;
    // Nothing was converted, so the form still shows MA, the format window_ports4.s4p opened in.
    EXPECT_TRUE(form->RadioButtonMA->isChecked()) << c.Name;
    Click(Window().ButtonCancel);
  }
}

TEST_F(ConvertWindowTest, AMixedModeNetworkSavesAndReopensWithItsPortNames) {
  QTemporaryDir dir;
  Open("window_ports4.s4p");
  ClickCell(1, 1);
  OpenConvertWindow();
  Click(Window().RadioMixedMode);
  // Index 1 is the "1-2, 3-4" pairing.
  Window().ComboPairs->setCurrentIndex(1);
  Click(Window().ButtonOK);
  // The save answer has no extension; the saved file appears as "mm.s4p".
  seam.SaveAnswers.push_back(dir.filePath(QStringLiteral("mm")).toStdString());
  QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
  const std::string saved = dir.filePath(QStringLiteral("mm.s4p")).toStdString();
  std::ifstream in(saved);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // Only the second line is checked. It records the mixed-mode port names and the pairs they came
  // from, which the reopen below relies on for its headers.
  EXPECT_EQ("! Mixed-mode: D1 D2 C1 C2 from pairs 1-2, 3-4", second);
  seam.OpenAnswers.push_back(saved);
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  EXPECT_EQ("D1", Header(1));
  EXPECT_EQ("C2", Header(4));
}

// ---- The command line ------------------------------------------------------------

QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
// failed load still returns the network, whatever state it is in.
CTouchstone Load(const QString& path) {
  CTouchstone network;
  EXPECT_EQ(LoadStatus::kLoaded, LoadTouchstoneFile(path.toStdString(), network).Status) << path.toStdString();
  return network;
}

// Exit status 1 means the network was refused and 2 means the arguments were bad. Each message is
// compared with the first line of stderr only.
TEST(ConvertCommandLine, RefusalsAndBadValues) {
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out"));
  const QString four = Fixture("window_ports4.s4p"), two = Fixture("convert_series.s2p");
  const std::string fourName = four.toStdString();
  const struct {
    const char* Name;
    QStringList Arguments;
    int Status;
    std::string Message;  // the first line on stderr
  } cases[] = {
      {"H of a 4-port", {"--convert-to", out, "--to-kind", "h", four}, 1,
       "quelvora: " + fourName + ": H- and G-parameters exist only for 2-port networks."},
      {"reference 0", {"--convert-to", out, "--renormalize", "0", four}, 1,
       "quelvora: " + fourName + ": The reference impedance must be greater than 0 ohms."},
      {"pairs that miss a port", {"--convert-to", out, "--mixed-mode", "13", four}, 1,
       "quelvora: " + fourName + ": The pairs must use every port of the network exactly once."},
      {"single-ended of a plain file", {"--convert-to", out, "--single-ended", four}, 1,
       "quelvora: " + fourName + ": The network is not mixed-mode; give the pairs it was made from."},
      {"mixed mode of Y", {"--convert-to", out, "--to-kind", "y", "--mixed-mode", "12", two}, 0, ""},
      {"a bad kind", {"--convert-to", out, "--to-kind", "t", four}, 2,
       "quelvora: --to-kind takes s, y, z, h or g, not \"t\""},
      {"a bad reference", {"--convert-to", out, "--renormalize", "75ohm", four}, 2,
       "quelvora: --renormalize takes a reference impedance in ohms, not \"75ohm\""},
      {"bad pairs", {"--convert-to", out, "--mixed-mode", "1-3;2-4", four}, 2,
       "quelvora: --mixed-mode takes port pairs such as 13,24 or 12,34 (1-11,2-12 from port 10 on), not \"1-3;2-4\""},
      {"without --convert-to", {"--info", "--to-kind", "y", four}, 2, "quelvora: --to-kind goes with --convert-to"},
      {"with --s-to-z", {"--convert-to", out, "--s-to-z", "--to-kind", "y", four}, 2,
       "quelvora: --s-to-z and --z11-port2-short cannot be combined with --to-kind, --renormalize, --mixed-mode "
       "or --single-ended"},
  };
  // "mixed mode of Y" is the only case expected to succeed: a Y 2-port paired 1-2, with exit
  // status 0 and an empty first stderr line.
  for (const auto& c : cases) {
    const CRun run = RunQuelvora(c.Arguments);
    EXPECT_EQ(c.Status, run.Status) << c.Name << ": " << run.Err;
    EXPECT_EQ(c.Message, run.Err.substr(0, run.Err.find('\n'))) << c.Name;
    // A failing run must leave the folder without any file.
    if (c.Status != 0) {
      EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.Name;
    }
    // The folder is emptied between cases, so the file written by the succeeding case cannot fail
    // the next case's check.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
  }
}

TEST(ConvertCommandLine, MixedModeThereAndBackInTheIssuesOrder) {
  QTemporaryDir dir;
  const QString mixed = dir.filePath(QStringLiteral("mm")), back = dir.filePath(QStringLiteral("se"));
  // Mixed mode first, then the reference, then Y, then the format.
  CRun run = RunQuelvora({"--convert-to", mixed, "--to-kind", "y", "--renormalize", "100", "--mixed-mode", "13,24",
                          "--format", "ma", Fixture("window_ports4.s4p")});
  ASSERT_EQ(0, run.Status) << run.Err;
  CTouchstone expected = Load(Fixture("window_ports4.s4p"));
  CConversionRequest request;
  request.Mode = PortMode::kMixedMode;
  request.Pairs = {{1, 3}, {2, 4}};
  request.Reference = 100;
  request.Kind = kKindY;
  ASSERT_EQ(ConversionStatus::kConverted, ApplyConversion(expected, request).Status);
  ConvertFormat(expected, kFormatMA);
  const CTouchstone written = Load(mixed + ".s4p");
  EXPECT_EQ(kKindY, written.ParameterKind);
  EXPECT_EQ(kFormatMA, written.DataFormat);
  EXPECT_EQ(100, written.Reference);
  // Trace 4 is the second row, first column of a 4-port (11, 12, 13, 14, 21). With D1 and D2 as
  // the first two ports, that is YDD21.
  EXPECT_EQ("YDD21", TraceName(written, 4));
  for (std::size_t t = 0; t < 16; ++t)
    EXPECT_NEAR(expected.Traces[t][7].ValueA, written.Traces[t][7].ValueA, 1e-12 * (1 + expected.Traces[t][7].ValueA));

  // Back: Y to S first (renormalisation comes before the kind, and only S
  // renormalises), then single-ended from the pairs in the file's comment
  // line and 50 ohms in one run.
  run = RunQuelvora({"--convert-to", back, "--to-kind", "s", mixed + ".s4p"});
  ASSERT_EQ(0, run.Status) << run.Err;
  run = RunQuelvora({"--convert-to", back, "--single-ended", "--renormalize", "50", back + ".s4p"});
  ASSERT_EQ(0, run.Status) << run.Err;
  const CTouchstone single = Load(back + ".s4p");
  EXPECT_FALSE(IsMixedMode(single));
  CTouchstone original = Load(Fixture("window_ports4.s4p"));
  // The fixture is in MA and the round trip ends in RI, so the original is compared in RI. The
  // looser 1e-9 allows for the several conversions in between.
  ConvertFormat(original, kFormatRI);
  for (std::size_t t = 0; t < 16; ++t)
    for (std::size_t i = 0; i < original.Traces[t].size(); ++i)
      EXPECT_NEAR(original.Traces[t][i].ValueA, single.Traces[t][i].ValueA, 1e-9);
}

}  // namespace
