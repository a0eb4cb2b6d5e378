// quelvora [FILE]: opens the main window, loading FILE when one is given.
#include <QApplication>
#include <QFont>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/Main.h"
#include "app/SecondaryForms.h"
#include "app/UiSeam.h"

int main(int argc, char* argv[]) {
  if (std::optional<int> status = AnswerInformationOption(argc, argv, std::cout)) return *status;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quelvora"));
  QApplication::setApplicationVersion(QString::fromLatin1(kQuelvoraVersion));
  // Ties the window to quelvora.desktop (its icon and name in the task bar).
  QApplication::setDesktopFileName(QStringLiteral("quelvora"));
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  QApplication::setFont(font);

  std::unique_ptr<TForm1> form1;
  try {
    form1 = std::make_unique<TForm1>(argc > 1 ? std::string(argv[1]) : std::string());
  } catch (...) {
    // An error the load does not handle ends the program before the window shows.
    Seam().ReportError(CurrentErrorText());
    return 1;
  }
  // The Graph Ranges, About and Go to windows come with the main window.
  form1->show();
  return application.exec();
}
