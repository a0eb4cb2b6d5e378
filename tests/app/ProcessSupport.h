// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real program in its own process, as a script runs it.
#pragma once

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <string>

#include <unistd.h>

struct CRun {
  int Status = -1;
  std::string Out, Err;
};

// Runs the program with `arguments` in `folder`, with no display and no
// platform chosen for it; `withoutRoot`: as the user nobody when the test
// runs as root, who may write everything.
inline CRun RunQuelvora(const QStringList& arguments, const QString& folder = QDir::currentPath(),
                        bool withoutRoot = false) {
  QProcess process;
  if (withoutRoot && geteuid() == 0) {
    process.setChildProcessModifier([] {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    });
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) environment.remove(name);
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder);
  process.start(QStringLiteral(QUELVORA_BINARY), arguments);
  process.waitForFinished(-1);
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}
