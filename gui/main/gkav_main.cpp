// kav: the desktop program. Qt takes its own options (-platform, ...) from
// the command line; the rest are the model file, the command file and the
// batch output file, by position.
#include <QApplication>
#include <QStringList>

#include "gkav.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList words = QApplication::arguments();
  kav::kav_arguments args;
  if (words.size() > 1) args.model = words[1].toLocal8Bit().toStdString();
  if (words.size() > 2) args.commands = words[2].toLocal8Bit().toStdString();
  if (words.size() > 3) args.output = words[3].toLocal8Bit().toStdString();
  return kav::run_kav(args);
}
