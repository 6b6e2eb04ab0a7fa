/*
 * Keeps the table as one flat run of reals and formats a cell only when the view asks for its
 * text. Rows go in through append_row, which leaves the view untouched; publish then announces
 * them, and rowCount and data answer for announced rows only. reset_columns starts the table over
 * with new names.
 */
#include "gtext_table.h"

#include <QGuiApplication>
#include <QPalette>

#include "jsyntax_print.h"

namespace kav {

text_table::text_table(const engine& e, QObject* parent) : QAbstractTableModel(parent), engine_(e) {}

void text_table::reset_columns(const QStringList& names) {
  beginResetModel();
  names_ = names;
  cells_.clear();
  cells_.shrink_to_fit();
  published_ = 0;
  endResetModel();
}

void text_table::append_row(std::span<const real> values) {
  // The length test keeps cells_ a whole number of rows, which row_count and value rely on; with
  // no columns even an empty row is dropped.
  if (values.size() != static_cast<std::size_t>(column_count()) || values.empty()) return;
  cells_.insert(cells_.end(), values.begin(), values.end());
}

void text_table::publish() {
  const int rows = row_count();
  if (rows == published_) return;
  // The last row is inclusive: with 100 rows known and 350 stored, the view hears of rows 100 to
  // 349.
  beginInsertRows(QModelIndex(), published_, rows - 1);
  published_ = rows;
  endInsertRows();
}

int text_table::row_count() const {
  // No columns means no rows, which also avoids a division by zero.
  return names_.isEmpty() ? 0 : static_cast<int>(cells_.size() / static_cast<std::size_t>(names_.size()));
}

real text_table::value(int row, int column) const {
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(names_.size()) +
                static_cast<std::size_t>(column)];
}

QString text_table::cell_text(int row, int column) const {
  return QString::fromStdString(format_real(engine_, value(row, column)));
}

int text_table::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : published_;
}

int text_table::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : column_count();
}

QVariant text_table::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= published_) return {};
  if (role == Qt::DisplayRole) return cell_text(index.row(), index.column());
  if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // Column 0, the time, is the grid's fixed column.
  if (role == Qt::BackgroundRole && index.column() == 0) return QVariant(QGuiApplication::palette().button());
  return {};
}

QVariant text_table::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  return section < names_.size() ? QVariant(names_[section]) : QVariant();
}

}  // namespace kav
