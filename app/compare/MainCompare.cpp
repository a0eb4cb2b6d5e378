// SPDX-License-Identifier: GPL-3.0-or-later
// Files compared with the network: "Compare with File…" reads one or more
// files (up to eight in all) as Open reads them; "Remove Comparisons" takes
// them all away. Their traces lie under the network's in the graphs, each
// file in its own colour, named in a legend strip under the window's
// controls. The network, the grid, the format buttons, the readouts and the
// search never look at them.
#include <QAction>
#include <QMenu>

#include "app/compare/ComparedLegend.h"
#include "app/Controls.h"
#include "app/Main.h"
#include "app/UiSeam.h"

namespace {

constexpr int kWindowWidth = 829;
constexpr int kWindowHeight = 599;

}  // namespace

void TForm1::CreateCompareActions() {
  CompareWithFile = AddPopupItem("CompareWithFile", QStringLiteral("Compare with File\u2026"),
                            &TForm1::CompareWithFileClick);
  RemoveComparisons = AddPopupItem("RemoveComparisons", QStringLiteral("Remove Comparisons"),
                              &TForm1::RemoveComparisonsClick);
  RemoveComparisons->setEnabled(false);

  ComparedLegend = new CComparedLegend(this);
  NameControl(ComparedLegend, "ComparedLegend");
  ComparedLegend->hide();
}

// Reads every chosen file in turn; each refusal shows its message and the
// others are still read. Once eight are compared the next is refused and
// the rest of the choice is not read.
void TForm1::CompareWithFileClick() {
  const std::vector<std::string> paths = Seam().AskOpenFileNames(kOpenFilters);
  bool added = false;
  for (const std::string& path : paths) {
    CCompareResult result;
    {
      std::unique_ptr<CProgressReport> progress = Seam().StartProgress("Reading " + FileNameOf(path));
      result = Compared.Add(path, Touchstone->ParameterKind, [&](uint64_t done, uint64_t total) {
        return progress == nullptr || progress->Update(done, total);
      });
    }  // the progress dialog closes here
    if (result.Status == CompareStatus::kAdded) {
      added = true;
      continue;
    }
    Seam().ShowMessage(result.Message);
    if (result.Status == CompareStatus::kFull) break;
  }
  if (added) ShowComparisons();
}

void TForm1::RemoveComparisonsClick() {
  Compared.Clear();
  ShowComparisons();
}

// The compared files changed: the graphs are drawn anew (their extents
// may change) and the legend follows.
void TForm1::ShowComparisons() {
  NoteNetworkChanged();  // what the graphs are drawn from changed: no cached drawing
  RemoveComparisons->setEnabled(!Compared.Empty());
  RefreshSelection();  // also brings the legend up to date
}

std::vector<CLegendEntry> TForm1::ComparedLegendEntries() const {
  std::vector<CLegendEntry> entries;
  for (std::size_t i = 0; i < Compared.Size(); ++i) {
    const CComparedFile& file = Compared[i];
    if (file.Network.ParameterKind != Touchstone->ParameterKind) continue;  // not shown
    const std::string text = Compared.LegendText(i, Touchstone->Reference);
    entries.push_back({QColor(file.Color.R, file.Color.G, file.Color.B),
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))});
  }
  return entries;
}

// The legend strip under the window's controls; without compared files the
// window keeps its own size and the strip is hidden.
void TForm1::UpdateComparedLegend() {
  if (Compared.Empty() && ComparedLegend->isHidden()) return;
  std::vector<CLegendEntry> entries = ComparedLegendEntries();
  const int height = LegendHeight(entries.size(), CComparedLegend::kPerRow);
  ComparedLegend->SetEntries(std::move(entries));
  ComparedLegend->setGeometry(0, kWindowHeight, kWindowWidth, height);
  ComparedLegend->setVisible(height > 0);
  setFixedSize(kWindowWidth, kWindowHeight + height);
}
