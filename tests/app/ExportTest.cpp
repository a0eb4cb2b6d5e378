// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and tables out of the window: the three items after the
// separator of the graph menu, Ctrl+C, and the picture against a grab of
// the window itself.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <sstream>

#include "FormTestSupport.h"
#include "app/Export.h"
#include "netmath/TraceTable.h"

namespace {

// window_ports4.s4p: 4 ports, 101 points from 1 to 6 GHz. S11 (cell 1,1)
// and S21 (cell 2,1) shown in DB, the cursor at position 123.
class ExportTest : public FormTest {
 protected:
  // Open has to come first: the clicks below only reach S11 and S21 once the grid holds a file's
  // cells, and the cursor's position 123 is then a position among that file's points.
  void SetUp() override {
    FormTest::SetUp();
    Open("window_ports4.s4p");
    ClickCell(1, 1);
    ClickCell(2, 1);
    QTest::mouseClick(form->RadioButtonDB, Qt::LeftButton);
    form->TrackBar1->setValue(123);
  }
  // Every file a test writes goes into its own temporary folder, which QTemporaryDir deletes along
  // with the fixture.
  std::string Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
  // An unreadable or missing file gives an empty array, so the content checks below fail instead
  // of the test stopping.
  static QByteArray Bytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir dir_;
};

// The window's controls that stand in the graph area but are not part of
// the picture (the track bar, the left column's panels, the Log buttons),
// in picture coordinates.
std::vector<QRect> ControlsInTheArea(TForm1& form) {
  // These are the widgets the picture reproduces; any other visible child overlapping the graph
  // area gets masked out of the comparison.
  std::vector<const QWidget*> parts = {form.ImageA, form.ImageB, form.LabelATitle,
                                       form.LabelBTitle, form.LabelFrequencyUnit};
  parts.insert(parts.end(), form.XLabels.begin(), form.XLabels.end());
  parts.insert(parts.end(), form.YLabels.begin(), form.YLabels.end());
  std::vector<QRect> controls;
  // Only direct children are searched, so a widget nested inside a panel is covered by its panel's
  // rectangle.
  for (const QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && std::find(parts.begin(), parts.end(), child) == parts.end() &&
        child->geometry().intersects(GraphArea()))
      controls.push_back(child->geometry().translated(-GraphArea().topLeft()));
  return controls;
}

TEST_F(ExportTest, ThePictureIsWhatAGrabOfTheGraphAreaShows) {
  const QImage picture = GraphPicture(*form);
  ASSERT_EQ(picture.size(), QSize(kPictureWidth, kPictureHeight));
  // The grab is converted to RGB32 so that both images are compared as opaque 32-bit pixels.
  const QImage grab = form->grab(GraphArea()).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(grab.size(), picture.size());
  const std::vector<QRect> controls = ControlsInTheArea(*form);
  EXPECT_FALSE(controls.empty());  // the track bar at least
  int compared = 0, differing = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      if (std::any_of(controls.begin(), controls.end(), [&](const QRect& r) { return r.contains(x, y); }))
        continue;
      ++compared;
      // Counting through differing++ == 0 reports only the first differing pixel while still
      // counting all of them.
      if (picture.pixel(x, y) != grab.pixel(x, y) && differing++ == 0)
        ADD_FAILURE() << "first difference at " << x << ", " << y;
    }
  EXPECT_EQ(differing, 0);
  // At least three quarters of the pixels must really be compared, so the masking cannot hide most
  // of the picture.
  EXPECT_GT(compared, picture.width() * picture.height() * 3 / 4);
  // The graphs sit where the window shows them, cursor included.
  const QPoint a = form->ImageA->pos() - GraphArea().topLeft();
  // The cursor at 123 is drawn red in column 123 of graph A, one pixel wide, so column 124 must
  // not be red.
  EXPECT_EQ(picture.pixel(a.x() + 123, a.y() + 100), qRgb(255, 0, 0));
  EXPECT_NE(picture.pixel(a.x() + 124, a.y() + 100), qRgb(255, 0, 0));
  // Every Y label of graph A is in the picture, whole.
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(QRect(QPoint(), picture.size())
                    .contains(form->YLabels[i]->geometry().translated(-GraphArea().topLeft())));
}

