// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/convert/ConvertWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Controls.h"
#include "app/Main.h"
#include "app/TypedNumber.h"
#include "app/UiSeam.h"
#include "touchstone/MixedModePorts.h"

namespace {

// Builds any control whose constructor takes its arguments followed by the parent (a QLabel's
// text, say), names it with NameControl and places it at the fixed rectangle `at`.
template <class T, class... Args>
T* Make(QWidget* parent, const char* name, QRect at, Args&&... args) {
  auto* control = new T(std::forward<Args>(args)..., parent);
  NameControl(control, name);
  control->setGeometry(at);
  return control;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, QRect at) {
  return Make<QRadioButton>(parent, name, at, QString::fromLatin1(caption));
}

// The pairings offered for `ports` ports, as PairingText writes them: for
// 4 ports "1-3, 2-4" (port k with port k + 2) and "1-2, 3-4" (neighbours).
QStringList OfferedPairings(int ports) {
  // For 6 ports, across gives 1-4, 2-5, 3-6 and neighbours gives 1-2, 3-4, 5-6; an odd count
  // leaves the last port unpaired, so callers pass an even one.
  std::vector<CPortPair> across, neighbours;
  for (int k = 1; k <= ports / 2; ++k) {
    across.push_back({k, k + ports / 2});
    neighbours.push_back({2 * k - 1, 2 * k});
  }
  QStringList list{QString::fromStdString(PairingText(across))};
  // For 2 ports both pairings are 1-2, so only one is offered.
  if (ports > 2) list << QString::fromStdString(PairingText(neighbours));
  return list;
}

}  // namespace

// A parentless Qt::Tool window of fixed size; every control sits at an absolute rectangle, so
// sizes and positions must be changed together.
TFormConvert::TFormConvert(TForm1* form1) : QWidget(nullptr, Qt::Tool), Form1(form1) {
  setObjectName(QStringLiteral("FormConvert"));
  setAccessibleDescription(QStringLiteral("FormConvert"));
  setWindowTitle(QStringLiteral("Convert"));
  setFixedSize(266, 226);

  GroupKind = Make<QGroupBox>(this, "GroupKind", {8, 4, 250, 48}, QStringLiteral("Parameter"));
  RadioKindS = MakeRadio(GroupKind, "RadioKindS", "S", {10, 20, 40, 20});
  RadioKindY = MakeRadio(GroupKind, "RadioKindY", "Y", {56, 20, 40, 20});
  RadioKindZ = MakeRadio(GroupKind, "RadioKindZ", "Z", {102, 20, 40, 20});
  RadioKindH = MakeRadio(GroupKind, "RadioKindH", "H", {148, 20, 40, 20});
  RadioKindG = MakeRadio(GroupKind, "RadioKindG", "G", {194, 20, 40, 20});

  LabelReference = Make<QLabel>(this, "LabelReference", {10, 62, 70, 20}, QStringLiteral("Reference"));
  EditReference = Make<QLineEdit>(this, "EditReference", {84, 60, 120, 22});
  LabelOhms = Make<QLabel>(this, "LabelOhms", {210, 62, 40, 20}, QStringLiteral("ohms"));

  GroupPorts = Make<QGroupBox>(this, "GroupPorts", {8, 90, 250, 96}, QStringLiteral("Ports"));
  RadioSingleEnded = MakeRadio(GroupPorts, "RadioSingleEnded", "Single-ended", {10, 20, 110, 20});
  RadioMixedMode = MakeRadio(GroupPorts, "RadioMixedMode", "Mixed-mode", {126, 20, 110, 20});
  LabelPairs = Make<QLabel>(GroupPorts, "LabelPairs", {10, 48, 40, 20}, QStringLiteral("Pairs"));
  ComboPairs = Make<QComboBox>(GroupPorts, "ComboPairs", {56, 46, 180, 24});
  ComboPairs->setEditable(true);  // for 2N ports the pairs can be typed: "1-4, 2-5, 3-6"
  // Typed pairs stay as edit text and are never added to the list of offers.
  ComboPairs->setInsertPolicy(QComboBox::NoInsert);

  ButtonOK = Make<QPushButton>(this, "ButtonOK", {96, 194, 78, 25}, QStringLiteral("OK"));
  ButtonCancel = Make<QPushButton>(this, "ButtonCancel", {180, 194, 78, 25}, QStringLiteral("Cancel"));
  ButtonOK->setDefault(true);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonOKClick(); }); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonCancelClick(); }); });
  // The combo is usable only while Mixed-mode is checked.
  connect(RadioMixedMode, &QRadioButton::toggled, ComboPairs, &QWidget::setEnabled);
}

