// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam between the program and the user's desktop: message boxes,
// the application's error report, the file dialogs, the progress of long
// loads and opening links. The program talks only to Seam(); tests install a
// recording seam instead of the Qt one, so nothing ever blocks on a modal
// dialog in a test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The progress of one long operation. The Qt seam shows nothing for the
// first half second, then a modal dialog with the text, the bytes done and
// Cancel; it closes when this object is destroyed.
class CProgressReport {
 public:
  virtual ~CProgressReport() = default;
  // `done` of `total` bytes; false once the user asked to cancel.
  virtual bool Update(uint64_t done, uint64_t total) = 0;
};

class CUiSeam {
 public:
  virtual ~CUiSeam() = default;
  // A modal message box titled "Quelvora" whose only text is `text`.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's error report: an error no handler caught.
  virtual void ReportError(const std::string& text) = 0;
  // Qt's own open dialog with the given name filters ("Touchstone 1.x (*.s?p)" ...);
  // the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> AskOpenFileName(const std::string& filters) = 0;
  // The same dialog choosing several files at once (Compare with File…);
  // nothing chosen when the user cancels.
  virtual std::vector<std::string> AskOpenFileNames(const std::string& filters) {
    (void)filters;
    return {};
  }
  // The save dialog proposes `defaultSuffix` ("s2p"): a name typed without
  // an extension gets it, and Qt asks before replacing that file.
  virtual std::optional<std::string> AskSaveFileName(const std::string& filters,
                                                     const std::string& defaultSuffix) = 0;
  // A modal Yes/No question titled "Quelvora"; No is the default answer.
  virtual bool AskQuestion(const std::string& text) = 0;
  // Starts the progress report of a load ("Reading big.s16p"); nullptr when
  // nothing is to be shown (the default, so a test seam can ignore it).
  virtual std::unique_ptr<CProgressReport> StartProgress(const std::string& text) {
    (void)text;
    return nullptr;
  }
  // Hands a link ("mailto:...", "https://...") to the desktop's default
  // program for it; a failure shows nothing.
  virtual void OpenLink(const std::string& url) = 0;
};

// The seam in force: the Qt one unless a test installed another.
CUiSeam& Seam();
// Installs `seam` (not owned) and returns the previous one; nullptr restores Qt's.
CUiSeam* InstallSeam(CUiSeam* seam);

// An error that no handler tests for, such as a data token that is not a
// number. It ends the current user action and reaches the error report.
class CApplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The readable text of the exception being handled, for the error report:
// an application error's own text, "Not enough memory." for an allocation
// that failed, "Unexpected error: WHAT" for any other standard exception.
std::string CurrentErrorText();

// Runs one user action; any error ends it and is reported, and the program
// goes on.
template <typename Action>
void RunUserAction(Action&& action) {
  try {
    action();
  } catch (...) {
    Seam().ReportError(CurrentErrorText());
  }
}
