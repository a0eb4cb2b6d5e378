// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a desktop: files dropped onto it, keyboard shortcuts whatever
// has the focus, the Open dialog's remembered folder, readouts for screen
// readers, and the command line's --help and --version.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <sstream>

#include "FormTestSupport.h"
#include "app/cli/CommandLine.h"
#include "app/SecondaryForms.h"
#include "app/analysis/FormAnalysis.h"

namespace {

// ---- Drag and drop ---------------------------------------------------------

class DropTest : public FormTest {
 protected:
  // Drags `data` over the window's centre and drops it, as a file manager
  // would; true when the window accepted the drag.
  bool Drop(const QMimeData& data) {
    const QPointF centre(form->width() / 2.0, form->height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QCoreApplication::sendPostedEvents();  // the load runs once the drop is over
    return drop.isAccepted();
  }
  static QUrl FixtureUrl(const std::string& name) {
    return QUrl::fromLocalFile(QString::fromStdString(FixturePath(name)));
  }
};

TEST_F(DropTest, ADroppedFileOpensAsOpenWould) {
  QMimeData data;
  data.setUrls({FixtureUrl("window_count2.s2p")});
  EXPECT_TRUE(Drop(data));
  EXPECT_EQ("Quelvora - window_count2.s2p", form->windowTitle().toStdString());
  EXPECT_EQ(3, form->StringGrid1->ColCount());
  EXPECT_TRUE(form->RadioButtonRI->isChecked());
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(DropTest, OfSeveralFilesTheFirstOpens) {
  QMimeData data;
  data.setUrls({FixtureUrl("counting.s4p"), FixtureUrl("counting.s1p")});
  EXPECT_TRUE(Drop(data));
  EXPECT_EQ("Quelvora - counting.s4p", form->windowTitle().toStdString());
  EXPECT_EQ(5, form->StringGrid1->ColCount());
}

TEST_F(DropTest, WhatIsNotALocalFileIsRefused) {
  QMimeData web, text, webFirst, empty;
  web.setUrls({QUrl(QStringLiteral("https://example.com/filter.s2p"))});
  text.setText(QString::fromStdString(FixturePath("counting.s2p")));
  webFirst.setUrls({QUrl(QStringLiteral("https://example.com/filter.s2p")),
                    FixtureUrl("counting.s2p")});
  empty.setUrls({});
  for (const QMimeData* data : {&web, &text, &webFirst, &empty}) {
    EXPECT_FALSE(Drop(*data)) << data->formats().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ("Quelvora", form->windowTitle().toStdString());
  }
  EXPECT_TRUE(seam.Messages.empty());
}

TEST_F(DropTest, ADroppedFileThatCannotBeReadIsReportedAsForOpen) {
  QMimeData missing, bad;
  missing.setUrls({QUrl::fromLocalFile(QStringLiteral("/nonexistent/filter.s2p"))});
  bad.setUrls({FixtureUrl("window_badtoken.s1p")});
  EXPECT_TRUE(Drop(missing));
  ASSERT_EQ(1u, seam.Messages.size());
  EXPECT_EQ("Cannot open \"/nonexistent/filter.s2p\": No such file or directory.", seam.Messages[0]);
  EXPECT_TRUE(Drop(bad));
  EXPECT_EQ(1u, seam.Errors.size());  // the error report, and the program goes on
}

// ---- Shortcuts -------------------------------------------------------------

// Counts the close events the window receives.
class CCloseCounter final : public QObject {
 public:
  int Closes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++Closes;
    return false;
  }
};

class ShortcutTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Open("window_count2.s2p");  // enables the grid, so it can take the focus
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // The controls a user's focus is likely to be on when pressing a shortcut.
  std::vector<QWidget*> FocusTargets() const { return {form->StringGrid1, form->TrackBar1}; }
  void Press(QWidget* focus, QKeySequence keys) {
    focus->setFocus();
    ASSERT_EQ(focus, QApplication::focusWidget());
    QTest::keySequence(focus, keys);
  }
};

TEST_F(ShortcutTest, ButtonsTellTheirShortcut) {
  EXPECT_TRUE(form->ButtonOpen->toolTip().endsWith(QStringLiteral("(Ctrl+O)")));
  EXPECT_TRUE(form->ButtonSave->toolTip().endsWith(QStringLiteral("(Ctrl+S)")));
  EXPECT_TRUE(form->ButtonAbout->toolTip().endsWith(QStringLiteral("(F1)")));
}

TEST_F(ShortcutTest, CtrlOOpensWhateverHasTheFocus) {
  for (QWidget* focus : FocusTargets()) {
    seam.OpenAnswers.push_back(FixturePath("counting.s4p"));
    Press(focus, QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(seam.OpenAnswers.empty()) << focus->objectName().toStdString();
    EXPECT_EQ("Quelvora - counting.s4p", form->windowTitle().toStdString());
    Open("window_count2.s2p");  // back to the 2-port for the next control
  }
}

// Ctrl+S and F1 press Save and "?", so they do what a click on them does.
TEST_F(ShortcutTest, CtrlSAndF1PressSaveAndAbout) {
  struct Case {
    QPushButton* Button;
    const char* Keys;
  };
  for (const Case& c : {Case{form->ButtonSave, "Ctrl+S"}, Case{form->ButtonAbout, "F1"}}) {
    for (QWidget* focus : FocusTargets()) {
      QSignalSpy clicks(c.Button, &QPushButton::clicked);
      Press(focus, QKeySequence(QString::fromLatin1(c.Keys)));
      EXPECT_EQ(1, clicks.count()) << c.Keys << " on " << focus->objectName().toStdString();
    }
  }
  EXPECT_EQ(2u, seam.SaveSuffixes.size());  // Save asked for a file name twice
}

TEST_F(ShortcutTest, CtrlQClosesTheWindowAsItsCloseButtonDoes) {
  QApplication::setQuitOnLastWindowClosed(false);  // the tests go on
  for (QWidget* focus : FocusTargets()) {
    CCloseCounter counter;
    form->installEventFilter(&counter);
    Press(focus, QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(1, counter.Closes) << focus->objectName().toStdString();
    EXPECT_FALSE(form->isVisible());
    form->removeEventFilter(&counter);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  QApplication::setQuitOnLastWindowClosed(true);
}

// ---- Closing the program ---------------------------------------------------

// Runs the application's event loop as main() does, with `action` as its
// first event, until the program ends or five seconds pass; true when the
// program ended by itself.
bool RunsUntilTheProgramEnds(const std::function<void()>& action) {
  bool timedOut = false;
  QTimer start, watchdog;
  start.setSingleShot(true);
  watchdog.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, action);
  QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  start.start(0);
  watchdog.start(5000);
  const int status = QApplication::exec();
  return status == 0 && !timedOut;
}

class QuitTest : public ShortcutTest {
 protected:
  std::vector<QWidget*> OtherWindows() const {
    std::vector<QWidget*> windows = {form->FormAbout.get(), form->FormRange.get(), form->FormGoto.get()};
    if (form->FormAnalysis != nullptr) windows.push_back(form->FormAnalysis);
    return windows;
  }
  // Shows the main window again, then About through "?", and with
  // `everyWindow` Graph Ranges and Go to too; About has the focus.
  void OpenWindows(bool everyWindow) {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    if (everyWindow) {
      form->AnalysisClick();
      ASSERT_TRUE(form->FormAnalysis->isVisible());
      form->FormRange->ShowAt(40, 40);
      form->FormGoto->ShowAt(60, 260);
    }
    QTest::mouseClick(form->ButtonAbout, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->FormAbout.get()));
  }
};

// Closing the main window ends the program, whatever other windows are
// open, and takes them all off the screen.
TEST_F(QuitTest, ClosingTheMainWindowEndsTheProgramWhateverWindowsAreOpen) {
  const struct {
    const char* Name;
    bool EveryWindow;
    std::function<void()> Close;
  } cases[] = {
      {"Ctrl+Q in the main window, About open", false,
       [this] { QTest::keySequence(form->StringGrid1, QKeySequence(QStringLiteral("Ctrl+Q"))); }},
      {"Ctrl+Q in the About window", false,
       [this] { QTest::keySequence(form->FormAbout.get(), QKeySequence(QStringLiteral("Ctrl+Q"))); }},
      {"the close button, every window open", true, [this] { form->close(); }},
      {"Ctrl+Q in the About window, every window open", true,
       [this] { QTest::keySequence(form->FormAbout.get(), QKeySequence(QStringLiteral("Ctrl+Q"))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenWindows(c.EveryWindow);
    ASSERT_TRUE(form->FormAbout->isVisible());
    EXPECT_TRUE(RunsUntilTheProgramEnds(c.Close));
    EXPECT_FALSE(form->isVisible());
    for (QWidget* window : OtherWindows())
      EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
  }
}

// Every window of the program belongs to the main window, so none of them
// counts as a window that keeps the program running.
TEST_F(QuitTest, EveryOtherWindowBelongsToTheMainWindow) {
  form->AnalysisClick();
  for (QWidget* window : OtherWindows()) {
    EXPECT_TRUE(window->isWindow()) << window->objectName().toStdString();
    EXPECT_EQ(form.get(), window->parentWidget()) << window->objectName().toStdString();
  }
}

// F1 works while the About window has the focus: it presses "?", which
// keeps the one About window in front.
TEST_F(QuitTest, F1WorksWhileTheAboutWindowHasTheFocus) {
  OpenWindows(false);
  QSignalSpy clicks(form->ButtonAbout, &QPushButton::clicked);
  QTest::keySequence(form->FormAbout.get(), QKeySequence(QStringLiteral("F1")));
  EXPECT_EQ(1, clicks.count());
  EXPECT_TRUE(form->FormAbout->isVisible());
  EXPECT_TRUE(form->isVisible());
}

// ---- Remembered folders ----------------------------------------------------

// Drives Qt's own Open dialog: notes the folder it starts in and chooses `file`.
class CDialogAnswer final {
 public:
  explicit CDialogAnswer(QString file) : file_(std::move(file)) {
    QTimer::singleShot(0, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      StartFolder = dialog->directory().absolutePath();
      dialog->selectFile(file_);
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's Open button does
    });
  }
  QString StartFolder;

 private:
  QString file_;
};

class RememberedFolderTest : public FormTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsHome_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome_.path());
    FormTest::SetUp();
    recording_ = InstallSeam(nullptr);  // the real dialogs
  }
  void TearDown() override {
    InstallSeam(recording_);
    FormTest::TearDown();
  }
  // A copy of a fixture in a fresh folder below the test's own.
  QString PlaceFile(const QString& folder, const std::string& fixture) {
    QDir(files_.path()).mkpath(folder);
    const QString path = files_.path() + QLatin1Char('/') + folder + QStringLiteral("/filter.s2p");
    QFile::copy(QString::fromStdString(FixturePath(fixture)), path);
    return path;
  }
  // Opens `file` through Open and its dialog; the folder the dialog started in.
  QString OpenThroughDialog(const QString& file) {
    CDialogAnswer answer(file);
    QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
    return answer.StartFolder;
  }
  QString SaveThroughDialog(const QString& file) {
    CDialogAnswer answer(file);
    QTest::mouseClick(form->ButtonSave, Qt::LeftButton);
    return answer.StartFolder;
  }

  QTemporaryDir settingsHome_, files_;
  CUiSeam* recording_ = nullptr;
};

TEST_F(RememberedFolderTest, OpenStartsInTheFolderUsedLastAlsoInALaterRun) {
  const QString first = PlaceFile(QStringLiteral("measured"), "window_count2.s2p");
  const QString second = PlaceFile(QStringLiteral("simulated"), "counting.s2p");

  EXPECT_FALSE(OpenThroughDialog(first).isEmpty());
  EXPECT_EQ("Quelvora - filter.s2p", form->windowTitle().toStdString());
  EXPECT_EQ(QFileInfo(first).absolutePath(), OpenThroughDialog(second));
  EXPECT_EQ(8.0, form->Touchstone->Traces[3][0].ValueB);  // counting.s2p was loaded

  // A later run: a new window, settings read back from the user's folder.
  form = std::make_unique<TForm1>();
  form->show();
  EXPECT_EQ(QFileInfo(second).absolutePath(), OpenThroughDialog(first));
  EXPECT_TRUE(QFile::exists(settingsHome_.path() + QStringLiteral("/Quelvora/Quelvora.conf")));

  // A folder that is gone is forgotten: the dialog starts where Qt starts it.
  QDir(QFileInfo(first).absolutePath()).removeRecursively();
  EXPECT_NE(QFileInfo(first).absolutePath(), OpenThroughDialog(second));
}

// Save starts where the last Open was until a Save chose a folder of its own.
TEST_F(RememberedFolderTest, SaveStartsInTheOpenFolderUntilItHasOneOfItsOwn) {
  const QString measured = PlaceFile(QStringLiteral("measured"), "window_count2.s2p");
  QDir(files_.path()).mkpath(QStringLiteral("reports"));
  const QString report = files_.path() + QStringLiteral("/reports/filter-ri.s2p");

  OpenThroughDialog(measured);
  EXPECT_EQ(QFileInfo(measured).absolutePath(), SaveThroughDialog(report));
  EXPECT_TRUE(QFile::exists(report));
  EXPECT_EQ(QFileInfo(report).absolutePath(),
            SaveThroughDialog(files_.path() + QStringLiteral("/reports/again.s2p")));
  EXPECT_EQ(QFileInfo(measured).absolutePath(), OpenThroughDialog(measured));
}

// ---- Screen readers --------------------------------------------------------

std::string AccessibleName(QWidget* control) {
  QAccessibleInterface* readout = QAccessible::queryAccessibleInterface(control);
  return readout ? readout->text(QAccessible::Name).toStdString() : "(none)";
}

TEST_F(FormTest, EmptyReadoutsAreAnnouncedAsNoValueAndFilledOnesAsTheirValue) {
  std::vector<QLabel*> readouts = {form->LabelCurrentFreq, form->LabelAmax, form->LabelAmin,
                                   form->LabelBmax,        form->LabelBmin, form->LabelATitle2,
                                   form->LabelBTitle2,     form->LabelFrequencyUnit2};
  for (QLabel* readout : readouts) {
    EXPECT_EQ("", Text(readout));
    EXPECT_EQ("no value", AccessibleName(readout)) << readout->objectName().toStdString();
    EXPECT_EQ(readout->objectName(),
              QAccessible::queryAccessibleInterface(readout)->text(QAccessible::Description));
  }
  Open("window_count2.s2p");
  QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
  for (QLabel* readout : readouts) {
    ASSERT_NE("", Text(readout)) << readout->objectName().toStdString();
    EXPECT_EQ(Text(readout), AccessibleName(readout));
  }
  EXPECT_EQ("1", AccessibleName(form->LabelAmax));
  EXPECT_EQ("Frequency: ", AccessibleName(form->LabelCursorFreq));
}

// ---- Command line ----------------------------------------------------------

TEST(CommandLineTest, HelpAndVersionAnswerBeforeTheWindowOpens) {
  struct Case {
    std::vector<const char*> Arguments;
    std::optional<int> Status;
    const char* Answer;  // the start of what is printed
  };
  const std::string version = std::string("Quelvora ") + QUELVORA_VERSION + "\n";
  for (const Case& c : {Case{{"quelvora", "--version"}, 0, version.c_str()},
                        Case{{"quelvora", "--help"}, 0, "Usage: quelvora [FILE]\n"},
                        Case{{"quelvora", "filter.s2p"}, std::nullopt, ""},
                        Case{{"quelvora", "filter.s2p", "--version"}, std::nullopt, ""},
                        Case{{"quelvora"}, std::nullopt, ""}}) {
    std::ostringstream out;
    std::vector<char*> argv;
    for (const char* argument : c.Arguments) argv.push_back(const_cast<char*>(argument));
    EXPECT_EQ(c.Status, AnswerInformationOption(static_cast<int>(argv.size()), argv.data(), out));
    EXPECT_EQ(0u, out.str().rfind(c.Answer, 0)) << out.str();
    if (!c.Status) {
      EXPECT_EQ("", out.str());
    }
  }
}

}  // namespace
