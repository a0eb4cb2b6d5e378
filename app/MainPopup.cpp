// SPDX-License-Identifier: GPL-3.0-or-later
// The graphs' context menu and its "Remove 0 Hz" item; the wiring of the
// search, Log and range commands.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "touchstone/RemovePoint.h"

// Creates the Graph Ranges and Go to windows (hidden) and connects the
// graphs, the menu items, the search buttons and the Log buttons.
void TForm1::CreateGraphCommands() {
  FormRange = std::make_unique<TFormRange>(this);
  FormGoto = std::make_unique<TFormGoto>(this);

  // The menu opens only through the mouse-down handlers, never as the
  // images' own context menu.
  for (CGraphImage* image : {ImageA, ImageB}) image->setContextMenuPolicy(Qt::NoContextMenu);
  connect(ImageA, &CGraphImage::MouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
            RunUserAction([&] { ImageAMouseDown(button, shift, x, y); });
          });
  connect(ImageB, &CGraphImage::MouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
            RunUserAction([&] { ImageBMouseDown(button, shift, x, y); });
          });

  const auto onTriggered = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { RunUserAction([&] { (this->*handler)(); }); });
  };
  onTriggered(Ranges, &TForm1::RangesClick);
  onTriggered(Goto1, &TForm1::Goto1Click);
  onTriggered(Remove0Hz, &TForm1::Remove0HzClick);

  const auto onClicked = [this](QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { RunUserAction([&] { (this->*handler)(); }); });
  };
  onClicked(Button3dB, &TForm1::Button3dBClick);
  onClicked(Button20dB, &TForm1::Button20dBClick);
  onClicked(ButtonNext, &TForm1::ButtonNextClick);
  onClicked(ButtonYLogA, &TForm1::ButtonYLogAClick);
  onClicked(ButtonYLogB, &TForm1::ButtonYLogBClick);
  onClicked(ButtonXLog, &TForm1::ButtonXLogClick);
}

void TForm1::ImageAMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  OpenPopupMenu(0, ImageA, button, x, y);
}

void TForm1::ImageBMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  OpenPopupMenu(1, ImageB, button, x, y);
}

// A right-click while traces are shown remembers the graph and the screen
// point, then opens the menu there. Image pixel (10, 20) of graph A is client
// point (281, 65), and on screen wherever the window is.
void TForm1::OpenPopupMenu(int32_t graph, const CGraphImage* image, Qt::MouseButton button, int x,
                           int y) {
  if (button != Qt::RightButton || ShownTraceCount == 0) return;
  const QPoint screen = mapToGlobal(QPoint(x + image->x(), y + image->y()));
  PopupX = screen.x();
  PopupY = screen.y();
  PopupGraph = graph;
  PopupMenu1->popup(screen);
}

// Removes the first frequency point, whatever its frequency, so that an axis
// that started at 0 Hz can become logarithmic.
void TForm1::Remove0HzClick() {
  static constexpr const char* kListError = "List index out of bounds (0)";
  if (!RemoveFirstPoint(*Touchstone)) throw CApplicationError(kListError);
  NoteNetworkChanged();
  if (Touchstone->Frequencies.empty()) {
    // The last point is gone: the traces hold no sample any more. The graphs
    // and readouts are emptied before the error is reported, so that nothing
    // still offers the points that no longer exist.
    RefreshSelection();
    throw CApplicationError(kListError);
  }
  for (CGraphConf* conf : {GraphConfA.get(), GraphConfB.get()})
    conf->DataXmin = Touchstone->Frequencies.front().Frequency;
  Remove0Hz->setEnabled(false);
  RefreshSelection();
}
