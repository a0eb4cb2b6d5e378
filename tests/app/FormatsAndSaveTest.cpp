// SPDX-License-Identifier: GPL-3.0-or-later
// The MA, DB and RI buttons with real clicks, and Save through the seam's
// file dialog.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <sstream>

#include "FormTestSupport.h"
#include "touchstone/Writer.h"

namespace {

constexpr const char* kConversionFail = "Invalid data included. Conversion fail!!";

std::string Readout(double value) { return FormatReadout(value, CNumberLocale{}); }

std::string FileText(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FormatTest : public FormTest {
 protected:
  void Click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  std::vector<std::string> Titles() const {
    return {Text(form->LabelATitle), Text(form->LabelBTitle), Text(form->LabelATitle2),
            Text(form->LabelBTitle2)};
  }
  int32_t Format() const { return form->Touchstone->DataFormat; }
  CDataset Sample(int trace, int point) const { return form->Touchstone->Traces[trace][point]; }
};

// window_count2.s2p is RI; S11 (cell 1,1) reads 1 + 2j at the first point.
TEST_F(FormatTest, EachButtonConvertsRetitlesAndRedraws) {
  Open("window_count2.s2p");
  ClickCell(1, 1);
  EXPECT_EQ(Readout(1), Text(form->LabelAmax));

  Click(form->RadioButtonMA);
  EXPECT_EQ(kFormatMA, Format());
  EXPECT_EQ((std::vector<std::string>{"Magnitude", "Angle", "Magnitude:", "Angle:"}), Titles());
  EXPECT_EQ(Readout(std::sqrt(5.0)), Text(form->LabelAmax));
  EXPECT_FALSE(form->Button3dB->isEnabled());

  Click(form->RadioButtonDB);
  EXPECT_EQ(kFormatDB, Format());
  EXPECT_EQ((std::vector<std::string>{"dB", "Angle", "dB:", "Angle:"}), Titles());
  EXPECT_EQ(Readout(20 * std::log10(std::sqrt(5.0))), Text(form->LabelAmax));
  EXPECT_TRUE(form->Button3dB->isEnabled());
  EXPECT_TRUE(form->Button20dB->isEnabled());

  Click(form->RadioButtonRI);  // DB -> MA -> RI, no message
  EXPECT_EQ(kFormatRI, Format());
  EXPECT_EQ((std::vector<std::string>{"Real", "Imaginary", "Real:", "Imaginary:"}), Titles());
  EXPECT_FALSE(form->Button3dB->isEnabled());
  EXPECT_NEAR(1.0, Sample(0, 0).ValueA, 1e-12);
  EXPECT_NEAR(2.0, Sample(0, 0).ValueB, 1e-12);
  EXPECT_TRUE(seam.Messages.empty());
}

// A refresh with nothing marked puts the track bar back at 0: a click on the
// button in force runs none.
TEST_F(FormatTest, TheButtonInForceDoesNothing) {
  Open("window_count2.s2p");
  form->TrackBar1->setValue(200);
  Click(form->RadioButtonRI);
  EXPECT_EQ(200, form->TrackBar1->value());
  EXPECT_EQ(1.0, Sample(0, 0).ValueA);
  Click(form->RadioButtonMA);
  EXPECT_EQ(0, form->TrackBar1->value());
}

TEST_F(FormatTest, AZeroMagnitudeRefusesDbAndChangesNothing) {
  Open("window_zero_ma.s1p");
  ClickCell(1, 1);
  Click(form->RadioButtonDB);
  EXPECT_EQ(std::vector<std::string>{kConversionFail}, seam.Messages);
  EXPECT_TRUE(form->RadioButtonMA->isChecked());
  EXPECT_EQ(kFormatMA, Format());
  EXPECT_EQ("Magnitude", Text(form->LabelATitle));
  EXPECT_EQ(0.5, Sample(0, 0).ValueA);
  EXPECT_FALSE(form->Button3dB->isEnabled());

  Click(form->RadioButtonRI);  // MA -> RI takes the zero
  EXPECT_EQ(kFormatRI, Format());
  EXPECT_EQ(0.0, Sample(0, 1).ValueA);
  EXPECT_EQ(1u, seam.Messages.size());
}

TEST_F(FormatTest, APurelyImaginarySampleRefusesMaAndDb) {
  Open("window_imag_ri.s1p");
  for (QRadioButton* button : {form->RadioButtonMA, form->RadioButtonDB}) {
    seam.Messages.clear();
    Click(button);
    EXPECT_EQ(std::vector<std::string>{kConversionFail}, seam.Messages);
    EXPECT_TRUE(form->RadioButtonRI->isChecked());
    EXPECT_EQ(kFormatRI, Format());
    EXPECT_EQ("Real", Text(form->LabelATitle));
    EXPECT_EQ(0.0, Sample(0, 1).ValueA);
    EXPECT_EQ(2.0, Sample(0, 1).ValueB);
  }
}

// RI -> DB with a sample 0 + 0j: one message, and back in RI through MA.
TEST_F(FormatTest, RiToDbFallsBackToRiThroughMa) {
  Open("window_zero_ri.s1p");
  ClickCell(1, 1);
  Click(form->RadioButtonDB);
  EXPECT_EQ(std::vector<std::string>{kConversionFail}, seam.Messages);
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_FALSE(form->RadioButtonDB->isChecked());
  EXPECT_EQ(kFormatRI, Format());
  EXPECT_EQ((std::vector<std::string>{"Real", "Imaginary", "Real:", "Imaginary:"}), Titles());
  EXPECT_NEAR(0.5, Sample(0, 0).ValueA, 1e-15);  // recomputed through MA
  EXPECT_EQ(-1.0, Sample(0, 2).ValueA);
  EXPECT_FALSE(form->Button3dB->isEnabled());
  EXPECT_EQ(1, form->ShownTraceCount);
}

TEST_F(FormatTest, WithNothingLoadedOnlyTheFormatAndTitlesChange) {
  Click(form->RadioButtonMA);  // MA is in force from the start
  EXPECT_EQ("", Text(form->LabelATitle));
  Click(form->RadioButtonDB);
  EXPECT_EQ(kFormatDB, Format());
  EXPECT_EQ("dB", Text(form->LabelATitle));
  Click(form->RadioButtonRI);
  EXPECT_EQ(kFormatRI, Format());
  EXPECT_EQ("Imaginary", Text(form->LabelBTitle));
  EXPECT_TRUE(seam.Messages.empty());
}

// Loading a DB file after an RI file marks DB, which runs its handler on the
// emptied network: no message, and DB in force.
TEST_F(FormatTest, TheReaderMarkingAButtonConvertsTheEmptiedNetwork) {
  Open("window_count2.s2p");
  ClickCell(1, 1);
  Open("window_db_0hz.s1p");
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_TRUE(form->RadioButtonDB->isChecked());
  EXPECT_EQ(kFormatDB, Format());
  EXPECT_EQ(-1.0, Sample(0, 0).ValueA);
}

class SaveTest : public FormatTest {
 protected:
  void Save(const QString& path) {
    seam.SaveAnswers.push_back(path.toStdString());
    QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
  }
  QTemporaryDir folder;
};

TEST_F(SaveTest, SavesTheNetworkInItsCurrentForm) {
  Open("window_count2.s2p");
  Click(form->RadioButtonMA);
  Save(folder.filePath("out"));
  EXPECT_EQ(std::vector<std::string>{"s2p"}, seam.SaveSuffixes);
  const std::string text = FileText(folder.filePath("out.s2p"));
  EXPECT_EQ(0u, text.find("!Generated by Quelvora\n# MHz S MA R 75\n100\t2.23606797749979\t63.434948822922\t"));

  Save(folder.filePath("out.s2p"));  // the extension is not doubled
  EXPECT_FALSE(QFileInfo::exists(folder.filePath("out.s2p.s2p")));
  EXPECT_TRUE(seam.Questions.empty());
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(SaveTest, AnAppendedNameThatExistsIsOnlyReplacedWhenTheUserSaysSo) {
  Open("window_count2.s2p");
  const QString target = folder.filePath("run.txt.s2p");
  std::ofstream(target.toStdString()) << "precious\n";
  Save(folder.filePath("run.txt"));
  ASSERT_EQ(1u, seam.Questions.size());
  EXPECT_EQ("\"" + target.toStdString() + "\" already exists.\nDo you want to replace it?",
            seam.Questions[0]);
  EXPECT_EQ("precious\n", FileText(target));
  seam.QuestionAnswer = true;
  Save(folder.filePath("run.txt"));
  EXPECT_EQ(0u, FileText(target).find("!Generated by Quelvora\n# MHz S RI R 75\n"));
}

TEST_F(SaveTest, FailuresAreReportedAndKeepTheOldFile) {
  const QString missing = folder.filePath("missing/out");
  Save(missing);
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ("Cannot save \"" + missing.toStdString() + ".s0p\": No such file or directory.",
            seam.Messages[0]);

  Open("window_short.s2p");  // a ragged network
  const QString old = folder.filePath("short.s2p");
  std::ofstream(old.toStdString()) << "old\n";
  Save(old);
  EXPECT_EQ(std::vector<std::string>{"List index out of bounds (1)"}, seam.Errors);
  EXPECT_EQ("old\n", FileText(old));
}

TEST_F(SaveTest, NothingLoadedWritesTheHeaderAlone) {
  Save(folder.filePath("empty"));
  EXPECT_EQ(std::vector<std::string>{"s0p"}, seam.SaveSuffixes);
  EXPECT_EQ("!Generated by Quelvora\n# GHz S MA R 0\n", FileText(folder.filePath("empty.s0p")));
}

// A Cancel that saved all the same would write under an empty name, that
// is ".s2p" in the current folder: the test works in an empty one.
TEST_F(SaveTest, CancelWritesNothing) {
  Open("window_count2.s2p");
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
  const QStringList written = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                            QDir::NoDotAndDotDot);
  QDir::setCurrent(previous);
  EXPECT_EQ(1u, seam.SaveSuffixes.size());
  EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(seam.Messages.empty());
}

// The format buttons run inside RunUserAction like every other handler: an
// error in one reaches the error report, and the program goes on.
TEST_F(FormatTest, AnErrorInAFormatButtonReachesTheErrorReport) {
  Open("window_zero_ma.s1p");  // a magnitude of 0: DB is refused with a message
  ClickCell(1, 1);
  seam.ThrowFromShowMessage = "stopped while refusing";
  EXPECT_NO_THROW(Click(form->RadioButtonDB));
  seam.ThrowFromShowMessage.reset();
  EXPECT_EQ(std::vector<std::string>{kConversionFail}, seam.Messages);
  EXPECT_EQ(std::vector<std::string>{"stopped while refusing"}, seam.Errors);
  EXPECT_EQ(kFormatMA, Format());
  Click(form->RadioButtonRI);  // the window still works
  EXPECT_EQ(kFormatRI, Format());
}

}  // namespace
