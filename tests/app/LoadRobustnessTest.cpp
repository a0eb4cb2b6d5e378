// SPDX-License-Identifier: GPL-3.0-or-later
// Loads that stop, files that are not files, long loads with progress and
// Cancel, Touchstone 2.0 files and errors nobody expects, seen in the window.
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <fstream>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "FormTestSupport.h"

namespace {

// A scratch directory for one test.
class CScratch {
 public:
  CScratch() {
    std::string pattern = ::testing::TempDir() + "quelvora-app-XXXXXX";
    dir_ = ::mkdtemp(pattern.data());
  }
  ~CScratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// A 1-port file of about 3.4 MB: progress is reported three times.
std::string WriteLongFile(const CScratch& scratch) {
  const std::string path = scratch.Path("long.s1p");
  std::ofstream out(path, std::ios::binary);
  out << "# MHz S DB R 50\n";
  for (int r = 1; r <= 250000; ++r) out << r << " -" << (r % 40) << " 45\n";
  return path;
}

class LoadRobustnessTest : public FormTest {
 protected:
  // The 2-port counting file with S12 and S22 shown: curves on both graphs,
  // Next, the Log buttons and "Z11 (port2 short)" enabled.
  void OpenAndShowTwoTraces() {
    Open("window_count2.s2p");
    ClickCell(2, 1);
    ClickCell(2, 2);
    ASSERT_EQ(2, form->ShownTraceCount);
    ASSERT_FALSE(AllWhite(form->ImageA->Raster()));
    ASSERT_TRUE(form->ButtonNext->isEnabled());
    ASSERT_TRUE(form->BitBtnCapZ->isEnabled());
    seam.Messages.clear();
    seam.Errors.clear();
  }

