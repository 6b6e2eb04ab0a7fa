// kav for the golden tests: the same start-up as the real program, with
// every message box answered at once and its text appended to the file
// actual.boxes in the working folder (each box followed by a line "----").
// kav's batch mode waits for each box to be closed; here nobody has to.
// A fourth argument names a file: text window 1 is shown before the
// command file runs, and its table is saved to that file at the end.
#include <QApplication>
#include <QFile>
#include <QStringList>

#include "box_closer.h"
#include "gkav.h"
#include "gtext.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList words = QApplication::arguments();
  kav::kav_arguments args;
  if (words.size() > 1) args.model = words[1].toLocal8Bit().toStdString();
  if (words.size() > 2) args.commands = words[2].toLocal8Bit().toStdString();
  if (words.size() > 3) args.output = words[3].toLocal8Bit().toStdString();

  kav::testing::box_closer boxes;
  int status = 0;
  if (words.size() > 4) {
    kav::tform_kav window(args);
    window.show();
    window.text_window(1).show_window();
    status = QApplication::exec();
    window.text_window(1).save_table(words[4]);
  } else {
    status = kav::run_kav(args);
  }
  if (!boxes.texts.isEmpty()) {
    QFile file(QStringLiteral("actual.boxes"));
    if (file.open(QIODevice::WriteOnly)) {
      for (const QString& text : boxes.texts) file.write(text.toLatin1() + "\n----\n");
    }
  }
  return status;
}
