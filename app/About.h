// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the release, who makes Quelvora, and two links (mail and
// home page) handed to the desktop through the seam. Created hidden once at
// start-up, owned by the main window (see "Windows" in app/Main.h); the main
// window's "?" shows it without blocking.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

// A label that reads like a link (blue, underlined, hand cursor) and runs
// `OnClick` on a left click, or on Enter or Space while it has the focus.
class CLinkLabel final : public QLabel {
 public:
  explicit CLinkLabel(QWidget* parent);
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TFormAbout final : public QWidget {
  Q_OBJECT

 public:
  // `owner`: the main window, whose closing closes this one too.
  explicit TFormAbout(QWidget* owner = nullptr);

  // Label4: the mail link, Label5: the home page link.
  void Label4Click();
  void Label5Click();

  // Shows the window centred on `owner` when it is hidden; shown or not, it
  // then comes to the front.
  void ShowOver(QWidget* owner);

  QLabel *Label6, *Label1, *Label2, *Label3;
  CLinkLabel *Label4, *Label5;
};