TEST_F(ExportTest, MenuItemsFollowTheThreeActionsAfterASeparator) {
  const QList<QAction*> actions = form->PopupMenu1->actions();
  ASSERT_EQ(actions.size(), 11);  // the compared files' two items close the menu
  const char* captions[] = {"Ranges", "Go to", "Remove 0 Hz", "", "Analysis\u2026", "Copy Image",
                            "Save Image\u2026", "Export CSV\u2026", "Convert\u2026",
                            "Compare with File\u2026", "Remove Comparisons"};
  // Captions are compared by index; the empty caption at index 3 belongs to the separator.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(actions[i]->text().toStdString(), captions[i]) << i;
  EXPECT_TRUE(actions[3]->isSeparator());
  EXPECT_EQ(actions[4], form->Analysis);
  EXPECT_EQ(actions[5], form->CopyImage);
  EXPECT_EQ(form->CopyImage->objectName(), QStringLiteral("CopyImage"));
  EXPECT_EQ(form->SaveImage->objectName(), QStringLiteral("SaveImage"));
  EXPECT_EQ(form->ExportCsv->objectName(), QStringLiteral("ExportCsv"));
}

TEST_F(ExportTest, CopyImageAndCtrlCPutThePictureOnTheClipboard) {
  const QImage picture = GraphPicture(*form);
  // Clearing the clipboard first keeps an image left there earlier from passing the check.
  QGuiApplication::clipboard()->clear();
  form->CopyImage->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);

  QGuiApplication::clipboard()->clear();
  // The window is made active first because the shortcut is pressed from the track bar, showing
  // that Ctrl+C works away from the graphs.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->TrackBar1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(ExportTest, SaveImageWritesPngOrPdfByTheChosenName) {
  // The two triggers take these answers in order, one per dialog.
  seam.SaveAnswers = {Path("graphs.png"), Path("graphs.PDF")};
  form->SaveImage->trigger();
  form->SaveImage->trigger();
  // The dialog offers png as its default suffix both times; the format written follows the chosen
  // name's extension, including the upper-case PDF.
  EXPECT_EQ(seam.SaveSuffixes, (std::vector<std::string>{"png", "png"}));
  EXPECT_EQ(QImage(QString::fromStdString(Path("graphs.png"))).convertToFormat(QImage::Format_RGB32),
            GraphPicture(*form));
  const QByteArray pdf = Bytes(Path("graphs.PDF"));
  // Only the PDF header is checked, not its drawing.
  EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(16).toStdString();
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(ExportTest, ExportCsvWritesTheShownTraces) {
  seam.SaveAnswers = {Path("traces.csv")};
  form->ExportCsv->trigger();
  EXPECT_EQ(seam.SaveSuffixes, std::vector<std::string>{"csv"});
  std::ostringstream expected;
  // The expected text comes from the same table writer with the window's marks, so the file must
  // match it byte for byte; the next check pins the columns for S11 and S21 in dB, starting at 1
  // GHz.
  WriteTraceTable(*form->Touchstone, form->ReadMarks(), expected);
  const QByteArray csv = Bytes(Path("traces.csv"));
  EXPECT_EQ(csv.toStdString(), expected.str());
  EXPECT_TRUE(csv.startsWith("Frequency (GHz),S11 dB,S11 Angle,S21 dB,S21 Angle\n1,"));
}

TEST_F(ExportTest, AnUnwritableNameIsReportedAndLeavesNothing) {
  // Neither folder exists, so both writes fail, and each failure is reported through its own
  // message.
  seam.SaveAnswers = {"/no/such/folder/graphs.png", "/no/such/folder/t.csv"};
  form->SaveImage->trigger();
  form->ExportCsv->trigger();
  EXPECT_EQ(seam.Messages, (std::vector<std::string>{
                               "Cannot write \"/no/such/folder/graphs.png\": No such file or directory.",
                               "Cannot write \"/no/such/folder/t.csv\": No such file or directory."}));
}

}  // namespace
