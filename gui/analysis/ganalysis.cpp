/*
 * Gives the analysis dialogs their common window behaviour and the helpers that build and fill
 * their grids, labels and edits. When a window becomes active, the model is flattened into a list
 * of numbers and compared with the list kept at the last shown result; only a difference calls
 * activated(), after which the new list is kept and the window may grow. A compilation drops the
 * kept list. Grid cells hold their text and, under grid_value_role, the value behind it, while the
 * names for the CSV export are kept as properties of the grid and read when the text is made.
 */
#include "ganalysis.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <QRegularExpression>
#include <QTableWidget>
#include <cstdarg>
#include <cstdio>

#include "gcsv_export.h"
#include "jengine.h"
#include "jnumber.h"
#include "jsymb.h"
#include "jsyntax_text.h"
#include "jutil.h"

namespace kav {

// The owner widget is the Qt parent, so it deletes the dialog, while Qt::Window still makes it a
// window of its own. Registration happens before the derived class is constructed, so
// add_analysis_dialog must not call back into virtual functions such as reset_state.
tform_analysis::tform_analysis(analysis_port& main, const QString& caption, const QRect& design)
    : QWidget(&main.owner_widget(), Qt::Window), main_(main), design_(design) {
  setWindowTitle(caption);
  place_window(*this, design);
  main_.add_analysis_dialog(*this);
}

engine& tform_analysis::eng() { return main_.eng(); }

// The widgets are emptied first, so whatever reset_state writes into them stays. Clearing shown_
// makes model_moved true even if the new model happens to hold the same numbers.
void tform_analysis::reset_after_compile() {
  clear_window(*this);
  shown_ = false;
  shown_state_.clear();
  reset_state();
}

// The probe takes the engine and gives it back on return, so the answer covers this moment only
// and reserves nothing. Work that must keep others out needs its own engine_work.
bool tform_analysis::engine_free() {
  const engine_work probe(main_);
  return probe.granted();
}

void tform_analysis::open_window() {
  if (!engine_free()) return;
  // Only a hidden window is fitted; one already open keeps its place and the size the user gave
  // it.
  if (!isVisible()) {
    fit_window(*this, design_, main_.owner_widget());
    fitted_hint_ = sizeHint();
  }
  show();
  raise();
  activateWindow();
}

void tform_analysis::error_box(std::string_view prefix, std::string_view message) {
  main_.error_box(latin1(prefix) + latin1(message));
}

// Everything an analysis reads: the values and definitions of the
// variables, the current numeric matrices and the time.
std::vector<real> tform_analysis::model_state() const {
  const store& st = main_.eng().st;
  std::vector<real> state;
  // Room for the variables' three numbers each; the matrix entries follow and let the vector grow.
  // Two variables and one matrix of size 3 give 2 * 3 + 3 * 3 = 15 numbers. Index 0 of the store's
  // arrays is skipped.
  state.reserve(static_cast<std::size_t>(3 * st.var_nb + 1));
  for (int32_t i = 1; i <= st.var_nb; ++i) {
    const variable_record& v = st.vars[static_cast<std::size_t>(i)];
    state.push_back(v.value);
    state.push_back(v.def.tag);
    state.push_back(v.def.value);
  }
  for (int32_t m = 1; m <= st.mat_nb; ++m) {
    const matrix_record& mat = st.mats[static_cast<std::size_t>(m)];
    for (int32_t i = 1; i <= mat.size; ++i)
      for (int32_t j = 1; j <= mat.size; ++j)
        state.push_back(mat.value[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  }
  return state;
}

// The comparison is exact, so the smallest change of a value counts, and so does a change in the
// number of variables or the size of a matrix.
bool tform_analysis::model_moved() const { return !shown_ || model_state() != shown_state_; }

void tform_analysis::mark_shown() {
  shown_state_ = model_state();
  shown_ = true;
}

void tform_analysis::grow_to_content() {
  const QSize hint = sizeHint();
  if (hint == fitted_hint_) return;
  fitted_hint_ = hint;
  const QRect here(frameGeometry().topLeft(), size());
  // Takes the larger of each dimension, so the window never shrinks here: a hint of 600 x 300 in a
  // window of 500 x 400 gives 600 x 400.
  const QSize wanted = hint.expandedTo(here.size());
  if (wanted == here.size()) return;
  fit_window_to(*this, wanted, here, main_.owner_widget());
}

bool tform_analysis::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest && isVisible()) grow_to_content();
  // An error box opened by activated() can return the activation while that call is still running;
  // activating_ stops the nested event from starting a second run.
  if (event->type() == QEvent::WindowActivate && !activating_ && !main_.busy() &&
      main_.compiled() && model_moved()) {
    activating_ = true;
    activated();
    // Taken after the run, so that changes the analysis itself makes to the model do not count as
    // movement at the next activation.
    mark_shown();
    activating_ = false;
    // The grids' room follows their new cells only once the layouts have
    // taken them in.
    if (QLayout* own = layout()) own->activate();
    grow_to_content();
  }
  return handled;
}

engine_work::engine_work(analysis_port& main) : main_(main), granted_(main.begin_engine_work()) {}

// A refused guard must not end the work, which belongs to whoever holds the engine.
engine_work::~engine_work() {
  if (granted_) main_.end_engine_work();
}

// ---- presentation helpers ---------------------------------------------------

namespace {
QString printf_qtext(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

QString printf_qtext(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const std::string text = vprintf_text(pattern, args);
  va_end(args);
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

const QColor fixed_colour(0xd4, 0xd0, 0xc8);

// Rows a grid asks room for; more scroll.
constexpr int shown_rows = 16;

// A grid that asks for the room of its cells: every column, and up to
// shown_rows rows, so that a dialog sized to its content shows its grids
// whole and no empty grid area.
class content_grid final : public QTableWidget {
 public:
  content_grid(int rows, int cols, QWidget* parent) : QTableWidget(rows, cols, parent) {
    // A changed section or count makes the enclosing layout ask for sizeHint again; the resulting
    // LayoutRequest reaches the dialog's event(), which calls grow_to_content.
    auto changed = [this] { updateGeometry(); };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, changed);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, changed);
    connect(model(), &QAbstractItemModel::rowsInserted, this, changed);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model(), &QAbstractItemModel::columnsInserted, this, changed);
    connect(model(), &QAbstractItemModel::columnsRemoved, this, changed);
  }

