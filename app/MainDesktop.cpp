// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a desktop citizen: files dropped onto it, the usual
// keyboard shortcuts, and readouts that screen readers can announce.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <optional>

#include "app/Main.h"
#include "app/UiSeam.h"

namespace {

// The path of a drop: its first URL when that is a local file, else nothing
// ("https://…" or a dragged text selection are refused).
std::optional<std::string> DroppedPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  const QByteArray path = url.toLocalFile().toLocal8Bit();
  return std::string(path.constData(), static_cast<size_t>(path.size()));
}

// What a screen reader hears for a readout: its text, or "no value" while it
// is empty. Qt names an empty label after the group box around it, so an
// empty maximum would be announced as "Tracking", which sounds like a value.
// The visible text stays empty.
class CReadoutAccessible final : public QAccessibleWidget {
 public:
  explicit CReadoutAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    const QString value = static_cast<const QLabel*>(widget())->text();
    return value.isEmpty() ? QStringLiteral("no value") : value;
  }
};

// Gives `label` the readout's accessible interface. Qt's own factory answers
// for every QLabel before an installed one, so the interface is registered
// for the label directly, replacing one Qt may have made already.
void SpeakAsReadout(QLabel* label) {
  if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(label))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
  QAccessible::registerAccessibleInterface(new CReadoutAccessible(label));
}

}  // namespace

void TForm1::CreateDesktopIntegration() {
  setAcceptDrops(true);

  // The shortcuts press the buttons, so they do whatever a click does, and
  // nothing while a button is disabled. They belong to the window, so they
  // work whichever control has the focus; F1 and Ctrl+Q work from every
  // window of the program (the About window included).
  struct CButtonShortcut {
    QPushButton* Button;
    QKeySequence Keys;
    const char* Tip;
    Qt::ShortcutContext Context;
  };
  for (const CButtonShortcut& entry :
       {CButtonShortcut{ButtonOpen, QKeySequence(Qt::CTRL | Qt::Key_O), "Open a Touchstone file",
                        Qt::WindowShortcut},
        CButtonShortcut{ButtonSave, QKeySequence(Qt::CTRL | Qt::Key_S), "Save the network",
                        Qt::WindowShortcut},
        CButtonShortcut{ButtonAbout, QKeySequence(Qt::Key_F1), "About Quelvora",
                        Qt::ApplicationShortcut}}) {
    auto* shortcut = new QShortcut(entry.Keys, this);
    shortcut->setContext(entry.Context);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, entry.Button, &QPushButton::click);
    entry.Button->setToolTip(QStringLiteral("%1 (%2)").arg(
        QString::fromLatin1(entry.Tip), entry.Keys.toString(QKeySequence::NativeText)));
  }
  // Ctrl+Q closes the main window exactly as its close button does, from
  // whichever window of the program has the focus; that ends the program.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  quit->setContext(Qt::ApplicationShortcut);
  connect(quit, &QShortcut::activated, this, &QWidget::close);

  for (QLabel* label : PanelView->findChildren<QLabel*>()) SpeakAsReadout(label);
}

// Closing the main window ends the program: every other window closes with
// it, so none is left on screen and none keeps the program running. The
// windows it owns would not keep it running anyway (Qt ends the program
// when its last window without an owner closes); a window opened without an
// owner, or one that refuses to close, is hidden all the same.
void TForm1::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (!event->isAccepted()) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == this || !window->isVisible()) continue;
    if (!window->close()) window->hide();
  }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedPath(event->mimeData())) event->acceptProposedAction();
}

// A drop opens its first file as Open does. The load runs once the drop has
// finished, so a message it shows does not hold up the program the file
// came from.
void TForm1::dropEvent(QDropEvent* event) {
  std::optional<std::string> path = DroppedPath(event->mimeData());
  if (!path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  QMetaObject::invokeMethod(
      this, [this, path = *path] { RunUserAction([&] { LoadTouchstone(path); }); },
      Qt::QueuedConnection);
}