  // After a load that stopped: nothing on screen that the network does not
  // hold, no button that would act on it; caption, line number and the
  // grid's marks still those of the previous file.
  void ExpectStoppedLoadWindow() {
    EXPECT_EQ(0, form->ShownTraceCount);
    EXPECT_TRUE(AllWhite(form->ImageA->Raster()));
    EXPECT_TRUE(AllWhite(form->ImageB->Raster()));
    for (QPushButton* button : {form->ButtonNext, form->Button3dB, form->Button20dB, form->ButtonXLog,
                                form->ButtonYLogA, form->ButtonYLogB, form->BitBtnCapZ})
      EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ("", Text(form->LabelAmax));
    EXPECT_EQ("", Text(form->LabelCurrentFreq));
    EXPECT_EQ(0, form->TrackBar1->value());
    EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
    EXPECT_EQ("5", Text(form->LabelLineNumber));
    EXPECT_EQ("*", Cell(2, 2));
  }
};

TEST_F(LoadRobustnessTest, EveryKindOfStoppedLoadLeavesNoStaleCurvesOrButtons) {
  const struct {
    const char* Fixture;
    bool ErrorReport;  // shown by the error report rather than a message box
    const char* Text;
  } cases[] = {
      {"window_refzero.s1p", false, "Reference Error."},
      {"window_unknown.s1p", false, "Unknown option line parameter(s)."},
      {"window_badtoken.s1p", true, "'1.2.3' is not a valid floating point value"},
      {"window_v2_mixed.s4p", false,
       "[Mixed-Mode Order]: the file holds mixed-mode (differential and common-mode) data, which cannot be "
       "shown as single-ended ports."},
      {"window_v2_short.ts", false, "[Number of Frequencies] is 3, but the file holds 2 frequency records."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    OpenAndShowTwoTraces();
    Open(c.Fixture);
    EXPECT_EQ(std::vector<std::string>{c.Text}, c.ErrorReport ? seam.Errors : seam.Messages);
    EXPECT_TRUE((c.ErrorReport ? seam.Messages : seam.Errors).empty());
    ExpectStoppedLoadWindow();
  }
}

TEST_F(LoadRobustnessTest, AStoppedLoadShowsWhatItReadUnderTheMarksThatStay) {
  Open("window_count2.s2p");
  ClickCell(1, 1);
  Open("window_badtoken.s1p");  // one whole record of trace 0, then an error
  ASSERT_EQ(1u, seam.Errors.size());
  EXPECT_EQ(1, form->ShownTraceCount);  // cell (1, 1) is trace 0 of the new network too
  EXPECT_EQ(0.5, form->GraphConfA->DataYmin);
  EXPECT_EQ(0.5, form->GraphConfA->DataYmax);
  EXPECT_FALSE(AllWhite(form->ImageA->Raster()));
  EXPECT_FALSE(form->BitBtnCapZ->isEnabled());
}

TEST_F(LoadRobustnessTest, ALongLoadReportsProgressAndCancelStopsIt) {
  CScratch scratch;
  const std::string path = WriteLongFile(scratch);
  seam.OpenAnswers.push_back(path);
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_EQ(std::vector<std::string>{"Reading long.s1p"}, seam.ProgressTexts);
  EXPECT_EQ(3u, seam.ProgressUpdates.size());
  EXPECT_EQ(250000u, form->Touchstone->Frequencies.size());

  OpenAndShowTwoTraces();
  seam.ProgressUpdates.clear();
  seam.CancelAtUpdate = 1;
  seam.OpenAnswers.push_back(path);
  QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ(0u, seam.Messages[0].rfind("Loading cancelled at line ", 0)) << seam.Messages[0];
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_EQ(2u, seam.ProgressUpdates.size());
  // The records before the cancel stay; cells (2, 1) and (2, 2) of a 1-port
  // network show nothing.
  EXPECT_GT(form->Touchstone->Frequencies.size(), 100000u);
  EXPECT_LT(form->Touchstone->Frequencies.size(), 250000u);
  ExpectStoppedLoadWindow();
}

TEST_F(LoadRobustnessTest, PipesAndDevicesGetTheCannotOpenMessageInsteadOfBlocking) {
  CScratch scratch;
  const std::string pipe = scratch.Path("pipe.s2p");
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  Open("window_count2.s2p");
  ::alarm(20);  // a load that blocks ends the test process instead of hanging
  for (const std::string& path : {pipe, std::string("/dev/zero")}) {
    seam.OpenAnswers.push_back(path);
    QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  }
  ::alarm(0);
  EXPECT_EQ((std::vector<std::string>{"Cannot open \"" + pipe + "\": Is a named pipe.",
                                      "Cannot open \"/dev/zero\": Is a device."}),
            seam.Messages);
  EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
  EXPECT_EQ(4u, form->Touchstone->Traces.size());
}

TEST_F(LoadRobustnessTest, ATouchstone2FileLoadsLikeAny) {
  Open("counting-v2.ts");
  EXPECT_TRUE(seam.Messages.empty());
  EXPECT_TRUE(seam.Errors.empty());
  EXPECT_EQ("Quelvora - counting-v2.ts", form->windowTitle().toStdString());
  EXPECT_EQ(3, form->StringGrid1->ColCount());
  EXPECT_EQ("50", form->EditReference->text().toStdString());
  EXPECT_TRUE(form->BitBtnCapZ->isEnabled());
  EXPECT_EQ("24", Text(form->LabelLineNumber));
}

TEST_F(LoadRobustnessTest, TheOpenDialogOffersLongPortCountsAndTouchstone2) {
  EXPECT_STREQ(
      "Touchstone 1.x (*.s?p *.s??p *.s???p);;Touchstone 1.x (*.z?p *.z??p *.z???p);;"
      "Touchstone 2.0 (*.ts);;All Files (*)",
      TForm1::kOpenFilters);
}

TEST_F(LoadRobustnessTest, AnyErrorOfAHandlerReachesTheErrorReportReadably) {
  RunUserAction([] { throw CApplicationError("List index out of bounds (3)"); });
  RunUserAction([] { throw std::bad_alloc(); });
  RunUserAction([] { std::vector<int>().at(2); });
  RunUserAction([] { throw 42; });
  ASSERT_EQ(4u, seam.Errors.size());
  EXPECT_EQ("List index out of bounds (3)", seam.Errors[0]);
  EXPECT_EQ("Not enough memory.", seam.Errors[1]);
  EXPECT_EQ(0u, seam.Errors[2].rfind("Unexpected error: ", 0)) << seam.Errors[2];
  EXPECT_EQ("Unexpected error.", seam.Errors[3]);
}

TEST(FormStartupRobustness, ARefused2FileOnTheCommandLineOpensTheWindow) {
  CRecordingSeam seam;
  CUiSeam* previous = InstallSeam(&seam);
  {
    TForm1 form(FixturePath("window_v2_mixed.s4p"));
    ASSERT_EQ(1u, seam.Messages.size());
    EXPECT_EQ(0u, seam.Messages[0].rfind("[Mixed-Mode Order]", 0));
    EXPECT_EQ("Quelvora", form.windowTitle().toStdString());
  }
  InstallSeam(previous);
}

}  // namespace
