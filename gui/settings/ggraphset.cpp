/*
 * Lets the user edit one graph window's settings: the graph's data is turned into a flat view of
 * texts, ticks and colours, shown in the fields, and written back on Apply. edits(), checks() and
 * view_of list their entries in one shared order, and show_view pairs them by position. The last
 * view shown is kept in shown_; activated compares it with the graph to see whether to reload, and
 * read_real uses it to recognise an untouched number. Apply does its checks before it changes the
 * graph, then fills the dialog again from the result.
 */
#include "ggraphset.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "ggraph.h"
#include "gwindow_port.h"
#include "jengine.h"
#include "jnumber.h"
#include "jsyntax_print.h"
#include "jsyntax_text.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect graphset_design(372, 0, 514, 478);

QString two_decimals(real x) { return QString::fromStdString(fixed_number_text(x, 2, 1)); }

// An unused slot holds 0 and yields an empty text, as does a number above var_nb, so name_of is
// called only with indexes from 1 to var_nb.
QString var_name(const engine& e, int32_t var) {
  if (var <= 0 || var > e.st.var_nb) return {};
  return QString::fromLatin1(name_of(e, tag_var, var).c_str());
}

// Trimmed and in lower case before the lookup, so " X1 " is looked for as "x1", and a field of
// blanks counts as empty.
std::string field_name(const QLineEdit& edit) {
  return trim_text(lower_text(edit.text().toLatin1().toStdString()));
}

QColor qcolour(graph_colour c) { return QColor(c.r, c.g, c.b); }

graph_colour graph_colour_of(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// The owner, as Qt parent, deletes the box, so callers keep a plain pointer. The caption is a
// button text, in which "&&" stands for one visible ampersand.
QCheckBox* add_check(QWidget* owner, const char* name, const char* caption, const char* hint = nullptr) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), owner);
  box->setObjectName(QString::fromLatin1(name));
  if (hint != nullptr) box->setToolTip(QString::fromLatin1(hint));
  return box;
}

QLineEdit* add_edit(QWidget* owner, const char* name, const char* hint = nullptr) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromLatin1(name));
  if (hint != nullptr) edit->setToolTip(QString::fromLatin1(hint));
  return edit;
}

// A negative whole number, which the integer reader refuses for its sign.
bool negative_integer(const QLineEdit& edit) {
  // What follows the sign must itself read as an integer: "-3" passes, while "-" and "-x" do not.
  // apply uses this only to choose between two messages.
  const std::string text = trim_text(edit.text().toLatin1().toStdString());
  int32_t magnitude = 0;
  return text.size() > 1 && text[0] == '-' && read_integer(text.substr(1), magnitude);
}
}  // namespace

// The dialog is a child of its graph window and holds references to that window and to the port,
// so both must outlive it. The create_ methods make the widgets before any fill, since edits() and
// checks() hand out their pointers.
tform_graphset::tform_graphset(window_port& main, tform_graph& window)
    : settings_dialog(QStringLiteral("Graph Settings - "), &window), main_(main), window_(window) {
  setWindowTitle(QStringLiteral("GRAPHIC SETTINGS <%1>").arg(window.number()));
  // The colour chooser is a callable member, so color_buttonClick can run with another one. A
  // cancelled QColorDialog returns an invalid colour, which the caller takes as no change.
  choose_colour_ = [](const QColor& initial, QWidget* parent) {
    return QColorDialog::getColor(initial, parent);
  };
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  create_run_group(*left);
  create_distrib_group(*left);
  create_carlo_group(*left);
  create_axis_group(*right);
  create_general_group(*right);
  left->addStretch(1);
  right->addStretch(1);
  columns->addLayout(left);
  columns->addLayout(right);
  layout->addLayout(columns);
  add_buttons(*layout);
  place_window(*this, graphset_design);
}

