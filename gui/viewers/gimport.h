// The rows of a published table (caption "IMPORT TABLE"): every matrix of a
// COMPADRE or COMADRE flat CSV with its MatrixID, species, order, dominant
// eigenvalue, flags and notes (the figures of kavc's descriptors table),
// and under the grid the rows that could not be read, reported as kavc's
// import reports them. Open, or a double-click on a row, puts the chosen
// matrix in a new page of the editor as the model file text that kavc
// --models writes, ready to compile.
//
// The window reads and describes the table with an engine of its own: it
// never touches the model's engine, so it works during a run too.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "jcompadre.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kav {

class window_port;

class tform_import_table final : public QWidget {
  Q_OBJECT
 public:
  explicit tform_import_table(window_port& main);

  // Reads the table of the file and shows its rows; false, after the error
  // box, when the file cannot be read (the window keeps what it showed).
  bool load(const QString& file_name);
  // The matrix of grid row `row` (0-based) as a model in the editor; a
  // matrix with NA entries in A has none (the error box says so).
  void open_row(int row);
  // Open: the current row.
  void open_current();

  QTableWidget& grid() { return *StringGrid1; }
  QPlainTextEdit& errors() { return *memo_errors; }
  QPushButton& open_button() { return *button_open; }
  QString status_panel(int panel) const;

 private:
  void fill();

  window_port& main_;
  compadre_table table_;
  QString file_name_;
  QTableWidget* StringGrid1 = nullptr;
  QPlainTextEdit* memo_errors = nullptr;
  QPushButton* button_open = nullptr;
  std::array<QLabel*, 2> StatusBar1{};
};

}  // namespace kav