void TFormConvert::ShowFor(const CTouchstone& network) {
  QRadioButton* kinds[] = {RadioKindS, RadioKindY, RadioKindZ, RadioKindH, RadioKindG};
  // A kind outside S..G falls back to S, so the button index stays within the array's five
  // entries.
  const int32_t kind = network.ParameterKind >= kKindS && network.ParameterKind <= kKindG ? network.ParameterKind : kKindS;
  kinds[kind]->setChecked(true);
  EditReference->setText(FormatTypedNumber(network.Reference));
  const int ports = network.PortCount();
  ComboPairs->clear();
  // Pairings are offered only for an even count of at least 2; otherwise the combo is left empty.
  if (ports >= 2 && ports % 2 == 0) ComboPairs->addItems(OfferedPairings(ports));
  const bool mixed = IsMixedMode(network);
  // A mixed-mode network shows the pairing it already has in the edit text.
  if (mixed) ComboPairs->setEditText(QString::fromStdString(PairingText(network.MixedModePairs)));
  (mixed ? RadioMixedMode : RadioSingleEnded)->setChecked(true);
  // Set directly, because setChecked on a radio that is already checked emits no toggled signal.
  ComboPairs->setEnabled(mixed);
  show();
  raise();
  activateWindow();
}

bool TFormConvert::ReadRequest(const CTouchstone& network, CConversionRequest& request,
                               ConversionStatus& status) const {
  const bool mixed = IsMixedMode(network);
  // The mode is asked for only when it changes, and the pairs are read only when switching to
  // mixed-mode; a mixed network kept mixed ignores the combo's text.
  if (RadioMixedMode->isChecked() && !mixed) {
    request.Mode = PortMode::kMixedMode;
    if (!ParsePairing(ComboPairs->currentText().toStdString(), request.Pairs)) {
      status = ConversionStatus::kBadPairing;
      return false;
    }
  } else if (RadioSingleEnded->isChecked() && mixed) {
    request.Mode = PortMode::kSingleEnded;
  }
  const std::optional<double> reference = ReadTypedNumber(EditReference->text());
  if (!reference) {
    status = ConversionStatus::kBadReference;
    return false;
  }
  // Compared exactly: typing the network's own value asks for no renormalisation.
  if (*reference != network.Reference) request.Reference = *reference;
  const QRadioButton* kinds[] = {RadioKindS, RadioKindY, RadioKindZ, RadioKindH, RadioKindG};
  for (int32_t kind = kKindS; kind <= kKindG; ++kind)
    if (kinds[kind]->isChecked() && kind != network.ParameterKind) request.Kind = kind;
  return true;
}

// A refusal leaves the window open with its message, so the value can be
// corrected; a conversion closes it.
void TFormConvert::ButtonOKClick() {
  CConversionRequest request;
  ConversionStatus status = ConversionStatus::kConverted;
  // ReadRequest writes `status` only on failure.
  if (!ReadRequest(*Form1->Touchstone, request, status)) {
    Seam().ShowMessage(ConversionRefusalText(status));
    return;
  }
  // ConvertNetwork shows its own refusal and returns false, leaving the window open.
  if (Form1->ConvertNetwork(request)) hide();
}
