// The table of a text window as a Qt item model: a header of column names
// and rows of extended reals, formatted only when a cell is shown or saved.
// A run of 10^5 steps puts 10^5 rows in each shown window, so the table
// keeps one real per cell (no text, no item object) and the view asks for
// the few cells on screen. The rows live in blocks of about 64 KiB, each
// row whole in one block: a row appended never moves the rows already
// kept, and the memory held is the rows' cells plus at most one partly
// filled block.
//
// Rows are appended without telling the view; publish() tells it about all
// rows appended since the last call in one notification, so that a run can
// append a row every step and let the view catch up a few times a second.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "jtypes.h"

namespace kav {

struct engine;

class text_table final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit text_table(const engine& e, QObject* parent = nullptr);

  // Empties the table and gives it these column names (row 0 of the grid).
  void reset_columns(const QStringList& names);
  // Appends a row of as many values as there are columns; a row of another
  // length is dropped (the columns changed while a run was filling them).
  void append_row(std::span<const real> values);
  // Appends a row and gives its column_count() cells to be filled (none
  // when the table has no columns).
  std::span<real> new_row();
  // Tells the view about the rows appended since the last call.
  void publish();

  int column_count() const { return static_cast<int>(names_.size()); }
  // Rows below the header, published or not.
  int row_count() const;
  const QStringList& names() const { return names_; }
  real value(int row, int column) const;
  // The bytes the cells take, blocks and block list.
  std::size_t storage_bytes() const;
  // A value as the grid shows it: the shortest general form, or "%1.4g"
  // when that is longer than 10 characters.
  QString cell_text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const engine& engine_;
  QStringList names_;
  // Small enough for the heap, large enough that the block list stays
  // short.
  static constexpr std::size_t block_bytes = 64 * 1024;

  std::size_t row_cells() const { return static_cast<std::size_t>(names_.size()); }

  // Row r is block r / rows_per_block_, at cell (r % rows_per_block_) x
  // row_cells(); the last block holds rows_in_block_ rows.
  std::vector<std::unique_ptr<real[]>> blocks_;
  std::size_t rows_per_block_ = 1;
  std::size_t rows_in_block_ = 0;
  int rows_ = 0;
  int published_ = 0;  // rows the view knows of
};

}  // namespace kav