  // Counts the cells and the frame but no header height, as make_grid hides both headers. With 20
  // rows of 20 pixels it asks for 16 * 20 = 320 plus the frame, and widens by the scroll bar the
  // other 4 rows need.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    const int rows = rowCount();
    int height = 0;
    for (int row = 0; row < std::min(rows, shown_rows); ++row) height += rowHeight(row);
    int width = horizontalHeader()->length();
    if (rows > shown_rows || verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
      width += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) height += horizontalScrollBar()->sizeHint().height();
    return QSize(width + frame, height + frame);
  }
};
}  // namespace

// The patterns come from the dialogs' own constant strings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
QString real_text(const char* pattern, real x) { return printf_qtext(pattern, x); }
QString int_text(const char* pattern, int x) { return printf_qtext(pattern, x); }
#pragma GCC diagnostic pop

QString latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string name_of_edit(const QLineEdit& edit) {
  return trim_text(lower_text(edit.text().toLatin1().toStdString()));
}

QString matrix_name(const engine& e, int32_t m) {
  if (m == 0) return QString();
  return latin1(name_text(e, e.st.mats[static_cast<std::size_t>(m)].name));
}

QString variable_name(const engine& e, int32_t x) {
  if (x == 0) return QString();
  return latin1(name_text(e, e.st.vars[static_cast<std::size_t>(x)].name));
}

