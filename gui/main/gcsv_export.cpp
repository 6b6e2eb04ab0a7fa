/*
 * Turns a grid into typed CSV cells and delivers finished CSV text to the clipboard or a file.
 * csv_of_grid reads the header from row 0 and sends later cells through cell_of, which prefers a
 * stored value to the shown text. The actions from make_csv_actions call their text builder when
 * triggered, then hand the result to copy_csv or save_csv_as, and the latter writes through
 * write_csv_file.
 */
#include "gcsv_export.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>
#include <cstdlib>

#include "jwhole_output.h"

namespace kav {

namespace {
QString from_utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8_of(const QString& text) { return text.toUtf8().toStdString(); }

csv_cell cell_of(const QTableWidgetItem* item) {
  if (item == nullptr) return {};
  const QVariant held = item->data(grid_value_role);
  // A stored grid_value decides alone, even when undefined: the shown text is then ignored and the
  // cell comes out missing.
  if (held.canConvert<grid_value>()) {
    const grid_value v = held.value<grid_value>();
    return v.defined ? csv_cell::of_number(v.value) : csv_cell{};
  }
  const QString text = item->text().trimmed();
  if (text.isEmpty()) return {};
  // A typed number (an edited cell, a label 1..n) is a number too.
  const std::string bytes = utf8_of(text);
  char* end = nullptr;
  const real x = std::strtold(bytes.c_str(), &end);
  // The number must take up the whole text: "1e3" becomes 1000, while "12 ms" stops after 12 and
  // stays text.
  if (end == bytes.c_str() + bytes.size()) return csv_cell::of_number(x);
  return csv_cell::of_text(bytes);
}
}  // namespace

void copy_csv(const std::string& text) {
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(from_utf8(text));
}

bool write_csv_file(QWidget& parent, const QString& file_name, const std::string& text) {
  const std::string name = file_name.toLocal8Bit().toStdString();
  output_opening opening = output_opening::opened;
  if (write_exclusive_output(name, text, opening)) return true;
  // The opening result tells a file in use from other failures, so that the box can give the
  // matching reason.
  const QString message = opening == output_opening::in_use
                              ? QStringLiteral("Commands - %1").arg(QString::fromStdString(in_use_message(name)))
                              : QStringLiteral("Commands - could not write the file %1").arg(file_name);
  QMessageBox::critical(&parent, QStringLiteral("KAV"), message);
  return false;
}

QString save_csv_as(QWidget& parent, const QString& proposed, const std::string& text) {
  const QFileInfo info(proposed);
  QFileDialog dialog(&parent, QStringLiteral("Save As"), info.absolutePath(),
                     QStringLiteral("CSV file (*.csv);;All files(*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // The dialog's own overwrite question is off because this function asks one itself below; any
  // answer but Yes there ends the save with an empty name.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(info.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString name = dialog.selectedFiles().constFirst();
  if (QFileInfo::exists(name) &&
      QMessageBox::question(&parent, QStringLiteral("KAV"), QStringLiteral("Overwrite file %1?").arg(name),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
    return {};
  return write_csv_file(parent, name, text) ? name : QString();
}

csv_actions make_csv_actions(QWidget& owner, std::function<std::string()> text,
                             std::function<QString()> proposed) {
  csv_actions actions;
  actions.copy = new QAction(QStringLiteral("Copy as CSV"), &owner);
  actions.copy->setObjectName(QStringLiteral("copy_as_csv"));
  actions.save = new QAction(QStringLiteral("Save as CSV..."), &owner);
  actions.save->setObjectName(QStringLiteral("save_as_csv"));
  QObject::connect(actions.copy, &QAction::triggered, &owner, [text] { copy_csv(text()); });
  // Both callbacks run before the file dialog opens, so the saved text is that of the moment of
  // the click, however long the dialog stays up.
  QObject::connect(actions.save, &QAction::triggered, &owner,
                   [&owner, text, proposed] { save_csv_as(owner, proposed(), text()); });
  return actions;
}

csv_grid csv_of_grid(const QTableWidget& grid, const QString& corner) {
  csv_grid out;
  const int columns = grid.columnCount();
  for (int col = 0; col < columns; ++col) {
    const QTableWidgetItem* item = grid.item(0, col);
    // A cell never given an item is a null pointer, read here as an empty name.
    QString name = item != nullptr ? item->text().trimmed() : QString();
    if (col == 0 && name.isEmpty()) name = corner;
    out.header.push_back(utf8_of(name));
  }
  for (int row = 1; row < grid.rowCount(); ++row) {
    std::vector<csv_cell>& cells = out.rows.emplace_back();
    for (int col = 0; col < columns; ++col) cells.push_back(cell_of(grid.item(row, col)));
  }
  return out;
}

}  // namespace kav
