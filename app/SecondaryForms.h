// The three small windows, created hidden at start-up and reused.
#pragma once

#include <QWidget>

class TFormRange final : public QWidget {
  Q_OBJECT
 public:
  TFormRange();
};

class TFormAbout final : public QWidget {
  Q_OBJECT
 public:
  TFormAbout();
};

class TFormGoto final : public QWidget {
  Q_OBJECT
 public:
  TFormGoto();
};
