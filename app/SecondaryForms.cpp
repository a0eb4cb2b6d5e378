// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SecondaryForms.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Controls.h"
#include "app/Main.h"  // TForm1 is a QWidget, the owner of both windows
#include "app/UiSeam.h"

namespace {

void NameWindow(QWidget* window, const char* name, const char* caption, int width, int height) {
  window->setObjectName(QString::fromLatin1(name));
  window->setAccessibleDescription(QString::fromLatin1(name));
  window->setWindowTitle(QString::fromLatin1(caption));
  window->setFixedSize(width, height);
}

// The small windows' font: Tahoma 11 pixels (DejaVu Sans where Tahoma is
// missing); their title labels use 13 pixels.
QFont SmallWindowFont(const QWidget* window, int pixels) {
  QFont font = window->font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixels);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  NameControl(label, name);
  label->adjustSize();
  label->move(x, y);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect at) {
  auto* edit = new QLineEdit(parent);
  NameControl(edit, name);
  edit->setGeometry(at);
  return edit;
}

// Places a top-level window with its top-left corner at a screen point and
// shows it, modeless, with the keyboard focus in `first` and its text
// selected, so that typing replaces it.
void ShowWindowAt(QWidget* window, QLineEdit* first, int x, int y) {
  window->move(x, y);
  window->show();
  window->raise();
  window->activateWindow();
  first->setFocus(Qt::OtherFocusReason);
  first->selectAll();
}

}  // namespace

// Graph Ranges: a borderless window for typed axis limits.
TFormRange::TFormRange(TForm1* form1)
    : QWidget(form1, Qt::Tool | Qt::FramelessWindowHint), Form1(form1) {
  NameWindow(this, "FormRange", "Graph Ranges", 153, 165);
  setFont(SmallWindowFont(this, 11));
  Label1 = MakeLabel(this, "Label1", "Graph Ranges", 8, 2);
  Label1->setFont(SmallWindowFont(this, 13));
  Label1->adjustSize();  // 80 x 16 with Tahoma; wider fonts need the room
  Label1->setMinimumSize(80, 16);
  LabelXmax = MakeLabel(this, "LabelXmax", "X Max", 8, 27);
  EditXmax = MakeEdit(this, "EditXmax", {48, 24, 97, 21});
  LabelXmin = MakeLabel(this, "LabelXmin", "X Min", 8, 54);
  EditXmin = MakeEdit(this, "EditXmin", {48, 51, 97, 21});
  LabelYmax = MakeLabel(this, "LabelYmax", "Y Max", 8, 81);
  EditYmax = MakeEdit(this, "EditYmax", {48, 78, 97, 21});
  LabelYmin = MakeLabel(this, "LabelYmin", "Y Min", 8, 108);
  EditYmin = MakeEdit(this, "EditYmin", {48, 105, 97, 21});
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  NameControl(ButtonOK, "ButtonOK");
  ButtonOK->setGeometry(48, 132, 97, 25);
  ButtonOK->setAutoDefault(true);  // Enter on the focused button presses it
  setTabOrder(EditXmax, EditXmin);
  setTabOrder(EditXmin, EditYmax);
  setTabOrder(EditYmax, EditYmin);
  setTabOrder(EditYmin, ButtonOK);
  for (QLineEdit* edit : {EditXmax, EditXmin, EditYmax, EditYmin}) edit->installEventFilter(this);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { RunUserAction([&] { ButtonOKClick(); }); });
}

void TFormRange::ShowAt(int x, int y) { ShowWindowAt(this, EditXmax, x, y); }

void TFormRange::HideOnEscape(int key) {
  if (key == 27) hide();
}

// Escape reaches the edits' key-press handlers as character 27.
bool TFormRange::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape ? 27 : 0;
  if (key == 0) return false;
  if (watched == EditXmax) EditXmaxKeyPress(key);
  else if (watched == EditXmin) EditXminKeyPress(key);
  else if (watched == EditYmax) EditYmaxKeyPress(key);
  else if (watched == EditYmin) EditYminKeyPress(key);
  else return false;
  return true;
}

// Go to: a borderless window with one edit box.
TFormGoto::TFormGoto(TForm1* form1)
    : QWidget(form1, Qt::Tool | Qt::FramelessWindowHint), Form1(form1) {
  NameWindow(this, "FormGoto", "Go to", 130, 53);
  setFont(SmallWindowFont(this, 11));
  Label1 = MakeLabel(this, "Label1", "Go to", 48, 2);
  Label1->setFont(SmallWindowFont(this, 13));
  Label1->adjustSize();
  Edit1 = MakeEdit(this, "Edit1", {8, 24, 114, 21});
  Edit1->setText(QStringLiteral("0"));
  Edit1->installEventFilter(this);
}

void TFormGoto::ShowAt(int x, int y) { ShowWindowAt(this, Edit1, x, y); }

// Enter (Return or the keypad's Enter) reaches Edit1KeyDown as key code 13.
bool TFormGoto::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Edit1 || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  bool handled = false;
  RunUserAction([&] { handled = Edit1KeyDown(enter ? 13 : key->key(), key->modifiers()); });
  return handled;
}
