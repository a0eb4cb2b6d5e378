// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and tables out of the window: the last three items of the graph
// context menu, after a separator. "Copy Image" puts both graphs, as seen,
// on the clipboard (also Ctrl+C); "Save Image…" writes them as PNG or PDF;
// "Export CSV…" writes the shown traces as a table.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "app/Export.h"
#include "app/Main.h"
#include "app/UiSeam.h"
#include "app/analysis/FormAnalysis.h"

namespace {

constexpr const char* kImageFilters = "PNG image (*.png);;PDF document (*.pdf)";
constexpr const char* kCsvFilters = "CSV table (*.csv)";

bool EndsWithPdf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".pdf";
}

}  // namespace

void TForm1::CreateExportActions() {
  PopupMenu1->addSeparator();
  // The Analysis window first: it shows the same traces another way.
  Analysis = AddPopupItem("Analysis", QStringLiteral("Analysis\u2026"), &TForm1::AnalysisClick);
  Analysis->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  Analysis->setShortcutContext(Qt::WindowShortcut);
  Analysis->setShortcutVisibleInContextMenu(true);
  addAction(Analysis);
  CopyImage = AddPopupItem("CopyImage", QStringLiteral("Copy Image"), &TForm1::CopyImageClick);
  SaveImage = AddPopupItem("SaveImage", QStringLiteral("Save Image\u2026"), &TForm1::SaveImageClick);
  ExportCsv = AddPopupItem("ExportCsv", QStringLiteral("Export CSV\u2026"), &TForm1::ExportCsvClick);
  // Ctrl+C copies the picture from anywhere in the window; an edit box with
  // the focus still copies its own text.
  CopyImage->setShortcut(QKeySequence::Copy);
  CopyImage->setShortcutContext(Qt::WindowShortcut);
  addAction(CopyImage);
}

void TForm1::AnalysisClick() {
  if (FormAnalysis == nullptr) FormAnalysis = new TFormAnalysis(this);
  FormAnalysis->ShowWindow();
}

void TForm1::CopyImageClick() { QGuiApplication::clipboard()->setImage(GraphPicture(*this)); }

void TForm1::SaveImageClick() {
  const std::optional<std::string> path = Seam().AskSaveFileName(kImageFilters, "png");
  if (!path) return;
  CExportTargets targets;
  (EndsWithPdf(*path) ? targets.Pdf : targets.Png) = *path;
  std::string error;
  if (!ExportAll(*this, targets, error)) Seam().ShowMessage(error);
}

void TForm1::ExportCsvClick() {
  const std::optional<std::string> path = Seam().AskSaveFileName(kCsvFilters, "csv");
  if (!path) return;
  CExportTargets targets;
  targets.Csv = *path;
  std::string error;
  if (!ExportAll(*this, targets, error)) Seam().ShowMessage(error);
}
