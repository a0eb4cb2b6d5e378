// SPDX-License-Identifier: GPL-3.0-or-later
// The axis controls: the three Log/Lin buttons and the Graph Ranges window.
// The checks of typed limits are graph/RangeCheck; these handlers read the
// edits, show the messages and store the result.
#include <QLineEdit>
#include <QPushButton>

#include "app/Main.h"
#include "app/TypedNumber.h"
#include "app/UiSeam.h"
#include "graph/RangeCheck.h"

namespace {

// Flips a log switch; the button's caption names the scale a click switches to.
void ToggleLog(bool& log, QPushButton* button) {
  log = !log;
  button->setText(log ? QStringLiteral("Lin") : QStringLiteral("Log"));
}

}  // namespace

void TForm1::ButtonYLogAClick() {
  ToggleLog(GraphConfA->YLog, ButtonYLogA);
  RescaleGraphs();
}

void TForm1::ButtonYLogBClick() {
  ToggleLog(GraphConfB->YLog, ButtonYLogB);
  RescaleGraphs();
}

// The shared frequency axis: both graphs switch together.
void TForm1::ButtonXLogClick() {
  ToggleLog(GraphConfA->XLog, ButtonXLog);
  GraphConfB->XLog = GraphConfA->XLog;
  RescaleGraphs();
}

// Fills the window with the right-clicked graph's limits and opens it at the
// click.
void TForm1::RangesClick() {
  const CGraphConf& graph = PopupGraph == 0 ? *GraphConfA : *GraphConfB;
  FormRange->EditXmin->setText(FormatTypedNumber(graph.Xmin));
  FormRange->EditXmax->setText(FormatTypedNumber(graph.Xmax));
  FormRange->EditYmin->setText(FormatTypedNumber(graph.Ymin));
  FormRange->EditYmax->setText(FormatTypedNumber(graph.Ymax));
  FormRange->ShowAt(PopupX, PopupY);
}

namespace {

// The four texts in reading order; reading stops at the first that fails.
CTypedRanges ReadTypedRanges(const TFormRange& form) {
  CTypedRanges typed;
  std::optional<double>* limits[4] = {&typed.Xmin, &typed.Xmax, &typed.Ymin, &typed.Ymax};
  const QLineEdit* edits[4] = {form.EditXmin, form.EditXmax, form.EditYmin, form.EditYmax};
  for (int i = 0; i < 4; ++i) {
    *limits[i] = ReadTypedNumber(edits[i]->text());
    if (!*limits[i]) break;
  }
  return typed;
}

}  // namespace

// Checks the typed limits (one message box per failed check), stores them
// when all pass: X on both graphs, Y on the right-clicked graph only, then
// closes and redraws. With no trace shown any more it only closes.
void TFormRange::ButtonOKClick() {
  if (!Form1 || Form1->ShownTraceCount == 0) {
    hide();
    return;
  }
  CGraphConf& a = *Form1->GraphConfA;
  CGraphConf& b = *Form1->GraphConfB;
  CGraphConf& graph = Form1->PopupGraph == 0 ? a : b;
  const CRangeDecision decision = CheckRanges(ReadTypedRanges(*this), a.XLog, graph.YLog);
  for (const std::string& message : decision.Messages) Seam().ShowMessage(message);
  if (decision.Store) {
    a.Xmin = b.Xmin = decision.Xmin;
    a.Xmax = b.Xmax = decision.Xmax;
    graph.Ymin = decision.Ymin;
    graph.Ymax = decision.Ymax;
  }
  hide();
  Form1->UpdateCursor();
}
