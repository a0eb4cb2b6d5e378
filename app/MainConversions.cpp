// SPDX-License-Identifier: GPL-3.0-or-later
// The network conversions of the main window: "S to Z" and "Z11 (port2
// short)". The core converts the samples in place; the window then names the
// new format and kind, shows the same marked cells again and disables both
// buttons until the next load.
#include <QPushButton>
#include <QRadioButton>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "netmath/SToZ.h"

// A refusal shows its message; nothing has changed then.
bool TForm1::ShowRefusal(const CConversionResult& result) {
  if (result.Status == ConversionStatus::kConverted) return false;
  Seam().ShowMessage(ConversionRefusalText(result.Status));
  return true;
}

// The network now holds Z in RI: titles, format and kind buttons follow.
// Marking RI runs its handler, which finds RI in force and does nothing; the
// kind buttons have no handlers.
void TForm1::ShowNetworkConverted() {
  NoteNetworkChanged();
  SetDataFormat(kFormatRI);
  RadioButtonRI->setChecked(true);
  RadioButtonZ->setChecked(true);
}

void TForm1::ButtonStoZClick() {
  const CConversionResult result = ConvertSToZ(*Touchstone);
  if (ShowRefusal(result)) return;
  ShowNetworkConverted();
  RefreshSelection();
  ButtonStoZ->setEnabled(false);
  BitBtnCapZ->setEnabled(false);
  if (result.UnconvertedPoints > 0) Seam().ShowMessage(UnconvertedPointsText(result.UnconvertedPoints));
}

// Z11 with port 2 shorted: one trace left, shown as magnitude and angle, in
// a grid of one body cell that keeps its mark.
void TForm1::BitBtnCapZClick() {
  const CConversionResult result = ConvertToZ11Port2Short(*Touchstone);
  if (ShowRefusal(result)) return;
  ShowNetworkConverted();
  // Runs RiToMa and a refresh; a purely imaginary Z11 is refused there with
  // its message, and the trace stays in RI with RI marked again.
  RadioButtonMA->setChecked(true);
  ButtonStoZ->setEnabled(false);
  BitBtnCapZ->setEnabled(false);
  StringGrid1->SetColCount(2);
  StringGrid1->SetRowCount(2);
  RefreshSelection();
  if (result.UnconvertedPoints > 0) Seam().ShowMessage(UnconvertedPointsText(result.UnconvertedPoints));
}
