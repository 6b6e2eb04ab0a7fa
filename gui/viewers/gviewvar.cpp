/*
 * Lists the engine's variables in a grid and lets the user change their expressions. fill()
 * computes rows_, the variable number behind each row, and redraws everything from the engine. An
 * edited cell does not reach the engine directly: expression_edited() stores it in pending_var_
 * and pending_text_, and apply_pending() later passes it to change_variable() and refills the
 * grid. Return can arrive by two ways, through the event filter when no cell editor is open and
 * through the delegate's closeEditor signal when one is.
 */
#include "gviewvar.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "gwindow_port.h"
#include "jengine.h"
#include "jsyntax.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect view_variables_design(114, 100, 800, 442);
constexpr int status_widths[3] = {120, 300, 120};
constexpr int value_column_width = 80;
enum column { name_column, initial_column, value_column, expression_column };

QString qtext(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// Collects variable numbers without repeats, so that the groups of the evaluation order may
// overlap: a variable keeps the place where it was first added. Numbers start at 1, hence the
// extra element in seen_.
class order_marks {
 public:
  explicit order_marks(const engine& e) : seen_(static_cast<std::size_t>(e.st.var_nb) + 1, false) {}
  void add(std::vector<int32_t>& order, int32_t var) {
    // 0 stands for no variable and is skipped, as are numbers beyond the table and those already
    // placed. Callers can therefore pass store fields on without checking them.
    if (var <= 0 || var >= static_cast<int32_t>(seen_.size()) || seen_[static_cast<std::size_t>(var)]) return;
    seen_[static_cast<std::size_t>(var)] = true;
    order.push_back(var);
  }

 private:
  std::vector<bool> seen_;
};

// The grid says whether a cell editor is open.
class variables_grid final : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // state() is a protected member of the Qt view class, so a subclass is needed to ask for it from
  // the window.
  bool editing() const { return state() == EditingState; }
};

bool is_parameter(const variable_record& v) {
  return v.def.tag == tag_real && v.relation == 0 && v.vector == 0;
}

// A model with a vector contributes the vector's entries, passing over those that are not
// variables. Other models contribute the variable computed by each relation, skipping empty slots.
// Both tables are indexed from 1.
void add_model_variables(const engine& e, int32_t m, std::vector<int32_t>& order, order_marks& marks) {
  const store& s = e.st;
  const model_record& model = s.models[m];
  if (model.vector != 0) {
    const vector_record& vec = s.vecs[model.vector];
    for (int32_t j = 1; j <= vec.size; ++j)
      if (vec.entries[j].tag == tag_var) marks.add(order, vec.entries[j].value);
    return;
  }
  for (int32_t r = 1; r <= model.size; ++r)
    if (model.relations[r] != 0) marks.add(order, s.rels[model.relations[r]].variable);
}
}  // namespace

// The result holds each number from 1 to var_nb exactly once. For example, if variable 3 is the
// time, 1 a parameter and 2 the variable of a model's relation, the order is 3, 1, 2.
std::vector<int32_t> variables_in_evaluation_order(const engine& e) {
  const store& s = e.st;
  std::vector<int32_t> order;
  order_marks marks(e);
  marks.add(order, s.time_var);
  for (int32_t v = 1; v <= s.var_nb; ++v)
    if (is_parameter(s.vars[v])) marks.add(order, v);
  for (int32_t m = 1; m <= s.model_nb; ++m) add_model_variables(e, m, order, marks);
  for (int32_t r = 1; r <= s.rel_nb; ++r)
    if (s.rels[r].model == 0) marks.add(order, s.rels[r].variable);
  for (int32_t k = 0; k < e.ev.order_nb; ++k) marks.add(order, e.ev.order[static_cast<std::size_t>(k)]);
  // This last pass is what makes the list complete: it adds whatever no earlier group reached, and
  // marks drops the rest as repeats.
  for (int32_t v = 1; v <= s.var_nb; ++v) marks.add(order, v);
  return order;
}

