// SPDX-License-Identifier: GPL-3.0-or-later
// Convert: a small window, opened from the graphs' context menu, that
// converts the loaded network in place to another parameter kind (S, Y, Z,
// H, G), renormalises it to another reference impedance, and switches it
// between single-ended and mixed-mode ports. OK runs the core's conversion
// (netmath/Conversion.h) through the main window, which then shows the
// network as S to Z does (app/convert/MainConvert.cpp).
#pragma once

#include <QWidget>

#include "netmath/Conversion.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TForm1;

class TFormConvert final : public QWidget {
  Q_OBJECT
 public:
  explicit TFormConvert(TForm1* form1 = nullptr);

  // Fills the controls from the network as it is now (kind, reference,
  // ports and the pairings that fit its port count) and shows the window.
  void ShowFor(const CTouchstone& network);

  void ButtonOKClick();
  void ButtonCancelClick() { hide(); }

  // The request the controls describe for `network`: only what differs
  // from the network's state is asked for. Returns false with the refusal
  // in `status` when the typed reference or pairs cannot be read.
  bool ReadRequest(const CTouchstone& network, CConversionRequest& request, ConversionStatus& status) const;

  TForm1* Form1;
  QGroupBox *GroupKind, *GroupPorts;
  QRadioButton *RadioKindS, *RadioKindY, *RadioKindZ, *RadioKindH, *RadioKindG;
  QLabel *LabelReference, *LabelOhms;
  QLineEdit* EditReference;
  QRadioButton *RadioSingleEnded, *RadioMixedMode;
  QLabel* LabelPairs;
  QComboBox* ComboPairs;
  QPushButton *ButtonOK, *ButtonCancel;
};
