// SPDX-License-Identifier: GPL-3.0-or-later
// A main window under test: a recording seam in place of the dialogs, the
// window shown offscreen, and helpers to click and type as a user would.
#pragma once

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"
#include "app/UiSeam.h"

class CRecordingSeam final : public CUiSeam {
 public:
  std::vector<std::string> Messages, Errors;
  std::deque<std::string> OpenAnswers;  // paths the open dialog returns; empty: cancel

  // While set, ShowMessage records its text and then throws this error, as
  // any step of a handler might: the handler's RunUserAction must catch it.
  std::optional<std::string> ThrowFromShowMessage;
  void ShowMessage(const std::string& text) override {
    Messages.push_back(text);
    if (ThrowFromShowMessage) throw CApplicationError(*ThrowFromShowMessage);
  }
  void ReportError(const std::string& text) override { Errors.push_back(text); }
  std::optional<std::string> AskOpenFileName(const std::string&) override {
    if (OpenAnswers.empty()) return std::nullopt;
    std::string path = OpenAnswers.front();
    OpenAnswers.pop_front();
    return path;
  }
  // What the dialog choosing several files returns, one list per dialog;
  // none left: cancel.
  std::deque<std::vector<std::string>> OpenManyAnswers;
  std::vector<std::string> AskOpenFileNames(const std::string&) override {
    if (OpenManyAnswers.empty()) return {};
    std::vector<std::string> paths = OpenManyAnswers.front();
    OpenManyAnswers.pop_front();
    return paths;
  }
  std::deque<std::string> SaveAnswers;  // paths the save dialog returns; empty: cancel
  std::vector<std::string> SaveSuffixes;  // the default suffix of each save dialog
  std::vector<std::string> Questions;
  bool QuestionAnswer = false;

  std::optional<std::string> AskSaveFileName(const std::string&, const std::string& suffix) override {
    SaveSuffixes.push_back(suffix);
    if (SaveAnswers.empty()) return std::nullopt;
    std::string path = SaveAnswers.front();
    SaveAnswers.pop_front();
    return path;
  }
  bool AskQuestion(const std::string& text) override {
    Questions.push_back(text);
    return QuestionAnswer;
  }

  // Progress reports: the texts they were started with, the bytes of every
  // update, and the update (0-based) at which the user presses Cancel.
  std::vector<std::string> ProgressTexts;
  std::vector<uint64_t> ProgressUpdates;
  long CancelAtUpdate = -1;
  std::unique_ptr<CProgressReport> StartProgress(const std::string& text) override {
    class CReport final : public CProgressReport {
     public:
      explicit CReport(CRecordingSeam& seam) : seam_(seam) {}
      bool Update(uint64_t done, uint64_t) override {
        seam_.ProgressUpdates.push_back(done);
        return static_cast<long>(seam_.ProgressUpdates.size()) - 1 != seam_.CancelAtUpdate;
      }

     private:
      CRecordingSeam& seam_;
    };
    ProgressTexts.push_back(text);
    return std::make_unique<CReport>(*this);
  }
  std::vector<std::string> Links;  // every link handed to the desktop
  void OpenLink(const std::string& url) override { Links.push_back(url); }
};

// True when every pixel of the graph image is white (nothing drawn).
inline bool AllWhite(const CRasterImage& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (!(image.Pixel(x, y) == kWhite)) return false;
  return true;
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    previous_ = InstallSeam(&seam);
    form = std::make_unique<TForm1>();
    form->show();
  }
  void TearDown() override {
    form.reset();
    InstallSeam(previous_);
    QLocale::setDefault(QLocale::c());
  }

  // Opens a fixture through the Open button, as a user would.
  void Open(const std::string& fixture) {
    seam.OpenAnswers.push_back(FixturePath(fixture));
    QTest::mouseClick(form->ButtonOpen, Qt::LeftButton);
  }

  // The centre of grid cell (col, row), in the grid viewport's coordinates.
  QPoint CellCentre(int col, int row) const {
    return form->StringGrid1->visualRect(form->StringGrid1->model()->index(row - 1, col - 1)).center();
  }
  void ClickCell(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(form->StringGrid1->viewport(), Qt::LeftButton, modifiers, CellCentre(col, row));
  }
  std::string Cell(int col, int row) const { return form->StringGrid1->Cell(col, row).toStdString(); }
  static std::string Text(const QLabel* label) { return label->text().toStdString(); }
  // A label is on screen when it lies inside the 829 x 599 client area.
  static bool Visible(const QLabel* label) { return label->x() < 829 && label->y() < 599; }

  CRecordingSeam seam;
  std::unique_ptr<TForm1> form;

 private:
  CUiSeam* previous_ = nullptr;
};