std::vector<int32_t> variables_in_alphabetic_order(const engine& e) {
  std::vector<std::pair<std::string, int32_t>> named;
  for (int32_t v = 1; v <= e.st.var_nb; ++v) named.emplace_back(name_of(e, tag_var, v), v);
  // Names are unique: any sort by bytes gives the one order.
  std::sort(named.begin(), named.end());
  std::vector<int32_t> order;
  for (const auto& [name, var] : named) order.push_back(var);
  return order;
}

tform_view_variables::tform_view_variables(window_port& main)
    : QWidget(&main.owner_widget(), Qt::Window), main_(main) {
  setWindowTitle(QStringLiteral("VARIABLES"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  StringGrid1 = new variables_grid(0, 4, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Initial value"),
                                          QStringLiteral("Actual value"), QStringLiteral("Expression")});
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  for (int c = name_column; c < expression_column; ++c) StringGrid1->setColumnWidth(c, value_column_width);
  layout->addWidget(StringGrid1, 1);
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i < 3) panel->setFixedWidth(status_widths[i]);
    bar->addWidget(panel, i < 3 ? 0 : 1);
    StatusBar1[static_cast<std::size_t>(i)] = panel;
  }
  // A QLabel has no click signal, so presses on the order panel are caught in eventFilter().
  StatusBar1[2]->installEventFilter(this);
  StatusBar1[2]->setCursor(Qt::PointingHandCursor);
  layout->addWidget(bar);
  place_window(*this, view_variables_design);

  StringGrid1->installEventFilter(this);
  connect(StringGrid1, &QTableWidget::itemChanged, this, &tform_view_variables::expression_edited);
  // Return in a cell being edited commits the edit and then closes the
  // editor with this hint: the grid's Return, for the pending change.
  connect(StringGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            // The delegate commits the text before it closes the editor, so expression_edited()
            // has already stored the change by now. Closing with another hint leaves the change
            // pending.
            if (hint == QAbstractItemDelegate::SubmitModelCache) apply_pending();
          });
}

// Rebuilds rows_ together with the grid, since expression_edited() finds the variable through the
// row number. Cell texts come from the engine, so an edit that was not applied disappears from its
// cell here.
void tform_view_variables::fill() {
  const engine& e = main_.eng();
  rows_ = alphabetic_ ? variables_in_alphabetic_order(e) : variables_in_evaluation_order(e);
  // setItem makes the grid emit itemChanged. Without this flag the program's own filling would be
  // taken for user edits, and the last expression written would become the pending change.
  filling_ = true;
  StringGrid1->clearContents();
  StringGrid1->setRowCount(static_cast<int>(rows_.size()));
  const QFontMetrics metrics(StringGrid1->font());
  // The expression column is made as wide as its longest text, measured in pixels, starting from
  // the header so that a grid of short expressions still shows its title.
  int widest = metrics.horizontalAdvance(QStringLiteral("Expression"));
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const int32_t var = rows_[static_cast<std::size_t>(row)];
    const variable_record& v = e.st.vars[var];
    const QString texts[4] = {qtext(name_of(e, tag_var, var)), qtext(format_real(e, v.initial)),
                              qtext(format_real(e, v.value)),
                              v.def.tag == tag_undef ? QString() : qtext(term_text(e, v.def))};
    for (int c = name_column; c <= expression_column; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // Only the expressions below the first row; the time is never set.
      const bool editable = c == expression_column && row > 0 && var != e.st.time_var;
      if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      StringGrid1->setItem(row, c, item);
    }
    widest = std::max(widest, metrics.horizontalAdvance(texts[expression_column]));
  }
  StringGrid1->setColumnWidth(expression_column, widest + StringGrid1->lineWidth() + 10);
  filling_ = false;
  status();
}