void tform_graphset::create_run_group(QBoxLayout& column) {
  auto* group = new QGroupBox(QStringLiteral("Run"), this);
  auto* grid = new QGridLayout(group);
  vargraph_x_edit = add_edit(this, "vargraph_x_edit", "Name of X variable");
  grid->addWidget(new QLabel(QStringLiteral("X"), this), 0, 0);
  grid->addWidget(vargraph_x_edit, 0, 1);
  // Both arrays are indexed by the slot number itself, from 1 to graph_y_slots, and the slot is
  // also the grid row; row 0 belongs to X.
  for (int k = 1; k <= graph_y_slots; ++k) {
    const std::string edit_name = "vargraph_y" + std::to_string(k) + "_edit";
    const std::string hint = "Name of Y" + std::to_string(k) + " variable";
    QLineEdit* edit = add_edit(this, edit_name.c_str(), hint.c_str());
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("color_y%1_button").arg(k));
    button->setToolTip(QStringLiteral("Colour of Y%1").arg(k));
    button->setFixedSize(28, 20);
    connect(button, &QPushButton::clicked, this, [this, k] { color_buttonClick(k); });
    vargraph_y_edit[static_cast<size_t>(k)] = edit;
    color_y_button[static_cast<size_t>(k)] = button;
    grid->addWidget(new QLabel(QStringLiteral("Y%1").arg(k), this), k, 0);
    grid->addWidget(edit, k, 1);
    grid->addWidget(button, k, 2);
  }
  column.addWidget(group);
}

void tform_graphset::create_distrib_group(QBoxLayout& column) {
  auto* group = new QGroupBox(QStringLiteral("Distrib"), this);
  auto* form = new QFormLayout(group);
  distrib_check = add_check(this, "distrib_check", "Distrib", "Distribution mode on/off");
  distrib0_check = add_check(this, "distrib0_check", "Include 0");
  d_distrib_edit = add_edit(this, "d_distrib_edit");
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(distrib_check);
  boxes->addWidget(distrib0_check);
  form->addRow(boxes);
  form->addRow(QStringLiteral("Delta_distrib"), d_distrib_edit);
  column.addWidget(group);
}

void tform_graphset::create_carlo_group(QBoxLayout& column) {
  auto* group = new QGroupBox(QStringLiteral("MonteCarlo"), this);
  auto* grid = new QGridLayout(group);
  minmax_check = add_check(this, "minmax_check", "Min Max");
  sigma_check = add_check(this, "sigma_check", "2 sigma");
  scatter_check = add_check(this, "scatter_check", "Scatter");
  regress_check = add_check(this, "regress_check", "Regress");
  grid->addWidget(minmax_check, 0, 0);
  grid->addWidget(sigma_check, 0, 1);
  grid->addWidget(scatter_check, 1, 0);
  grid->addWidget(regress_check, 1, 1);
  column.addWidget(group);
}

void tform_graphset::create_axis_group(QBoxLayout& column) {
  auto* group = new QGroupBox(QStringLiteral("Axis"), this);
  auto* form = new QFormLayout(group);
  xmin_edit = add_edit(this, "xmin_edit", "Xscale min value");
  xmax_edit = add_edit(this, "xmax_edit", "Xscale max value");
  ymin_edit = add_edit(this, "ymin_edit", "Yscale min value");
  ymax_edit = add_edit(this, "ymax_edit", "Yscale max value");
  xscale_check = add_check(this, "xscale_check", "Fix Xscale");
  yscale_check = add_check(this, "yscale_check", "Fix Yscale");
  // This box says the opposite of the stored flag: ticked means g.border is false. "Line off" and
  // g.line are related the same way, and both view_of and apply turn them round.
  bordoff_check = add_check(this, "bordoff_check", "Hide", "Hide axis");
  xlog_check = add_check(this, "xlog_check", "Log X axis", "Logarithmic X axis: values <= 0 are not drawn");
  ylog_check = add_check(this, "ylog_check", "Log Y axis", "Logarithmic Y axis: values <= 0 are not drawn");
  form->addRow(xscale_check);
  form->addRow(QStringLiteral("Xmin"), xmin_edit);
  form->addRow(QStringLiteral("Xmax"), xmax_edit);
  form->addRow(yscale_check);
  form->addRow(QStringLiteral("Ymin"), ymin_edit);
  form->addRow(QStringLiteral("Ymax"), ymax_edit);
  form->addRow(bordoff_check);
  auto* logs = new QHBoxLayout;
  logs->addWidget(xlog_check);
  logs->addWidget(ylog_check);
  form->addRow(logs);
  column.addWidget(group);
}

