// kav for the golden tests: the same start-up as the real program, with
// every message box answered at once and its text appended to the file
// actual.boxes in the working folder (each box followed by a line "----").
// kav's batch mode waits for each box to be closed; here nobody has to.
#include <QApplication>
#include <QFile>
#include <QStringList>

#include "box_closer.h"
#include "gkav.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList words = QApplication::arguments();
  kav::kav_arguments args;
  if (words.size() > 1) args.model = words[1].toLocal8Bit().toStdString();
  if (words.size() > 2) args.commands = words[2].toLocal8Bit().toStdString();
  if (words.size() > 3) args.output = words[3].toLocal8Bit().toStdString();

  kav::testing::box_closer boxes;
  const int status = kav::run_kav(args);
  if (!boxes.texts.isEmpty()) {
    QFile file(QStringLiteral("actual.boxes"));
    if (file.open(QIODevice::WriteOnly)) {
      for (const QString& text : boxes.texts) file.write(text.toLatin1() + "\n----\n");
    }
  }
  return status;
}
