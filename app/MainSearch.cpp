// SPDX-License-Identifier: GPL-3.0-or-later
// Level search: the -3dB, -20dB and Next buttons and the Go to window. The
// search itself is cursor/Search; these handlers only move the track bar.
#include <QLineEdit>
#include <QSlider>

#include "app/Main.h"
#include "app/TypedNumber.h"
#include "app/UiSeam.h"
#include "cursor/Search.h"
#include "graph/RangeCheck.h"  // kInvalidNumberMessage

int32_t TForm1::FrequencyToPosition(double frequency) const {
  return ::FrequencyToPosition(*GraphConfA, frequency);
}

// Moves the cursor to the next crossing of `target` on graph A (0) or B, or
// to the right end when there is none. Setting the track bar redraws through
// its change event; at the end the redraw is called directly, because the
// event does not fire when the cursor is at 500 already.
void TForm1::SearchLevel(int32_t graph, double target) {
  const CLevelSearch hit = ::SearchLevel(*Touchstone, ReadMarks(), *GraphConfA, graph, target,
                                         TrackBar1->value());
  if (hit.Found) {
    TrackBar1->setValue(hit.Position);  // clamped to 0..500 by the track bar
    return;
  }
  TrackBar1->setValue(500);
  UpdateCursor();
}

void TForm1::Button3dBClick() { SearchLevel(0, -3.0); }

void TForm1::Button20dBClick() { SearchLevel(0, -20.0); }

// Searches the graph last right-clicked for the Go to window's value, typed
// or confirmed. A text that does not convert ends the action with the
// conversion's error; the cursor and the edit stay as they are.
void TForm1::ButtonNextClick() {
  const QString text = FormGoto->Edit1->text();
  const std::optional<double> target = ReadTypedNumber(text);
  if (!target) throw CApplicationError(NotANumberText(text));
  SearchLevel(PopupGraph, *target);
}

void TForm1::Goto1Click() { FormGoto->ShowAt(PopupX, PopupY); }

// Enter: convert, hide, search. Letters give "Invalid number is input." and
// the edit starts again from "0". When no trace is shown any more (another
// file was opened, or every cell unmarked while the window was open) the
// window only hides.
bool TFormGoto::Edit1KeyDown(int key, Qt::KeyboardModifiers) {
  if (key != 13) return false;
  const std::optional<double> target = ReadTypedNumber(Edit1->text());
  if (!target) {
    Seam().ShowMessage(kInvalidNumberMessage);
    Edit1->setText(QStringLiteral("0"));
  }
  hide();
  if (target && Form1 && Form1->ShownTraceCount > 0) Form1->SearchLevel(Form1->PopupGraph, *target);
  return true;
}
