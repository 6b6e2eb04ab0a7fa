// The table of a text window as a Qt item model: a header of column names
// and rows of extended reals, formatted only when a cell is shown or saved.
// A run of 10^5 steps puts 10^5 rows in each shown window, so the table
// keeps one real per cell (no text, no item object) and the view asks for
// the few cells on screen.
//
// Rows are appended without telling the view; publish() tells it about all
// rows appended since the last call in one notification, so that a run can
// append a row every step and let the view catch up a few times a second.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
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
  // Tells the view about the rows appended since the last call.
  void publish();

  int column_count() const { return static_cast<int>(names_.size()); }
  // Rows below the header, published or not.
  int row_count() const;
  const QStringList& names() const { return names_; }
  real value(int row, int column) const;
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
  std::vector<real> cells_;  // row-major, column_count() per row
  int published_ = 0;        // rows the view knows of
};

}  // namespace kav