// A pending_var_ of 0 means that no change is waiting, which works because variable numbers start
// at 1; the second panel is then blank.
void tform_view_variables::status() {
  StatusBar1[0]->setText(QStringLiteral("Nb_var = %1").arg(main_.eng().st.var_nb));
  StatusBar1[1]->setText(pending_var_ == 0 ? QString()
                                           : QStringLiteral("Change: %1 = %2")
                                                 .arg(qtext(name_of(main_.eng(), tag_var, pending_var_)),
                                                      qtext(pending_text_)));
  StatusBar1[2]->setText(alphabetic_ ? QStringLiteral("Alphabetic order")
                                     : QStringLiteral("Evaluation order"));
}

QString tform_view_variables::status_panel(int panel) const {
  return StatusBar1[static_cast<std::size_t>(panel)]->text();
}

// A pending change survives the switch because it is held by variable number, not by row. Its cell
// shows the engine's expression again, while the status bar still names the change.
void tform_view_variables::switch_order() {
  alphabetic_ = !alphabetic_;
  fill();
}

void tform_view_variables::expression_edited(QTableWidgetItem* item) {
  // Besides the grid's own filling, changes outside the expression column are ignored.
  if (filling_ || item->column() != expression_column) return;
  const auto row = static_cast<std::size_t>(item->row());
  if (row >= rows_.size()) return;
  // One change is held at a time: editing a second cell before Return replaces the first. The text
  // is lowered and trimmed here, so " A*B " is kept as "a*b".
  pending_var_ = rows_[row];
  pending_text_ = trim_text(lower_text(item->text().toLatin1().toStdString()));
  status();
}

void tform_view_variables::clear_pending() {
  pending_var_ = 0;
  pending_text_.clear();
  status();
}

void tform_view_variables::apply_pending() {
  if (pending_var_ != 0) {
    // Copies are taken because clear_pending() empties both members. Clearing first also means
    // that a refused change is not tried again at the next Return.
    const int32_t var = pending_var_;
    const std::string text = pending_text_;
    clear_pending();
    change_variable(var, text);
  }
  // The grid is refilled even with nothing pending or after a refusal, which puts the engine's
  // expressions back in the cells.
  fill();
}

// The checks run before the engine's definition is touched: a busy program, an unreadable text and
// an unsuitable expression each return false with the old definition in place.
bool tform_view_variables::change_variable(int32_t var, const std::string& text) {
  if (main_.refuse_when_busy()) return false;
  engine& e = main_.eng();
  const outcome<term> read = read_expression(e, text);
  if (!read.ok) return false;
  const term def = read.value;
  // A variable computed by a relation accepts a plain number alone, such as 2.5; an expression
  // such as a+b is refused with a message.
  if (e.st.vars[var].relation != 0 && def.tag != tag_real) {
    main_.error_box(QStringLiteral("View Variables - relation-variable must be set to a real value"));
    return false;
  }
  set_var_def(e, var, def.value, def.tag);
  // The models are initialised again so that their state follows from the new definition and not
  // from the old one.
  main_.initialise_models();
  return true;
}

void tform_view_variables::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The engine may have moved on while another window was in front, so the figures are read afresh
  // on activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) fill();
}

bool tform_view_variables::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StatusBar1[2] && event->type() == QEvent::MouseButtonPress) {
    // Returning true ends the event here, so the label does not process the press as well.
    switch_order();
    return true;
  }
  // Keys an open cell editor passed on (its Return among them) are the
  // editor's: the delegate's closeEditor handles that Return.
  if (watched == StringGrid1 && event->type() == QEvent::KeyPress &&
      !static_cast<variables_grid*>(StringGrid1)->editing()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // With no editor open, Return belongs to the pending change; the event is consumed so that
      // the grid does not act on it too.
      apply_pending();
      return true;
    }
    // The key does its work first; the pending change is dropped after it.
    const bool handled = QWidget::eventFilter(watched, event);
    QMetaObject::invokeMethod(this, &tform_view_variables::clear_pending, Qt::QueuedConnection);
    return handled;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kav
