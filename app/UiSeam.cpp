// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UiSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QProgressDialog>
#include <QString>
#include <QUrl>
#include <new>

#include "touchstone/TouchstoneFile.h"

namespace {

QString FromLocal(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// A message quotes what it is about, a data token for instance, which in a
// damaged file can be megabytes long: the box shows its start and its end.
QString Displayable(const std::string& text) {
  constexpr size_t kLongest = 300;
  if (text.size() <= kLongest) return FromLocal(text);
  return FromLocal(text.substr(0, kLongest - 60)) + QStringLiteral(" \u2026 ") +
         FromLocal(text.substr(text.size() - 50));
}

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
  QMessageBox box(icon, QStringLiteral("Quelvora"), Displayable(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

// The folder the Open (or Save) dialog used last, kept in the user's settings
// (~/.config/Quelvora/Quelvora.conf), so the next dialog starts there, also in
// a later run. Save falls back to the Open folder: a file is usually saved
// next to the one it came from. Empty while none is known or it is gone.
QString RememberedFolder(bool save) {
  QSettings settings(QStringLiteral("Quelvora"), QStringLiteral("Quelvora"));
  QString folder = settings.value(save ? "Dialogs/SaveFolder" : "Dialogs/OpenFolder").toString();
  if (save && folder.isEmpty()) folder = settings.value("Dialogs/OpenFolder").toString();
  return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberFolder(bool save, const QString& chosenFile) {
  QSettings settings(QStringLiteral("Quelvora"), QStringLiteral("Quelvora"));
  settings.setValue(save ? "Dialogs/SaveFolder" : "Dialogs/OpenFolder",
                    QFileInfo(chosenFile).absolutePath());
}

// The chosen files; `many` lets the user choose several existing files.
std::vector<std::string> AskFiles(bool save, const std::string& filters,
                                  const std::string& defaultSuffix = {}, bool many = false) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile
                          : (many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
  dialog.setNameFilters(QString::fromStdString(filters).split(QStringLiteral(";;")));
  dialog.setDefaultSuffix(QString::fromStdString(defaultSuffix));
  if (const QString folder = RememberedFolder(save); !folder.isEmpty()) dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  RememberFolder(save, dialog.selectedFiles().first());
  std::vector<std::string> paths;
  for (const QString& file : dialog.selectedFiles()) {
    const QByteArray path = file.toLocal8Bit();
    paths.emplace_back(path.constData(), static_cast<size_t>(path.size()));
  }
  return paths;
}

std::optional<std::string> AskFile(bool save, const std::string& filters,
                                   const std::string& defaultSuffix = {}) {
  std::vector<std::string> paths = AskFiles(save, filters, defaultSuffix);
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

// Shows itself once the load has run for half a second; until then an
// update costs a clock reading.
class CQtProgress final : public CProgressReport {
 public:
  explicit CQtProgress(QString text) : text_(std::move(text)) { clock_.start(); }

  bool Update(uint64_t done, uint64_t total) override {
    if (!dialog_) {
      if (clock_.elapsed() < 500) return true;
      dialog_ = std::make_unique<QProgressDialog>(text_, QStringLiteral("Cancel"), 0, 1000,
                                                  QApplication::activeWindow());
      dialog_->setObjectName(QStringLiteral("ProgressDialog"));
      dialog_->setWindowTitle(QStringLiteral("Quelvora"));
      dialog_->setWindowModality(Qt::ApplicationModal);  // no other action while loading
      dialog_->setMinimumDuration(0);
      dialog_->setAutoClose(false);
      dialog_->setAutoReset(false);
      dialog_->setMinimumWidth(360);
      dialog_->show();
    }
    dialog_->setLabelText(text_ + QStringLiteral("\n") + QString::fromStdString(FormatByteSize(done)) +
                          QStringLiteral(" of ") + QString::fromStdString(FormatByteSize(total)));
    dialog_->setValue(total > 0 ? static_cast<int>(std::min<uint64_t>(done, total) * 1000 / total) : 0);
    QApplication::processEvents();  // paints the dialog and takes a click on Cancel
    return !dialog_->wasCanceled();
  }

 private:
  QString text_;
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> dialog_;
};

class CQtSeam final : public CUiSeam {
 public:
  void ShowMessage(const std::string& text) override { ShowBox(QMessageBox::NoIcon, text); }
  void ReportError(const std::string& text) override { ShowBox(QMessageBox::Critical, text); }
  std::optional<std::string> AskOpenFileName(const std::string& filters) override {
    return AskFile(false, filters);
  }
  std::vector<std::string> AskOpenFileNames(const std::string& filters) override {
    return AskFiles(false, filters, {}, true);
  }
  std::optional<std::string> AskSaveFileName(const std::string& filters,
                                             const std::string& defaultSuffix) override {
    return AskFile(true, filters, defaultSuffix);
  }
  bool AskQuestion(const std::string& text) override {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quelvora"), Displayable(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  }
  std::unique_ptr<CProgressReport> StartProgress(const std::string& text) override {
    return std::make_unique<CQtProgress>(FromLocal(text));
  }
  void OpenLink(const std::string& url) override {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));  // the result is of no use
  }
};

CQtSeam qtSeam;
CUiSeam* installed = nullptr;

}  // namespace

CUiSeam& Seam() { return installed ? *installed : qtSeam; }

CUiSeam* InstallSeam(CUiSeam* seam) {
  CUiSeam* previous = installed;
  installed = seam;
  return previous;
}

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const CApplicationError& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "Not enough memory.";
  } catch (const std::exception& error) {
    return std::string("Unexpected error: ") + error.what();
  } catch (...) {
    return "Unexpected error.";
  }
}
