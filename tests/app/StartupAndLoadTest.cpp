// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at start-up and after loading files: caption, port grid,
// option-line controls, messages and the error report.
#include <QAccessible>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "FormTestSupport.h"

namespace {

// Before any file is loaded, the grid is disabled and 9 by 9, and every readout is empty.
TEST_F(FormTest, StartsEmptyWithTheControlsOfTheWindow) {
  EXPECT_EQ("Quelvora", form->windowTitle().toStdString());
  EXPECT_EQ(QSize(829, 599), form->size());
  EXPECT_FALSE(form->StringGrid1->isEnabled());
  EXPECT_EQ(9, form->StringGrid1->ColCount());
  EXPECT_EQ(9, form->StringGrid1->RowCount());
  EXPECT_EQ("", Cell(3, 0));  // no header numbers before a file names the ports
  // The header model is checked as well as the cell text, so neither shows port numbers before a
  // load.
  EXPECT_EQ("", form->StringGrid1->horizontalHeader()->model()->headerData(2, Qt::Horizontal).toString().toStdString());
  for (QLabel* label : {form->LabelATitle, form->LabelBTitle, form->LabelFrequencyUnit,
                        form->LabelFrequencyUnit2, form->LabelCurrentFreq, form->LabelATitle2,
                        form->LabelBTitle2, form->LabelAmax, form->LabelAmin, form->LabelBmax,
                        form->LabelBmin})
    EXPECT_EQ("", Text(label)) << label->objectName().toStdString();
  for (QRadioButton* radio : {form->RadioButtonS, form->RadioButtonY, form->RadioButtonZ,
                              form->RadioButtonH, form->RadioButtonG, form->RadioButtonMA,
                              form->RadioButtonDB, form->RadioButtonRI})
    EXPECT_FALSE(radio->isChecked());
  EXPECT_EQ("Frequency: ", Text(form->LabelCursorFreq));
  EXPECT_EQ("0", Text(form->LabelLineNumber));
  EXPECT_FALSE(Visible(form->LabelLineNumber));

  // Each button's caption is listed with whether it starts enabled. Only Open, Save and ? are
  // enabled.
  struct Button { QPushButton* control; const char* caption; bool enabled; };
  for (const Button& b : {Button{form->ButtonOpen, "Open", true}, {form->ButtonSave, "Save", true},
                          {form->ButtonAbout, "?", true}, {form->ButtonNext, "Next", false},
                          {form->Button3dB, "-3dB", false}, {form->Button20dB, "-20dB", false},
                          {form->ButtonStoZ, "S to Z", false},
                          {form->BitBtnCapZ, "Z11 (port2 short)", false},
                          {form->ButtonXLog, "Log", false}, {form->ButtonYLogA, "Log", false},
                          {form->ButtonYLogB, "Log", false}}) {
    EXPECT_EQ(b.caption, b.control->text().toStdString());
    EXPECT_EQ(b.enabled, b.control->isEnabled()) << b.caption;
  }
  EXPECT_FALSE(form->PanelParameter->isEnabled());
  EXPECT_TRUE(form->PanelFormat->isEnabled());
  EXPECT_FALSE(form->PanelReference->isEnabled());
  // Graph B starts 17 pixels below graph A's bottom edge: 45 + 241 + 17 = 303.
  EXPECT_EQ(QRect(271, 45, 501, 241), form->ImageA->geometry());
  EXPECT_EQ(QRect(271, 303, 501, 241), form->ImageB->geometry());
  EXPECT_EQ(QRect(778, 255, 45, 25), form->ButtonYLogA->geometry());
  EXPECT_EQ(QRect(778, 513, 45, 25), form->ButtonYLogB->geometry());
  EXPECT_EQ(QRect(778, 560, 45, 25), form->ButtonXLog->geometry());
  EXPECT_EQ(0, form->TrackBar1->minimum());
  EXPECT_EQ(500, form->TrackBar1->maximum());
  EXPECT_TRUE(AllWhite(form->ImageA->Raster()));
  EXPECT_TRUE(AllWhite(form->ImageB->Raster()));
  // Until a graph is drawn, the axis labels sit at x 932 and y 704. Both lie outside the 829 by
  // 599 window.
  for (QLabel* label : form->XLabels) EXPECT_EQ(932, label->x());
  for (QLabel* label : form->YLabels) EXPECT_EQ(704, label->y());
  // The three graph actions first, then a separator before the other items.
  ASSERT_LT(3, form->PopupMenu1->actions().size());
  EXPECT_TRUE(form->PopupMenu1->actions()[3]->isSeparator());
  EXPECT_EQ(form->Ranges, form->PopupMenu1->actions()[0]);
  EXPECT_EQ(form->Goto1, form->PopupMenu1->actions()[1]);
  EXPECT_EQ(form->Remove0Hz, form->PopupMenu1->actions()[2]);
  EXPECT_EQ("Remove 0 Hz", form->Remove0Hz->text().toStdString());
  EXPECT_FALSE(form->Remove0Hz->isEnabled());
}

// Each control is looked up by object name, and its accessible description must repeat that name.
TEST_F(FormTest, NamedControlsCarryTheirNameForAutomation) {
  for (const char* name : {"ButtonOpen", "ButtonSave", "StringGrid1", "TrackBar1", "ImageA",
                           "ImageB", "RadioButtonMA", "EditReference", "PanelView", "LabelAmax",
                           "LabelX10", "LabelY11", "LabelLineNumber"}) {
    QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(nullptr, control) << name;
    EXPECT_EQ(name, control->accessibleDescription().toStdString());
  }
  // The accessible name stays the visible text.
  QAccessibleInterface* open = QAccessible::queryAccessibleInterface(form->ButtonOpen);
  ASSERT_NE(nullptr, open);
  EXPECT_EQ("Open", open->text(QAccessible::Name).toStdString());
  EXPECT_EQ("ButtonOpen", open->text(QAccessible::Description).toStdString());
}

// A 2-port gives a 3 by 3 grid: one header row and column, then ports 1 and 2. The reference 75
// and the MHz, S and RI options come from the file's option line.
TEST_F(FormTest, OpenLoadsTheFileIntoTheWindow) {
  Open("window_count2.s2p");
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
  EXPECT_EQ("5", Text(form->LabelLineNumber));
  EXPECT_TRUE(form->StringGrid1->isEnabled());
  EXPECT_EQ(3, form->StringGrid1->ColCount());
  EXPECT_EQ(3, form->StringGrid1->RowCount());
  EXPECT_EQ("1", Cell(1, 0));
  EXPECT_EQ("2", Cell(2, 0));
  EXPECT_EQ("1", Cell(0, 1));
  EXPECT_EQ("2", Cell(0, 2));
  EXPECT_EQ("", Cell(2, 2));
  EXPECT_EQ("MHz", Text(form->LabelFrequencyUnit));
  EXPECT_EQ("MHz", Text(form->LabelFrequencyUnit2));
  EXPECT_TRUE(form->RadioButtonS->isChecked());
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_EQ("Real", Text(form->LabelATitle));
  EXPECT_EQ("Imaginary", Text(form->LabelBTitle));
  EXPECT_EQ("Real:", Text(form->LabelATitle2));
  EXPECT_EQ("Imaginary:", Text(form->LabelBTitle2));
  EXPECT_EQ("75", form->EditReference->text().toStdString());
  EXPECT_TRUE(form->ButtonStoZ->isEnabled());
  EXPECT_TRUE(form->BitBtnCapZ->isEnabled());
  EXPECT_EQ(0, form->ShownTraceCount);
  // Both graphs get the file's frequency span of 100 .. 300 MHz.
  EXPECT_EQ(100.0, form->GraphConfA->DataXmin);
  EXPECT_EQ(300.0, form->GraphConfB->DataXmax);
  EXPECT_TRUE(AllWhite(form->ImageA->Raster()));
  ASSERT_EQ(4u, form->Touchstone->Traces.size());
  // Traces are stored in the order 11, 21, 12, 22, so index 1 is S21. Its first real part is 3.
  EXPECT_EQ(3.0, form->Touchstone->Traces[1][0].ValueA);  // trace order 11, 21, 12, 22
}

// No answer is queued in the seam, so the open dialog yields no file, and the caption and messages
// stay as they were.
TEST_F(FormTest, CancelledOpenChangesNothing) {
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  EXPECT_EQ("Quelvora", form->windowTitle().toStdString());
  EXPECT_TRUE(seam.Messages.empty());
}

// window_noopt.s1p has no option line. It must get GHz, MA and 50 ohms, not the MHz, RI and 75
// left by the previous file.
TEST_F(FormTest, EveryLoadStartsFromTouchstoneDefaults) {
  Open("window_count2.s2p");
  Open("window_noopt.s1p");
  EXPECT_EQ("Quelvora - window_noopt.s1p", form->windowTitle().toStdString());
  EXPECT_EQ(kUnitGHz, form->Touchstone->FrequencyUnit);
  EXPECT_EQ(kFormatMA, form->Touchstone->DataFormat);
  EXPECT_EQ(50.0, form->Touchstone->Reference);
  EXPECT_EQ("GHz", Text(form->LabelFrequencyUnit));
  EXPECT_TRUE(form->RadioButtonS->isChecked());
  EXPECT_TRUE(form->RadioButtonMA->isChecked());
  EXPECT_EQ("Magnitude", Text(form->LabelATitle));
  EXPECT_EQ("50", form->EditReference->text().toStdString());
  EXPECT_EQ(2, form->StringGrid1->ColCount());
  EXPECT_FALSE(form->BitBtnCapZ->isEnabled());  // one trace
}

// Each round first loads a good file, so the caption and line number it sets can be checked as
// kept. Clearing the messages counts only the failing load's message.
TEST_F(FormTest, OptionLineErrorsShowTheirMessageAndKeepThePreviousCaption) {
  struct Case { const char* file; const char* message; const char* unit; bool stoz; };
  for (const Case& c : {Case{"window_refzero.s1p", "Reference Error.", "Hz", false},
                        Case{"window_unknown.s1p", "Unknown option line parameter(s).", "KHz", false}}) {
    Open("window_count2.s2p");
    seam.Messages.clear();
    Open(c.file);
    ASSERT_EQ(1u, seam.Messages.size()) << c.file;
    EXPECT_EQ(c.message, seam.Messages[0]);
    EXPECT_TRUE(seam.Errors.empty());
    EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
    EXPECT_EQ("5", Text(form->LabelLineNumber));
    // The unit label takes the unit keyword read before the faulty keyword, here Hz or KHz. The
    // traces are still left empty.
    EXPECT_EQ(c.unit, Text(form->LabelFrequencyUnit));  // keywords before the error took effect
    EXPECT_EQ(c.unit, Text(form->LabelFrequencyUnit2));
    EXPECT_EQ(c.stoz, form->ButtonStoZ->isEnabled());
    EXPECT_TRUE(form->Touchstone->Traces.empty());
  }
}

// A bad number goes to the error report, not to a message box. The two frequency records read
// before it stay loaded.
TEST_F(FormTest, DataErrorsReachTheErrorReport) {
  Open("window_count2.s2p");
  Open("window_badtoken.s1p");
  ASSERT_EQ(1u, seam.Errors.size());
  EXPECT_EQ("'1.2.3' is not a valid floating point value", seam.Errors[0]);
  EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
  EXPECT_EQ(2u, form->Touchstone->Frequencies.size());  // the records before the error stay
}

// A file with only comments has already set the caption, line number and a 1-column grid before
// indexing the first record fails.
TEST_F(FormTest, AFileWithoutFrequencyRecordsFailsAfterSizingTheGrid) {
  Open("window_comments.s1p");
  ASSERT_EQ(1u, seam.Errors.size());
  EXPECT_EQ("List index out of bounds (0)", seam.Errors[0]);
  EXPECT_EQ("Quelvora - window_comments.s1p", form->windowTitle().toStdString());
  EXPECT_EQ("2", Text(form->LabelLineNumber));
  EXPECT_EQ(1, form->StringGrid1->ColCount());
}

// FixturePath("") names the fixture folder, so the second open fails because it is a directory.
// Only the reason is searched for in that message. The first file's 4 traces survive both
// failures.
TEST_F(FormTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  Open("window_count2.s2p");
  const std::string missing = FixturePath("no-such-file.s2p");
  seam.OpenAnswers.push_back(missing);
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  seam.OpenAnswers.push_back(FixturePath(""));
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  ASSERT_EQ(2u, seam.Messages.size());
  EXPECT_EQ("Cannot open \"" + missing + "\": No such file or directory.", seam.Messages[0]);
  EXPECT_NE(std::string::npos, seam.Messages[1].find("Is a directory"));
  EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
  EXPECT_EQ(4u, form->Touchstone->Traces.size());
}

// The reference box shows 62.5 with a German comma. The file's own "." numbers must still parse
// without errors.
TEST_F(FormTest, TheReferenceBoxFollowsTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Open("window_db_0hz.s1p");
  EXPECT_EQ("62,5", form->EditReference->text().toStdString());
  EXPECT_TRUE(seam.Errors.empty());  // the file's "." numbers still read
}

// A recording seam is installed for the three constructions and the previous seam is put back
// afterwards.
TEST(FormStartup, ACommandLineFileIsLoadedAndItsErrorsEscapeConstruction) {
  CRecordingSeam seam;
  CUiSeam* previous = InstallSeam(&seam);
  {
    TForm1 form(FixturePath("window_count2.s2p"));
    EXPECT_EQ("Quelvora - window_count2.s2p", form.windowTitle().toStdString());
  }
  // A data error is thrown out of the constructor as CApplicationError.
  EXPECT_THROW(TForm1 form(FixturePath("window_badtoken.s1p")), CApplicationError);
  {
    // An option-line error only records a message, and construction finishes. The first two
    // constructions recorded none, so this is the only message.
    TForm1 form(FixturePath("window_refzero.s1p"));  // an option-line message does not stop start-up
    EXPECT_EQ(std::vector<std::string>{"Reference Error."}, seam.Messages);
  }
  InstallSeam(previous);
}

}  // namespace
