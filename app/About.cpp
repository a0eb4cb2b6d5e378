// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/Controls.h"
#include "app/Main.h"
#include "app/ProjectInfo.h"
#include "app/UiSeam.h"

namespace {

// Sizes the label to its text before placing it at absolute pixel coordinates; returns it so the
// caller can keep the pointer.
QLabel* PlaceLabel(QLabel* label, const char* name, const QString& text, int left, int top) {
  NameControl(label, name);
  label->setText(text);
  label->adjustSize();
  label->move(left, top);
  return label;
}

}  // namespace

// A label drawn as a link; it takes the strong focus so Tab can reach it, which keyPressEvent
// needs in order to see Enter or Space.
CLinkLabel::CLinkLabel(QWidget* parent) : QLabel(parent) {
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, Qt::blue);
  setPalette(colours);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Fires only when the left button is released inside the label, so dragging off it before
  // releasing cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
}

void CLinkLabel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Other keys go to QLabel, so Tab still moves the focus on.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && OnClick) OnClick();
  else QLabel::keyPressEvent(event);
}

// A dialog-style window with a title, system menu and close button only, and no minimise or
// maximise.
TFormAbout::TFormAbout(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  NameControl(this, "FormAbout");
  setWindowTitle(QStringLiteral("About"));
  // The size is fixed because every label is placed at absolute pixel positions sized for this
  // font.
  setFixedSize(261, 118);
  QFont windowFont = font();
  // The second family is used where the first is not installed.
  windowFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  windowFont.setPixelSize(11);
  setFont(windowFont);

  const QString authors = QString::fromUtf8(kProjectAuthors);
  Label6 = PlaceLabel(new QLabel(this), "Label6",
                      QStringLiteral("Release ") + QString::fromLatin1(QUELVORA_VERSION), 32, 13);
  // Label1 is created with empty text.
  Label1 = PlaceLabel(new QLabel(this), "Label1", QString(), 32, 32);
  Label2 = PlaceLabel(new QLabel(this), "Label2",
                      QStringLiteral("Written by ") + authors + QStringLiteral("."), 32, 51);
  Label3 = PlaceLabel(new QLabel(this), "Label3", QStringLiteral("Contact: "), 32, 70);
  Label4 = new CLinkLabel(this);
  PlaceLabel(Label4, "Label4", QString::fromUtf8(kProjectEmail), 83, 70);
  Label4->setToolTip(QStringLiteral("Write an e-mail to ") + authors);
  Label4->OnClick = [this] { RunUserAction([&] { Label4Click(); }); };
  Label5 = new CLinkLabel(this);
  PlaceLabel(Label5, "Label5", QString::fromUtf8(kProjectHomeHost), 83, 89);
  Label5->setToolTip(QString::fromUtf8(kProjectHomePage));
  Label5->OnClick = [this] { RunUserAction([&] { Label5Click(); }); };
}

// "mailto:" and the address: the form of a mail link that mail programs read.
void TFormAbout::Label4Click() { Seam().OpenLink(std::string("mailto:") + kProjectEmail); }

void TFormAbout::Label5Click() { Seam().OpenLink(kProjectHomePage); }

// The window is centred only while it is hidden, so a window the user has moved keeps its place on
// later clicks; it is raised and activated every time.
void TFormAbout::ShowOver(QWidget* owner) {
  if (!isVisible()) {
    if (owner != nullptr) {
      // The owner's centre is mapped to global coordinates because this window is top-level and
      // moves in screen coordinates.
      const QPoint centre = owner->mapToGlobal(owner->rect().center());
      move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
  }
  raise();
  activateWindow();
}

// The "?" button: About without blocking the main window; a second click
// only brings the one About window to the front.
void TForm1::ButtonAboutClick() { FormAbout->ShowOver(this); }
