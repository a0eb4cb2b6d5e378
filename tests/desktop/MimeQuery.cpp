// SPDX-License-Identifier: GPL-3.0-or-later
// mime_query FILE...: prints "FILE TYPE" for each file, the type that the
// desktop's shared MIME database (XDG_DATA_HOME, XDG_DATA_DIRS) gives it by
// name and contents, as a file manager would decide it.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTextStream out(stdout);
  const QMimeDatabase database;
  for (const QString& file : QCoreApplication::arguments().mid(1))
    out << file << ' ' << database.mimeTypeForFile(file).name() << '\n';
  return 0;
}