void tform_graphset::create_general_group(QBoxLayout& column) {
  auto* group = new QGroupBox(QStringLiteral("General"), this);
  auto* form = new QFormLayout(group);
  lineoff_check = add_check(this, "lineoff_check", "Line off", "Lines not displayed");
  gplus_check = add_check(this, "gplus_check", "Superimpose", "Superimpose graphics");
  grid_check = add_check(this, "grid_check", "Grid");
  black_and_white_check =
      add_check(this, "black_and_white_check", "Black&&White", "Black on white graphics");
  white_and_black_check =
      add_check(this, "white_and_black_check", "White&&Black", "White on black graphics");
  light_check = add_check(this, "light_check", "Light theme", "Dark colours on white (the classic look is navy)");
  skip_edit = add_edit(this, "skip_edit");
  for (QCheckBox* box : {lineoff_check, gplus_check, grid_check, black_and_white_check,
                         white_and_black_check, light_check})
    form->addRow(box);
  form->addRow(QStringLiteral("Skip"), skip_edit);
  column.addWidget(group);
  // The two monochrome modes exclude each other.
  connect(black_and_white_check, &QCheckBox::toggled, this, [this](bool on) {
    // Clearing the other box fires its own toggled signal with false, which does nothing, so the
    // pair cannot loop. Both may be off.
    if (on) white_and_black_check->setChecked(false);
  });
  connect(white_and_black_check, &QCheckBox::toggled, this, [this](bool on) {
    if (on) black_and_white_check->setChecked(false);
  });
}

// ---- fields ------------------------------------------------------------------------

QList<QLineEdit*> tform_graphset::edits() const {
  // The order is a contract with view_of: text i of a view belongs to edit i here. X is at 0, Y1
  // to Y4 at 1 to 4, Delta_distrib at 5, the scale limits at 6 to 9 and Skip at 10. A field added
  // in one place only would put texts in the wrong edits.
  return {vargraph_x_edit, vargraph_y_edit[1], vargraph_y_edit[2], vargraph_y_edit[3],
          vargraph_y_edit[4], d_distrib_edit, xmin_edit, xmax_edit, ymin_edit, ymax_edit,
          skip_edit};
}

QList<QCheckBox*> tform_graphset::checks() const {
  // The same contract holds for view.checks: light_check is at index 16 here and its flag must
  // stay at 16 in view_of.
  return {distrib_check, distrib0_check, minmax_check, sigma_check, scatter_check,
          regress_check, xscale_check, yscale_check, bordoff_check, lineoff_check,
          gplus_check, grid_check, black_and_white_check, white_and_black_check,
          xlog_check, ylog_check, light_check};
}

// Builds what the dialog would show for g without touching a widget, so activated can make the
// comparison while the user's typing stays in place.
graphset_view tform_graphset::view_of(const graph_data& g) const {
  const engine& e = main_.eng();
  graphset_view view;
  view.texts << var_name(e, g.x_var);
  for (int32_t k = 1; k <= graph_y_slots; ++k) view.texts << var_name(e, g.y_vars[k]);
  view.texts << two_decimals(g.delta_distrib) << two_decimals(g.x_scale.min)
             << two_decimals(g.x_scale.max) << two_decimals(g.y_scale.min)
             << two_decimals(g.y_scale.max) << QString::number(g.skip);
  view.checks = {g.distribution, g.include_zero, g.min_max,     g.two_sigma,   g.scatter,
                 g.regression,   g.x_scale.fixed, g.y_scale.fixed, !g.border, !g.line,
                 g.superimpose,  g.grid,         g.black_white, g.white_black,
                 g.x_log,        g.y_log,        g.light};
  // A slot without a variable keeps a default QColor, which is invalid; show_colour and apply both
  // read that as no colour.
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) view.colours[static_cast<size_t>(k)] = qcolour(g.y_colours[k]);
  return view;
}

