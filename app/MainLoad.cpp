// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a file: LoadTouchstone and what the reader tells the window on the way.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "touchstone/NumberText.h"
#include "touchstone/TouchstoneFile.h"

namespace {

QString Local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// "/data/filter.s2p" -> "filter.s2p"; a backslash separates too.
std::string FileName(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Applies what the reader finds on the option line to the window, keyword by
// keyword, as it meets them, and passes its progress on to the seam.
class TForm1::CReaderToWindow final : public CReaderSink {
 public:
  CReaderToWindow(TForm1& form, CProgressReport* progress, uint64_t total)
      : form_(form), progress_(progress), total_(total) {}
  void OnOptionKeyword(OptionKeyword keyword) override { form_.ApplyOptionKeyword(keyword); }
  void OnUnknownOptionToken() override {
    form_.LabelFrequencyUnit2->setText(form_.LabelFrequencyUnit->text());
  }
  void OnReference(double value) override { form_.ApplyReference(value); }
  bool OnProgress(uint64_t bytesRead) override {
    return progress_ == nullptr || progress_->Update(bytesRead, total_);
  }

 private:
  TForm1& form_;
  CProgressReport* progress_;
  uint64_t total_;
};

void TForm1::ApplyOptionKeyword(OptionKeyword keyword) {
  switch (keyword) {
    case OptionKeyword::GHz: LabelFrequencyUnit->setText(QStringLiteral("GHz")); break;
    case OptionKeyword::MHz: LabelFrequencyUnit->setText(QStringLiteral("MHz")); break;
    case OptionKeyword::KHz: LabelFrequencyUnit->setText(QStringLiteral("KHz")); break;
    case OptionKeyword::Hz: LabelFrequencyUnit->setText(QStringLiteral("Hz")); break;
    case OptionKeyword::S:
      RadioButtonS->setChecked(true);
      ButtonStoZ->setEnabled(true);
      break;
    case OptionKeyword::Y: RadioButtonY->setChecked(true); break;
    case OptionKeyword::Z: RadioButtonZ->setChecked(true); break;
    case OptionKeyword::H: RadioButtonH->setChecked(true); break;
    case OptionKeyword::G: RadioButtonG->setChecked(true); break;
    case OptionKeyword::MA:
      RadioButtonMA->setChecked(true);
      SetDataFormat(kFormatMA);
      break;
    case OptionKeyword::DB:
      RadioButtonDB->setChecked(true);
      SetDataFormat(kFormatDB);
      break;
    case OptionKeyword::RI:
      SetDataFormat(kFormatRI);
      RadioButtonRI->setChecked(true);
      break;
  }
  LabelFrequencyUnit2->setText(LabelFrequencyUnit->text());
}

void TForm1::ApplyReference(double value) {
  EditReference->setText(Local(FormatGeneral(value, ScreenLocale().Decimal)));
}

// Every load starts from the Touchstone defaults, applied exactly as the
// option line "# GHz S MA R 50" would apply them; the file's own option line
// then overrides them keyword by keyword.
void TForm1::ApplyDefaultOptions() {
  for (OptionKeyword keyword : {OptionKeyword::GHz, OptionKeyword::S, OptionKeyword::MA}) {
    ApplyOptionKeywordToNetwork(*Touchstone, keyword);
    ApplyOptionKeyword(keyword);
  }
  Touchstone->Reference = 50.0;
  ApplyReference(50.0);
}

void TForm1::LoadTouchstone(const std::string& path) {
  CTouchstoneFile file;
  std::string reason;
  if (!file.Open(path, reason)) {
    Seam().ShowMessage("Cannot open \"" + path + "\": " + reason + ".");
    return;
  }

  Touchstone->ClearNetwork();
  NoteNetworkChanged();
  ButtonYLogA->setText(QStringLiteral("Log"));
  ButtonYLogA->setEnabled(false);
  GraphConfA->YLog = false;
  ButtonYLogB->setText(QStringLiteral("Log"));
  ButtonYLogB->setEnabled(false);
  GraphConfB->YLog = false;
  ButtonXLog->setText(QStringLiteral("Log"));
  ButtonXLog->setEnabled(false);
  GraphConfA->XLog = GraphConfB->XLog = false;
  Remove0Hz->setEnabled(false);
  ButtonStoZ->setEnabled(false);
  Reader.BeginLoad();
  ApplyDefaultOptions();

  CReadResult result;
  {
    std::unique_ptr<CProgressReport> progress = Seam().StartProgress("Reading " + FileName(path));
    CReaderToWindow sink(*this, progress.get(), file.Size());
    result = file.Read(*Touchstone, Reader, sink);
  }  // the progress dialog closes here
  ButtonStoZ->setEnabled(Touchstone->ParameterKind == kKindS);
  switch (result.Status) {
    case ReadStatus::kComplete: break;
    case ReadStatus::kOutOfMemory:
      Touchstone->ClearNetwork();  // give the memory back before anything else
      [[fallthrough]];
    case ReadStatus::kReferenceError:
    case ReadStatus::kUnknownOption:
    case ReadStatus::kFormatError:
    case ReadStatus::kCancelled:
      ShowStoppedLoad();
      Seam().ShowMessage(result.Message);
      return;
    case ReadStatus::kDataError:
      ShowStoppedLoad();
      throw CApplicationError(result.Message);
  }

  setWindowTitle(QStringLiteral("Quelvora - ") + Local(FileName(path)));
  LabelLineNumber->setText(QString::number(Reader.LineCount));

  const int ports = Touchstone->PortCount();
  StringGrid1->setEnabled(true);
  StringGrid1->SetColCount(ports + 1);
  StringGrid1->SetRowCount(ports + 1);
  ShowPortNames();  // 1, 2, … or D1, D2, … C1, C2, …
  for (int c = 1; c <= ports; ++c)
    for (int r = 1; r <= ports; ++r) StringGrid1->SetCell(c, r, QString());

  if (Touchstone->Frequencies.empty()) {
    ShowStoppedLoad();
    throw CApplicationError("List index out of bounds (0)");
  }
  for (CGraphConf* conf : {GraphConfA.get(), GraphConfB.get()}) {
    conf->DataXmin = Touchstone->Frequencies.front().Frequency;
    conf->DataXmax = Touchstone->Frequencies.back().Frequency;
  }
  SetGraphMapping();
  ClearGraphs();
  ShownTraceCount = 0;
  // No trace is shown after a load, so there is nothing to search on.
  for (QPushButton* button : {ButtonNext, Button3dB, Button20dB}) button->setEnabled(false);
  BitBtnCapZ->setEnabled(Touchstone->ParameterKind == kKindS && Touchstone->Traces.size() == 4);
  emit ViewChanged();
}

// A load that stopped (a message, a data error, Cancel, no memory) leaves the
// caption, the line number and the grid's marks of the previous file, but
// the network holds only what this load read: the graphs and buttons follow
// the network, so no curve stays on screen that is no longer in memory.
void TForm1::ShowStoppedLoad() {
  NoteNetworkChanged();
  RefreshSelection();
  BitBtnCapZ->setEnabled(false);
}
