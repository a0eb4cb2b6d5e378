// SPDX-License-Identifier: GPL-3.0-or-later
// Save: the network as it is now, as a Touchstone 1.x file.
#include <QFileInfo>

#include "app/Main.h"
#include "app/UiSeam.h"
#include "touchstone/Writer.h"

void TForm1::ButtonSaveClick() {
  // The dialog proposes the extension the file will carry, so the name the
  // user confirms (and Qt's own overwrite question) is the name written.
  const std::string suffix = "s" + std::to_string(Touchstone->PortCount()) + "p";
  if (std::optional<std::string> path = Seam().AskSaveFileName(kSaveFilters, suffix)) SaveTouchstone(*path);
}

void TForm1::SaveTouchstone(const std::string& path) {
  const std::string name = TouchstoneFileName(path, Touchstone->PortCount());
  // "run.txt" becomes "run.txt.s2p": a name the user never confirmed.
  if (name != path && QFileInfo::exists(QString::fromLocal8Bit(name.c_str())) &&
      !Seam().AskQuestion("\"" + name + "\" already exists.\nDo you want to replace it?")) {
    return;
  }
  const CWriteResult result = SaveTouchstoneFile(*Touchstone, name);
  switch (result.Status) {
    case WriteStatus::kWritten: return;
    case WriteStatus::kFileError: Seam().ShowMessage(result.Message); return;
    case WriteStatus::kListError: throw CApplicationError(result.Message);
  }
}
