#include "app/SecondaryForms.h"

namespace {

void NameWindow(QWidget* window, const char* name, const char* caption, int width, int height) {
  window->setObjectName(QString::fromLatin1(name));
  window->setAccessibleDescription(QString::fromLatin1(name));
  window->setWindowTitle(QString::fromLatin1(caption));
  window->setFixedSize(width, height);
}

}  // namespace

// Graph Ranges: a borderless window for typed axis limits.
TFormRange::TFormRange() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  NameWindow(this, "FormRange", "Graph Ranges", 153, 165);
}

TFormAbout::TFormAbout()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
  NameWindow(this, "FormAbout", "About", 261, 118);
}

// Go to: a borderless window with one edit box.
TFormGoto::TFormGoto() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
  NameWindow(this, "FormGoto", "Go to", 130, 53);
}
