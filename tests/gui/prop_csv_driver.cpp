// The properties dialog's grids exported as CSV, for the Python reference
// (tests/tools/properties_csv_reference.py): compiles MODEL as kav does,
// opens Matrix > Properties and writes what "Save as CSV..." writes for
// the eigenvalue and eigenvector grids to OUTDIR/eigenvalues.csv and
// OUTDIR/eigenvectors.csv. Any message box ends it with status 1.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

#include "box_closer.h"
#include "ganalysis.h"
#include "gedit.h"
#include "gkav.h"
#include "gprop.h"

namespace {
QAction* properties_action(QMainWindow& window) {
  for (QAction* top : window.menuBar()->actions())
    if (top->text() == QStringLiteral("Matrix"))
      for (QAction* action : top->menu()->actions())
        if (action->text() == QStringLiteral("Properties")) return action;
  return nullptr;
}

bool write_grid(QWidget& dialog, const char* grid_name, const QString& file_name) {
  auto* grid = dialog.findChild<QTableWidget*>(QString::fromLatin1(grid_name));
  QFile file(file_name);
  if (grid == nullptr || !file.open(QIODevice::WriteOnly)) return false;
  const std::string text = kav::grid_csv_text(*grid);
  return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList words = QApplication::arguments();
  if (words.size() != 3) {
    std::fputs("usage: prop_csv_driver MODEL OUTDIR\n", stderr);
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
  QAction* action = properties_action(window);
  if (action == nullptr) return 1;
  action->trigger();
  auto* prop = window.findChild<kav::tform_prop*>();
  if (prop == nullptr) return 1;
  prop->run_properties();
  const bool written = write_grid(*prop, "StringGrid_eigenval", words[2] + QStringLiteral("/eigenvalues.csv")) &&
                       write_grid(*prop, "StringGrid_eigenvec", words[2] + QStringLiteral("/eigenvectors.csv"));
  for (const QString& text : boxes.texts) std::fprintf(stderr, "box: %s\n", text.toLatin1().constData());
  return written && boxes.texts.isEmpty() ? 0 : 1;
}
