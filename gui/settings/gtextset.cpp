/*
 * Edits the sampling interval and the variable list of one text window. fill() turns the window's
 * variable numbers into names in a one-row table, and apply() looks the names up again, building a
 * new list that reaches the window only once every name is known. Storing restarts the window's
 * table, because its columns follow the variables.
 */
#include "gtextset.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QFormLayout>
#include <QScrollBar>
#include <vector>

#include "gtext.h"
#include "jengine.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect textset_design(332, 444, 638, 146);

QString var_name(const engine& e, int32_t var) {
  return QString::fromLatin1(name_of(e, tag_var, var).c_str());
}

void set_cell(QTableWidget& row, int column, const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  // setItem() takes ownership of the new item and deletes the one that was in the cell, so
  // refilling leaks nothing.
  row.setItem(0, column, item);
}
}  // namespace

tform_textset::tform_textset(tform_text& window)
    : settings_dialog(QStringLiteral("Text Settings - "), &window), window_(window) {
  setWindowTitle(QStringLiteral("TEXT SETTINGS <%1>").arg(window.number()));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  dt_text_edit = new QLineEdit(this);
  dt_text_edit->setObjectName(QStringLiteral("dt_text_edit"));
  form->addRow(QStringLiteral("Sampling interval for text"), dt_text_edit);
  layout->addLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Text variables"), this));
  sg_vartext = new QTableWidget(1, textset_columns, this);
  sg_vartext->setObjectName(QStringLiteral("sg_vartext"));
  QStringList headers;
  for (int c = 0; c < textset_columns; ++c) headers << QString::number(c);
  sg_vartext->setHorizontalHeaderLabels(headers);
  sg_vartext->verticalHeader()->hide();
  sg_vartext->horizontalHeader()->setDefaultSectionSize(60);
  // Room for the header, the single row, the frame and the horizontal scroll bar. The bar is
  // needed: 19 columns of 60 pixels take 1140, far more than the design width of 638.
  sg_vartext->setFixedHeight(sg_vartext->horizontalHeader()->sizeHint().height() +
                             sg_vartext->rowHeight(0) + 2 * sg_vartext->frameWidth() +
                             sg_vartext->horizontalScrollBar()->sizeHint().height());
  layout->addWidget(sg_vartext);
  add_buttons(*layout);
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  StatusBar1 = new QLabel(bar);
  bar->addWidget(StatusBar1, 1);
  bar->addWidget(new QLabel(bar), 1);
  layout->addWidget(bar);
  place_window(*this, textset_design);
}

QString tform_textset::status_panel() const { return StatusBar1->text(); }

void tform_textset::fill() {
  const engine& e = window_.eng();
  dt_text_edit->setText(QString::number(window_.dt_text()));
  set_cell(*sg_vartext, 0, var_name(e, window_.time_var()), false);
  const std::vector<int32_t>& vars = window_.variables();
  for (int c = 1; c < textset_columns; ++c) {
    const auto k = static_cast<std::size_t>(c - 1);
    // Columns past the last variable are blanked, so a name removed from the window does not
    // linger in the row.
    set_cell(*sg_vartext, c, k < vars.size() ? var_name(e, vars[k]) : QString(), true);
  }
  StatusBar1->setText(QStringLiteral("Nb_var Text = %1").arg(vars.size()));
}

QString tform_textset::stored_settings() const {
  QStringList parts{QString::number(window_.dt_text())};
  // Numbers are joined in column order, so swapping two variables also counts as a change.
  for (int32_t var : window_.variables()) parts.push_back(QString::number(var));
  return parts.join(QLatin1Char(' '));
}

bool tform_textset::apply() {
  int32_t interval = 0;
  if (!field_integer(*dt_text_edit, interval) || interval < 1)
    return refuse(QStringLiteral("Sampling interval: positive integer expected"));
  // A run in progress is filling the table with the present columns.
  if (window_.refuse_when_busy()) return false;
  std::vector<int32_t> vars;
  // Column 0 is the time variable, which is not editable and not part of the list.
  for (int c = 1; c < textset_columns; ++c) {
    const QTableWidgetItem* item = sg_vartext->item(0, c);
    const std::string name =
        trim_text(lower_text(item == nullptr ? std::string() : item->text().toLatin1().toStdString()));
    // Blank cells close up: names in columns 1 and 3 become the first and second variable, and the
    // refill below shows them in columns 1 and 2. A name given twice is kept twice.
    if (name.empty()) continue;
    const int32_t var = find_var_text(window_.eng(), name);
    if (var == 0) return refuse(QStringLiteral("unknown variable name"));
    vars.push_back(var);
  }
  window_.set_variables(std::move(vars));
  window_.set_dt_text(interval);
  // Comes after set_variables(), since it builds the column names from the new list; status() then
  // reads the new interval and table size.
  window_.init_text_run();
  window_.status();
  refill();
  return true;
}

}  // namespace kav