void tform_graphset::show_view(const graphset_view& view) {
  const QList<QLineEdit*> fields = edits();
  for (qsizetype i = 0; i < fields.size(); ++i) fields[i]->setText(view.texts[i]);
  const QList<QCheckBox*> boxes = checks();
  for (qsizetype i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(view.checks[i]);
  for (int k = 1; k <= graph_y_slots; ++k) show_colour(k, view.colours[static_cast<size_t>(k)]);
  shown_ = view;
}

void tform_graphset::show_colour(int slot, const QColor& colour) {
  colours_[static_cast<size_t>(slot)] = colour;
  QPushButton& button = *color_y_button[static_cast<size_t>(slot)];
  // An empty Y's button shows the theme's own button colour.
  button.setStyleSheet(colour.isValid() ? QStringLiteral("background-color: %1").arg(colour.name())
                                        : QString());
}

void tform_graphset::fill() { show_view(view_of(window_.data())); }

// Reloading at each activation would wipe what the user has typed but not applied. The fields are
// filled again only when the graph's own settings differ from those last shown, and then pending
// entries are replaced.
void tform_graphset::activated() {
  if (view_of(window_.data()) != shown_) fill();
}

void tform_graphset::color_buttonClick(int slot) {
  // An empty slot has no valid colour to start from, so the chooser opens on white. The choice
  // stays in the dialog until apply copies it.
  const QColor current = colours_[static_cast<size_t>(slot)];
  const QColor chosen = choose_colour_(current.isValid() ? current : QColor(Qt::white), this);
  if (chosen.isValid()) show_colour(slot, chosen);
}

// ---- Apply ---------------------------------------------------------------------------

bool tform_graphset::read_real(const QLineEdit& edit, real stored, real& value) const {
  // Fields show rounded numbers, so reading an untouched one back would lose digits: 1.23456 shown
  // as 1.23 would become 1.23. If the text is still the one shown, and the stored value still
  // rounds to it, the stored value is returned whole. If the graph's value has changed since, the
  // last test fails and the text is read as typed.
  const qsizetype at = edits().indexOf(const_cast<QLineEdit*>(&edit));
  if (at >= 0 && edit.text() == shown_.texts[at] && two_decimals(stored) == shown_.texts[at]) {
    value = stored;
    return true;
  }
  return field_real(edit, value);
}

bool tform_graphset::read_scale(const QCheckBox& fixed, const QLineEdit& min_edit,
                                const QLineEdit& max_edit, const graph_scale& stored, char axis,
                                graph_scale& scale) {
  // Starts as a copy of the stored scale, so an unfixed axis keeps its limits and its two fields
  // are not even read; nonsense in them cannot block Apply.
  scale = stored;
  scale.fixed = fixed.isChecked();
  if (!scale.fixed) return true;
  const QString name = QString(QChar::fromLatin1(axis));
  if (!read_real(min_edit, stored.min, scale.min))
    return refuse(name + QStringLiteral("min: real value expected"));
  if (!read_real(max_edit, stored.max, scale.max))
    return refuse(name + QStringLiteral("max: real value expected"));
  if (scale.min >= scale.max)
    return refuse(name + QStringLiteral("scale: ") + name + QStringLiteral("min >= ") + name +
                  QStringLiteral("max"));
  return true;
}

// Nothing in the graph changes until the checks have passed, so a refusal leaves the old settings
// whole. Their order decides which message appears when several fields are wrong: X first, then
// the Y names, Delta_distrib, the scales, a missing Y and Skip.
bool tform_graphset::apply() {
  const engine& e = main_.eng();
  const graph_data& now = window_.data();
  const std::string x_name = field_name(*vargraph_x_edit);
  if (x_name.empty()) return refuse(QStringLiteral("X-variable expected"));
  const int32_t x = find_var_text(e, x_name);
  if (x == 0) return refuse(QStringLiteral("X-variable unknown"));
  // The Y variables named, with the colour slot each field belongs to.
  std::vector<std::pair<int32_t, int>> ys;
  for (int k = 1; k <= graph_y_slots; ++k) {
    const std::string name = field_name(*vargraph_y_edit[static_cast<size_t>(k)]);
    if (name.empty()) continue;
    const int32_t var = find_var_text(e, name);
    if (var == 0) return refuse(QStringLiteral("Y%1-variable unknown").arg(k));
    ys.emplace_back(var, k);
  }
  const bool distribution = distrib_check->isChecked();
  const bool include_zero = distrib0_check->isChecked();
  real delta = now.delta_distrib;
  if (distribution || include_zero) {
    if (!read_real(*d_distrib_edit, now.delta_distrib, delta))
      return refuse(QStringLiteral("Delta_distrib: real value expected"));
    // Distributions divide by the class width.
    if (delta <= 0) return refuse(QStringLiteral("Delta_distrib: positive real value expected"));
  }
  graph_scale x_scale, y_scale;
  if (!read_scale(*xscale_check, *xmin_edit, *xmax_edit, now.x_scale, 'X', x_scale)) return false;
  if (!read_scale(*yscale_check, *ymin_edit, *ymax_edit, now.y_scale, 'Y', y_scale)) return false;
  if (ys.empty()) return refuse(QStringLiteral("Y-variable expected"));
  int32_t skip = 0;
  if (!field_integer(*skip_edit, skip)) {
    if (negative_integer(*skip_edit)) return refuse(QStringLiteral("Skip: non negative integer expected"));
    return refuse(QStringLiteral("Skip: integer expected"));
  }
  // A run in progress is drawing with the present settings.
  if (main_.refuse_when_busy()) return false;

  // The view settings show on the last picture at once, as the View menu's
  // do; it is drawn again before the other settings change, since those
  // (new variables, say) belong to the next picture.
  const graph_data& view = window_.data();
  if (xlog_check->isChecked() != view.x_log || ylog_check->isChecked() != view.y_log)
    window_.set_log_axes(xlog_check->isChecked(), ylog_check->isChecked());
  if (light_check->isChecked() != view.light) window_.set_light_theme(light_check->isChecked());

  graph_data& g = window_.data();
  g.x_var = x;
  // The Y variables named move to the front in their order; slot k keeps
  // the colour of button k (a palette colour when the button had none).
  for (int32_t k = 1; k <= graph_y_slots; ++k) {
    const size_t at = static_cast<size_t>(k);
    // With Y1 blank, Y2 = a and Y4 = b, ys has two entries: slot 1 gets a, slot 2 gets b, and
    // slots 3 and 4 get 0.
    const bool named = at <= ys.size();
    g.y_vars[k] = named ? ys[at - 1].first : 0;
    // An emptied slot keeps its old colour in the graph data; view_of ignores the colour of a slot
    // whose variable is 0.
    if (!named) continue;
    const QColor button = colours_[at];
    g.y_colours[k] = button.isValid() ? graph_colour_of(button)
                                      : palette_colour(palette_index_of(g.y_vars[k]));
  }
  g.distribution = distribution;
  g.include_zero = include_zero;
  if (distribution || include_zero) g.delta_distrib = delta;
  g.x_scale = x_scale;
  g.y_scale = y_scale;
  g.line = !lineoff_check->isChecked();
  g.superimpose = gplus_check->isChecked();
  g.grid = grid_check->isChecked();
  g.border = !bordoff_check->isChecked();
  g.black_white = black_and_white_check->isChecked();
  // Black on white wins if both boxes are ticked, so at most one of the two flags is set here.
  g.white_black = white_and_black_check->isChecked() && !g.black_white;
  g.min_max = minmax_check->isChecked();
  g.two_sigma = sigma_check->isChecked();
  g.scatter = scatter_check->isChecked();
  g.regression = regress_check->isChecked();
  g.skip = skip;
  status(e, g);
  window_.show_status();
  // Shows the graph as it now stands, with the Y names moved up and the numbers in their display
  // form, and renews shown_ so that the next activation finds no difference.
  fill();
  return true;
}

}  // namespace kav
