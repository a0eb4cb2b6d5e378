// SPDX-License-Identifier: GPL-3.0-or-later
// quelvora [FILE]: opens the main window, loading FILE when one is given.
// With options (quelvora --help) it runs without a window: see CommandLine.h.
#include <QApplication>
#include <iostream>
#include <memory>

#include "app/cli/CommandLine.h"
#include "app/Main.h"
#include "app/SecondaryForms.h"
#include "app/UiSeam.h"

int main(int argc, char* argv[]) {
  if (std::optional<int> status = AnswerInformationOption(argc, argv, std::cout)) return *status;
  if (WantsCommandLine(argc, argv)) return RunCommandLine(argc, argv);

  QApplication application(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName(QStringLiteral("Quelvora"));
  QApplication::setApplicationVersion(QString::fromLatin1(kQuelvoraVersion));
  // Ties the window to quelvora.desktop (its icon and name in the task bar).
  QApplication::setDesktopFileName(QStringLiteral("quelvora"));
  ApplyApplicationLook();

  std::unique_ptr<TForm1> form1;
  try {
    form1 = std::make_unique<TForm1>(WindowFile(argc, argv));
  } catch (...) {
    // An error the load does not handle ends the program before the window shows.
    Seam().ReportError(CurrentErrorText());
    return 1;
  }
  // The Graph Ranges, About and Go to windows come with the main window.
  form1->show();
  return application.exec();
}
