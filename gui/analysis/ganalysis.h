// What kav's analysis dialogs share (properties, sensitivities, the
// multisite, age, confidence-interval, landscape and time-series dialogs).
//
// Each dialog is a window that the main window creates once and keeps for
// the whole program; its action (Matrix or Tools menu) shows it and makes
// it active. The dialogs hold their own inputs and results, and present
// the result structs of the engine's analyses: no numerical code here.
//
// Reset after a compilation. A compilation empties and refills the model
// store, so every matrix, variable and model index a dialog holds is void
// afterwards. The main window calls reset_after_compile on every dialog it
// registered (analysis_port::add_analysis_dialog) once a compilation has succeeded: the
// grids (all but their first row and column) and the edits are emptied
// (clear_window), then the dialog's reset_state puts its own state back
// for the new model (the first model's matrix, no variable, default counts).
//
// Size. A dialog opens at the size of its content (capped by the screen)
// below the main window's menu bar, and grows when a result needs more
// room; the grids ask for the room of their cells, up to a number of rows.
//
// Activation. A dialog that recomputes when it becomes the active window
// does so in activated(); the base calls it only when the model has moved
// since the dialog last showed a result (another step, another value, a
// new compilation). So an error box the dialog shows, which takes and then
// gives back the activation, does not start the same run and the same box
// again, and switching windows back and forth costs nothing.
//
// Engine work. While a run or a command works on the engine (a run calls
// the main window's procproc after every step, which delivers window
// events), a dialog must not re-enter it: activation then does nothing, and
// a dialog's own run asks the main window first (engine_work), which
// refuses (its "Commands - " line) while other work is in progress.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "ganalysis_port.h"
#include "jmatrix.h"
#include "jtypes.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kav {

struct engine;

class engine_work;

class tform_analysis : public QWidget {
  Q_OBJECT
 public:
  // A top-level window of the main window with its caption, placed at its
  // design geometry scaled to the screen; it sees the main window through
  // `main` only.
  tform_analysis(analysis_port& main, const QString& caption, const QRect& design);

  // After a successful compilation: grids and edits emptied, then the
  // dialog's own state reset for the new model.
  void reset_after_compile();
  // The menu action: shows the window and makes it active (refused while
  // the engine is busy). A window that was hidden opens at its content's
  // size, below the main window's menu bar (fit_window).
  void open_window();

 protected:
  // The dialog's state for a freshly compiled model.
  virtual void reset_state() = 0;
  // The window became active and the model moved since the last result.
  virtual void activated() {}

  analysis_port& main_window() { return main_; }
  engine& eng();
  // The modal error box: prefix and message.
  void error_box(std::string_view prefix, std::string_view message);
  // False, after the main window's refusal, while other work holds
  // the engine.
  bool engine_free();
  // The dialog's result now describes the model as it stands.
  void mark_shown();

  bool event(QEvent* event) override;

 private:
  bool model_moved() const;
  // The content asks for more room (a result filled the grids): the
  // window grows to it, within the screen; a size the user chose stays
  // until the content changes again.
  void grow_to_content();
  std::vector<real> model_state() const;

  analysis_port& main_;
  const QRect design_;
  QSize fitted_hint_;              // the content's size when last fitted
  std::vector<real> shown_state_;  // the model when the last result was shown
  bool shown_ = false;             // shown_state_ holds a state
  bool activating_ = false;        // activated() is running
};

// A dialog's run of the engine: holds the main window busy for its
// lifetime, so that the break key works and nothing else re-enters the
// engine. `granted` is false (after the main window's refusal) when
// other work was in progress; the run must then not start.
class engine_work {
 public:
  explicit engine_work(analysis_port& main);
  ~engine_work();
  engine_work(const engine_work&) = delete;
  engine_work& operator=(const engine_work&) = delete;
  bool granted() const { return granted_; }

 private:
  analysis_port& main_;
  bool granted_;
};

// ---- presentation helpers ---------------------------------------------------

// A real through a printf pattern written with the long-double length
// ("%10.4Lf", "%1.6Lg").
QString real_text(const char* pattern, real x);
// An integer through a printf pattern ("%3d").
QString int_text(const char* pattern, int x);
QString latin1(std::string_view text);
// The text of an edit as the dialogs read a name: lower case, blanks
// stripped at both ends.
std::string name_of_edit(const QLineEdit& edit);
// The name of matrix m (empty for 0), and of variable x.
QString matrix_name(const engine& e, int32_t m);
QString variable_name(const engine& e, int32_t x);

// A read-only string grid of `cols` columns whose first row and column
// are fixed (headers shown as cells, in the fixed colour), with the given
// default column width and row height. Its context menu has "Copy as CSV"
// and "Save as CSV...": row 0 as the header, numbers at full precision.
QTableWidget* make_grid(QWidget* parent, const char* name, int cols, int col_width,
                        int row_height);
// What a grid's export calls the column of row labels when the grid's
// corner is empty, and the file name its save proposes (stem + ".csv").
void set_grid_export(QTableWidget& grid, const char* corner, const char* stem);
// Names for the export's header in place of row 0's texts.
void set_grid_header(QTableWidget& grid, const QStringList& names);
// The grid's CSV text, as its context menu copies and saves it.
std::string grid_csv_text(const QTableWidget& grid);
// Sets the number of rows and columns, keeping the fixed look of row 0
// and column 0.
void size_grid(QTableWidget& grid, int rows, int cols);
// A cell of text (a name, a label); the export writes it as text.
void set_cell(QTableWidget& grid, int row, int col, const QString& text);
// A cell that shows `text` for the value x, which the export writes
// whole; an integer label (a stage, a site) is one too.
void set_number_cell(QTableWidget& grid, int row, int col, const QString& text, real x);
void set_index_cell(QTableWidget& grid, int row, int col, int k);
// A cell that shows `text` for a result that is undefined; the export
// leaves it empty.
void set_missing_cell(QTableWidget& grid, int row, int col, const QString& text);
QString cell_text(const QTableWidget& grid, int row, int col);
// An (n + 1) x (n + 1) grid: headers 1..n in row 0 and column 0, cell
// (row i, column j) x[i][j] through the pattern.
void fill_square_grid(QTableWidget& grid, int32_t n, const result_matrix& x, const char* pattern);

// A label and its one-line edit; `read_only` edits only show results.
QLabel* make_label(QWidget* parent, const char* name, const char* caption);
QLineEdit* make_edit(QWidget* parent, const char* name, bool read_only);
// A labelled editable field in columns 0 and 1 of a grid row.
QLineEdit* add_edit_row(QGridLayout& layout, int row, const char* label_name, const char* caption,
                        const char* edit_name);
// A push button named for the tests and the form's layout.
QPushButton* make_button(QWidget* parent, const char* name, const char* caption);

}  // namespace kav
