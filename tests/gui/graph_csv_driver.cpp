// A graph window's CSV export, for the Python reference
// (tests/tools/graph_csv_reference.py): compiles MODEL as kav does, enters
// COMMAND in the command line (a spectrum, a landscape, ...) and writes
// what "Save as CSV..." of graph window 1 writes to OUT. Any message box
// ends it with status 1.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>

#include "box_closer.h"
#include "gedit.h"
#include "ggraph.h"
#include "gkav.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList words = QApplication::arguments();
  if (words.size() != 4) {
    std::fputs("usage: graph_csv_driver MODEL OUT COMMAND\n", stderr);
    return 2;
  }
  QFile model(words[1]);
  if (!model.open(QIODevice::ReadOnly)) return 2;
  kav::testing::box_closer boxes;
  kav::tform_kav window(kav::kav_arguments{});
  window.filenewExecute();
  window.editor().page_editor(0).setPlainText(QString::fromLatin1(model.readAll()));
  window.filecompileExecute();
  window.show();
  window.enter_command_line(words[3]);
  const std::string text = window.graph_form(1).csv_text();
  QFile out(words[2]);
  const bool written = out.open(QIODevice::WriteOnly) &&
                       out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
  for (const QString& box : boxes.texts) std::fprintf(stderr, "box: %s\n", box.toLatin1().constData());
  return written && boxes.texts.isEmpty() ? 0 : 1;
}
