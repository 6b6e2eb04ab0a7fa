/*
 * Turns a CSV of published matrices into a read-only grid and hands a chosen matrix to the editor
 * as model text. load() parses the file, keeps the result in table_ and calls fill(), which
 * redraws grid, error memo, Open button and status panels from it. The button and a double-click
 * both end in open_row(), which uses the grid row as an index into table_.matrices. Grid and
 * table_ therefore have to change together and keep the same order.
 */
#include "gimport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "gwindow_port.h"
#include "jcompadre_descriptors.h"
#include "jcompadre_model.h"
#include "jcsv.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect import_design(150, 120, 760, 480);
constexpr int status_width = 160;
// The values are the grid's column numbers, so their order has to match the header labels set in
// the constructor, and their count the 6 columns created there.
enum column { id_column, species_column, dimension_column, lambda_column, flags_column, notes_column };

// The table's text is UTF-8; file names are in the system's encoding.
QString utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

QString joined(const std::vector<std::string>& parts) {
  QStringList texts;
  for (const std::string& p : parts) texts << utf8(p);
  return texts.join(QStringLiteral("; "));
}

// A missing value leaves its cell blank instead of showing a zero. Six significant digits are
// kept, not six decimals: 1.0523456 is shown as 1.05235. The L in the format is needed because the
// value is a long double.
QString figure(const std::optional<long double>& x) {
  if (!x) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6Lg", *x);
  return QString::fromLatin1(buffer);
}

QTableWidgetItem* grid_cell(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Leaving out ItemIsEditable makes the cell read-only, so a double-click opens the matrix and
  // starts no cell edit.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  // Flags and notes can be longer than their column.
  if (text.size() > 20) item->setToolTip(text);
  return item;
}
}  // namespace

tform_import_table::tform_import_table(window_port& main)
    : QWidget(&main.owner_widget(), Qt::Window), main_(main) {
  setWindowTitle(QStringLiteral("IMPORT TABLE"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  StringGrid1 = new QTableWidget(0, 6, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("MatrixID"), QStringLiteral("Species"),
                                          QStringLiteral("Dimension"), QStringLiteral("lambda"),
                                          QStringLiteral("Flags"), QStringLiteral("Notes")});
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(StringGrid1, 1);
  // The rows that could not be read: shown only when there are some.
  memo_errors = new QPlainTextEdit(this);
  memo_errors->setObjectName(QStringLiteral("memo_errors"));
  memo_errors->setReadOnly(true);
  memo_errors->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_errors->setMaximumHeight(90);
  memo_errors->hide();
  layout->addWidget(memo_errors);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 4, 6, 4);
  button_open = new QPushButton(QStringLiteral("Open"), this);
  button_open->setObjectName(QStringLiteral("button_open"));
  button_open->setToolTip(QStringLiteral("the chosen matrix as a model in the editor"));
  buttons->addStretch(1);
  buttons->addWidget(button_open);
  layout->addLayout(buttons);
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    auto* panel = new QLabel(bar);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i == 0) panel->setMinimumWidth(status_width);
    // Stretch 0 keeps the first panel near its minimum width; the second, with stretch 1, takes
    // the rest of the bar.
    bar->addWidget(panel, i == 0 ? 0 : 1);
    StatusBar1[static_cast<std::size_t>(i)] = panel;
  }
  layout->addWidget(bar);
  place_window(*this, import_design);

  connect(button_open, &QPushButton::clicked, this, &tform_import_table::open_current);
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { open_row(row); });
}

bool tform_import_table::load(const QString& file_name) {
  csv_table csv;
  std::string problem;
  // The file is parsed into a local csv, and table_ and file_name_ are assigned after the read has
  // succeeded. A failed read thus returns with the grid still matching the old table_, and its
  // rows can still be opened.
  if (!read_csv_file(file_name.toLocal8Bit().toStdString(), csv, problem)) {
    main_.error_box(QStringLiteral("Import - ") + QString::fromLocal8Bit(problem.c_str()));
    return false;
  }
  table_ = compadre_from_csv(csv);
  file_name_ = file_name;
  fill();
  return true;
}

// Row i of the grid shows rows[i], and open_row() later takes table_.matrices[i] for it. This
// holds as long as describe_table keeps the order of the matrices and the grid is not sorted.
void tform_import_table::fill() {
  const std::vector<compadre_descriptors> rows = describe_table(table_);
  StringGrid1->clearContents();
  StringGrid1->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    const compadre_descriptors& d = rows[static_cast<std::size_t>(row)];
    StringGrid1->setItem(row, id_column, grid_cell(utf8(d.id)));
    StringGrid1->setItem(row, species_column, grid_cell(utf8(d.species)));
    StringGrid1->setItem(row, dimension_column, grid_cell(QString::number(d.dimension)));
    StringGrid1->setItem(row, lambda_column, grid_cell(figure(d.lambda)));
    StringGrid1->setItem(row, flags_column, grid_cell(joined(d.flags)));
    StringGrid1->setItem(row, notes_column, grid_cell(joined(d.notes)));
  }
  StringGrid1->resizeColumnsToContents();
  // Open works on the current row, so the first one is chosen at once. An empty table has no row
  // to choose, and its button is disabled below.
  if (!rows.empty()) StringGrid1->selectRow(0);
  QStringList bad;
  for (const csv_row_error& e : table_.errors) bad << QStringLiteral("Error: Import - ") + utf8(row_error_text(e));
  memo_errors->setPlainText(bad.join(QLatin1Char('\n')));
  memo_errors->setVisible(!bad.isEmpty());
  button_open->setEnabled(!rows.empty());
  StatusBar1[0]->setText(QStringLiteral("%1 matrices").arg(static_cast<qsizetype>(rows.size())));
  // The path goes through the system's encoding in both directions, unlike the UTF-8 cell texts,
  // so that non-ASCII file names come out unchanged.
  StatusBar1[1]->setText(QString::fromLocal8Bit(rows_read_text(table_, file_name_.toLocal8Bit().toStdString()).c_str()));
}

void tform_import_table::open_row(int row) {
  // currentRow() is -1 when the grid has no current cell, and open_current() passes that on
  // unchecked. Such a call ends here without a message.
  if (row < 0 || row >= static_cast<int>(table_.matrices.size())) return;
  const compadre_matrix& m = table_.matrices[static_cast<std::size_t>(row)];
  const std::string text = compadre_model_text(m);
  // An empty text is the sign that the matrix cannot be written as a model; no_model_text then
  // supplies the reason for the box, and no page is opened.
  if (text.empty()) {
    main_.error_box(QStringLiteral("Import - ") + utf8(no_model_text(m)));
    return;
  }
  // Byte for byte the file that kavc --models writes: the editor holds
  // model files as Latin-1 text, so a saved page is that file again.
  main_.open_model_text(QString::fromLatin1(text.c_str()));
}

void tform_import_table::open_current() { open_row(StringGrid1->currentRow()); }

QString tform_import_table::status_panel(int panel) const {
  return StatusBar1[static_cast<std::size_t>(panel)]->text();
}

}  // namespace kav