QTableWidget* make_grid(QWidget* parent, const char* name, int cols, int col_width,
                        int row_height) {
  auto* grid = new content_grid(1, cols, parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultSectionSize(col_width);
  grid->verticalHeader()->setDefaultSectionSize(row_height);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  grid->setFont(fixed);
  size_grid(*grid, 1, cols);
  // The stem is looked up when the user saves, not here, so a later set_grid_export still changes
  // the proposed file name.
  const csv_actions actions = make_csv_actions(
      *grid, [grid] { return grid_csv_text(*grid); },
      [grid] { return grid->property("csv_stem").toString() + QStringLiteral(".csv"); });
  grid->addActions({actions.copy, actions.save});
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The file a save proposes: the grid's name without its kind.
  QString stem = QString::fromLatin1(name);
  // "stringgrid_sigma" becomes "sigma" and "StringGrid1" becomes "1"; a name with nothing left
  // falls back to "grid".
  stem.remove(QRegularExpression(QStringLiteral("^[Ss]tring[Gg]rid_?")));
  set_grid_export(*grid, "row", stem.isEmpty() ? "grid" : stem.toLatin1().constData());
  return grid;
}

void set_grid_export(QTableWidget& grid, const char* corner, const char* stem) {
  grid.setProperty("csv_corner", QString::fromLatin1(corner));
  grid.setProperty("csv_stem", QString::fromLatin1(stem));
}

void set_grid_header(QTableWidget& grid, const QStringList& names) { grid.setProperty("csv_header", names); }

std::string grid_csv_text(const QTableWidget& grid) {
  csv_grid out = csv_of_grid(grid, grid.property("csv_corner").toString());
  // The names replace row 0's texts only if there is one for each exported column; after a change
  // in the number of columns an old list is ignored.
  const QStringList names = grid.property("csv_header").toStringList();
  if (static_cast<std::size_t>(names.size()) == out.header.size())
    for (qsizetype k = 0; k < names.size(); ++k) out.header[static_cast<std::size_t>(k)] = names[k].toUtf8().toStdString();
  return csv_text(out);
}

// Existing cells keep their text and colour, and only gaps get a new item. Afterwards each cell in
// range has an item, which set_cell relies on when it uses the item without a null test.
void size_grid(QTableWidget& grid, int rows, int cols) {
  grid.setRowCount(rows);
  grid.setColumnCount(cols);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      if (grid.item(row, col) != nullptr) continue;
      auto* item = new QTableWidgetItem;
      if (row == 0 || col == 0) item->setBackground(fixed_colour);
      grid.setItem(row, col, item);
    }
}

void set_cell(QTableWidget& grid, int row, int col, const QString& text) {
  if (row >= grid.rowCount() || col >= grid.columnCount())
    size_grid(grid, std::max(row + 1, grid.rowCount()), std::max(col + 1, grid.columnCount()));
  QTableWidgetItem* item = grid.item(row, col);
  item->setText(text);
  // Drops a value left by an earlier set_number_cell, so it does not outlive the text it belonged
  // to. The number setters therefore call set_cell first and store their value after it.
  item->setData(grid_value_role, QVariant());
}

void set_number_cell(QTableWidget& grid, int row, int col, const QString& text, real x) {
  set_cell(grid, row, col, text);
  grid.item(row, col)->setData(grid_value_role, QVariant::fromValue(grid_value{true, x}));
}

void set_index_cell(QTableWidget& grid, int row, int col, int k) {
  set_number_cell(grid, row, col, QString::number(k), k);
}

void set_missing_cell(QTableWidget& grid, int row, int col, const QString& text) {
  set_cell(grid, row, col, text);
  grid.item(row, col)->setData(grid_value_role, QVariant::fromValue(grid_value{false, 0}));
}

QString cell_text(const QTableWidget& grid, int row, int col) {
  const QTableWidgetItem* item = grid.item(row, col);
  return item != nullptr ? item->text() : QString();
}

void fill_square_grid(QTableWidget& grid, int32_t n, const result_matrix& x, const char* pattern) {
  size_grid(grid, n + 1, n + 1);
  for (int32_t k = 1; k <= n; ++k) {
    // Row 0 holds column names and is plain text, while the labels in column 0 are stored as
    // numbers.
    set_cell(grid, 0, k, QString::number(k));
    set_index_cell(grid, k, 0, k);
  }
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const real v = x[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      set_number_cell(grid, i, j, real_text(pattern, v), v);
    }
  grid.resizeColumnsToContents();
}

QLabel* make_label(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* make_edit(QWidget* parent, const char* name, bool read_only) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(read_only);
  return edit;
}

QLineEdit* add_edit_row(QGridLayout& layout, int row, const char* label_name, const char* caption,
                        const char* edit_name) {
  // The layout must already be installed on a widget, since the label and the edit take their
  // parent from it.
  QWidget* parent = layout.parentWidget();
  layout.addWidget(make_label(parent, label_name, caption), row, 0);
  QLineEdit* edit = make_edit(parent, edit_name, false);
  layout.addWidget(edit, row, 1);
  return edit;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace kav
