/*
 * Stores a text window's rows as raw reals in fixed-size blocks and serves them to a Qt view on
 * demand. reset_columns() must come first, since it fixes the row width and the rows per block
 * that new_row() and value() compute with. Two counts run side by side: rows_ grows with each
 * append, while the view sees only published_ rows until publish() brings it level.
 */
#include "gtext_table.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "jsyntax_print.h"

namespace kav {

text_table::text_table(const engine& e, QObject* parent) : QAbstractTableModel(parent), engine_(e) {}

void text_table::reset_columns(const QStringList& names) {
  beginResetModel();
  names_ = names;
  blocks_.clear();
  blocks_.shrink_to_fit();
  // The inner max avoids dividing by zero when there are no columns; the outer one still gives a
  // block one row when a row is wider than block_bytes.
  rows_per_block_ = std::max<std::size_t>(1, block_bytes / (sizeof(real) * std::max<std::size_t>(1, row_cells())));
  // Marks the current block as full, so the first new_row() allocates one.
  rows_in_block_ = rows_per_block_;
  rows_ = 0;
  published_ = 0;
  endResetModel();
}

std::span<real> text_table::new_row() {
  if (names_.isEmpty()) return {};
  if (rows_in_block_ == rows_per_block_) {
    // The cells start uninitialised, so the caller must fill the whole row before anything reads
    // it.
    blocks_.push_back(std::make_unique_for_overwrite<real[]>(rows_per_block_ * row_cells()));
    rows_in_block_ = 0;
  }
  real* cells = blocks_.back().get() + rows_in_block_ * row_cells();
  ++rows_in_block_;
  ++rows_;
  return {cells, row_cells()};
}

void text_table::append_row(std::span<const real> values) {
  if (values.size() != row_cells() || values.empty()) return;
  std::copy(values.begin(), values.end(), new_row().begin());
}

void text_table::publish() {
  if (rows_ == published_) return;
  // The last row is inclusive: with 5 rows published and 8 stored, this announces rows 5 to 7.
  beginInsertRows(QModelIndex(), published_, rows_ - 1);
  published_ = rows_;
  endInsertRows();
}

int text_table::row_count() const { return rows_; }

// No bounds check: row must be below row_count(). With 100 rows per block, row 250 is row 50 of
// block 2.
real text_table::value(int row, int column) const {
  const auto r = static_cast<std::size_t>(row);
  return blocks_[r / rows_per_block_][(r % rows_per_block_) * row_cells() + static_cast<std::size_t>(column)];
}

std::size_t text_table::storage_bytes() const {
  return blocks_.size() * rows_per_block_ * row_cells() * sizeof(real) +
         blocks_.capacity() * sizeof(blocks_[0]);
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
