// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the Convert window: the menu item that opens
// it, and the conversion in place, shown as S to Z shows its result (RI
// marked, the kind and reference in their panels, the same marks, a
// refresh, and one message for the points that could not be converted).
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "app/convert/ConvertWindow.h"
#include "graph/NumberFormat.h"
#include "touchstone/MixedModePorts.h"

void TForm1::CreateConvertCommand() {
  FormConvert = std::make_unique<TFormConvert>(this);
  ConvertItem = AddPopupItem("ConvertItem", QStringLiteral("Convert\u2026"), &TForm1::ConvertClick);
}

void TForm1::ConvertClick() { FormConvert->ShowFor(*Touchstone); }

// The grid's header cells: port numbers, or D1 D2 … C1 C2 … for a
// mixed-mode network.
void TForm1::ShowPortNames() {
  const int ports = Touchstone->PortCount();
  for (int i = 1; i <= ports; ++i) {
    const QString name = QString::fromStdString(PortName(*Touchstone, i));
    StringGrid1->SetCell(i, 0, name);
    StringGrid1->SetCell(0, i, name);
  }
}

bool TForm1::ConvertNetwork(const CConversionRequest& request) {
  const CConversionResult result = ApplyConversion(*Touchstone, request);
  if (ShowRefusal(result)) return false;
  NoteNetworkChanged();
  SetDataFormat(kFormatRI);
  RadioButtonRI->setChecked(true);
  QRadioButton* kinds[] = {RadioButtonS, RadioButtonY, RadioButtonZ, RadioButtonH, RadioButtonG};
  kinds[Touchstone->ParameterKind]->setChecked(true);
  ApplyReference(Touchstone->Reference);
  ShowPortNames();
  // The two buttons follow the kind as after a load.
  ButtonStoZ->setEnabled(Touchstone->ParameterKind == kKindS);
  BitBtnCapZ->setEnabled(Touchstone->ParameterKind == kKindS && Touchstone->Traces.size() == 4);
  RefreshSelection();
  if (result.UnconvertedPoints > 0) Seam().ShowMessage(UnconvertedPointsText(result.UnconvertedPoints));
  return true;
}
