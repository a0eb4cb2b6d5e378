// SPDX-License-Identifier: GPL-3.0-or-later
// The three small windows, created hidden at start-up and reused, each
// owned by the main window (see "Windows" in app/Main.h).
#pragma once

#include <QWidget>

#include "app/About.h"  // TFormAbout

class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

// Graph Ranges: a borderless window in which the user types the four axis
// limits of the graph last right-clicked. Its handlers (app/MainRanges.cpp)
// read and write the main window's state.
class TFormRange final : public QWidget {
  Q_OBJECT
 public:
  explicit TFormRange(TForm1* form1 = nullptr);

  // Top-left corner at the screen point, shown without being modal,
  // keyboard focus in the first edit.
  void ShowAt(int x, int y);

  void ButtonOKClick();
  // Escape (27) hides the window; every other character is left to the edit.
  void EditXmaxKeyPress(int key) { HideOnEscape(key); }
  void EditXminKeyPress(int key) { HideOnEscape(key); }
  void EditYmaxKeyPress(int key) { HideOnEscape(key); }
  void EditYminKeyPress(int key) { HideOnEscape(key); }

  TForm1* Form1;
  QLabel *Label1, *LabelXmax, *LabelXmin, *LabelYmax, *LabelYmin;
  QLineEdit *EditXmax, *EditXmin, *EditYmax, *EditYmin;
  QPushButton* ButtonOK;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HideOnEscape(int key);
};

// Go to: a borderless window with one edit box; Enter searches for the typed
// value on the graph last right-clicked (app/MainSearch.cpp).
class TFormGoto final : public QWidget {
  Q_OBJECT
 public:
  explicit TFormGoto(TForm1* form1 = nullptr);

  void ShowAt(int x, int y);
  // Acts on Enter (13) only; returns whether it did.
  bool Edit1KeyDown(int key, Qt::KeyboardModifiers shift);

  TForm1* Form1;
  QLabel* Label1;
  QLineEdit* Edit1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
