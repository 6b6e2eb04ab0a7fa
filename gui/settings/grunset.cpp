/*
 * Builds the run settings form, fills it from the engine and writes checked values back. fill()
 * and stored_settings() read the same engine values: one formats them for the fields, the other
 * for the comparison by which the base class decides on a refill. apply() parses into local
 * variables and asks last whether a run is in progress, so a refusal leaves the engine untouched.
 * The seed is shifted by seed_offset on its way to the field and shifted back when stored, so the
 * two places must change together.
 */
#include "grunset.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <limits>

#include "gwindow_port.h"
#include "jengine.h"
#include "jnumber.h"
#include "jutil.h"

namespace kav {

namespace {
const QRect runset_design(400, 90, 482, 214);
// The seed shown to the user is the base seed minus this.
constexpr int32_t seed_offset = 1617;

QString fixed_qtext(real x, int decimals) { return QString::fromStdString(fixed_number_text(x, decimals, 1)); }

// addRow() puts the edit under the group box that carries the form, so Qt deletes it with that
// box. The caller keeps a plain pointer that must not outlive the dialog.
QLineEdit* add_field(QFormLayout& form, QWidget* owner, const char* name, const char* label) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromLatin1(name));
  form.addRow(QString::fromLatin1(label), edit);
  return edit;
}
}  // namespace

// The edits are created empty here; open_dialog() fills them through refill() before the window is
// shown. The main window's widget is the Qt parent and so owns the dialog.
tform_runset::tform_runset(window_port& main)
    : settings_dialog(QStringLiteral("Run settings - "), &main.owner_widget()), main_(main) {
  setWindowTitle(QStringLiteral("RUN SETTINGS"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("> Ctrl+Alt stops execution <"), this), 0, Qt::AlignHCenter);
  auto* groups = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* run_group = new QGroupBox(QStringLiteral("Run"), this);
  auto* run_form = new QFormLayout(run_group);
  nb_cycle_edit = add_field(*run_form, this, "nb_cycle_edit", "Number of time steps");
  dt_texte_edit = add_field(*run_form, this, "dt_texte_edit", "Dt text interp");
  auto* init_group = new QGroupBox(QStringLiteral("Init"), this);
  auto* init_form = new QFormLayout(init_group);
  graine_edit = add_field(*init_form, this, "graine_edit", "Random generator seed");
  left->addWidget(run_group);
  left->addWidget(init_group);
  auto* carlo_group = new QGroupBox(QStringLiteral("MonteCarlo"), this);
  auto* carlo_form = new QFormLayout(carlo_group);
  nb_cycle_carlo_edit = add_field(*carlo_form, this, "nb_cycle_carlo_edit", "Number of time steps");
  nb_traj_carlo_edit = add_field(*carlo_form, this, "nb_traj_carlo_edit", "Number of trajectories");
  ext_carlo_edit = add_field(*carlo_form, this, "ext_carlo_edit", "Extinction threshold");
  esc_carlo_edit = add_field(*carlo_form, this, "esc_carlo_edit", "Escape threshold");
  groups->addLayout(left);
  groups->addWidget(carlo_group);
  layout->addLayout(groups);
  add_buttons(*layout);
  place_window(*this, runset_design);
}

void tform_runset::fill() {
  const engine& e = main_.eng();
  const run_settings& rs = e.settings;
  nb_cycle_edit->setText(QString::number(rs.run_steps));
  dt_texte_edit->setText(QString::number(rs.sample_interval));
  // Inverse of the shift in apply(): a base seed of 1618 is shown as 1, and 1622 as 5.
  graine_edit->setText(QString::number(e.rng.base_seed - seed_offset));
  nb_cycle_carlo_edit->setText(QString::number(rs.carlo_steps));
  nb_traj_carlo_edit->setText(QString::number(rs.carlo_trajectories));
  ext_carlo_edit->setText(fixed_qtext(rs.ext_threshold, 1));
  esc_carlo_edit->setText(fixed_qtext(rs.esc_threshold, 0));
}

// The thresholds are written with 21 digits here, against 1 and 0 decimals in fill(), so a change
// that the rounded fields would hide, such as 1.01 to 1.02, still counts as a change. The base
// seed goes in without the shift, since a constant difference does not matter for a comparison.
QString tform_runset::stored_settings() const {
  const engine& e = main_.eng();
  const run_settings& rs = e.settings;
  return QStringList{QString::number(rs.run_steps), QString::number(rs.sample_interval),
                     QString::number(e.rng.base_seed), QString::number(rs.carlo_steps),
                     QString::number(rs.carlo_trajectories), QString::fromStdString(general_number_text(rs.ext_threshold, 21)),
                     QString::fromStdString(general_number_text(rs.esc_threshold, 21))}
      .join(QLatin1Char(' '));
}

bool tform_runset::apply() {
  int32_t steps = 0, interval = 0, seed = 0, carlo_steps = 0, trajectories = 0;
  long double extinction = 0, escape = 0;
  // The range test runs only after a successful read, so it never judges the initial 0 of a field
  // that could not be parsed.
  if (!field_integer(*nb_cycle_edit, steps) || steps < 1)
    return refuse(QStringLiteral("Number of time steps: positive integer expected"));
  if (!field_integer(*dt_texte_edit, interval) || interval < 1)
    return refuse(QStringLiteral("Sampling interval for text interp: positive integer expected"));
  // A seed whose base would leave the integer range is refused, as «init»
  // refuses it.
  if (!field_integer(*graine_edit, seed) || seed > std::numeric_limits<int32_t>::max() - seed_offset)
    return refuse(QStringLiteral("Random generator seed: positive integer expected"));
  if (!field_integer(*nb_cycle_carlo_edit, carlo_steps) || carlo_steps < 1)
    return refuse(QStringLiteral("Number of time steps MonteCarlo: positive integer expected"));
  if (!field_integer(*nb_traj_carlo_edit, trajectories) || trajectories < 1)
    return refuse(QStringLiteral("Number of trajectories MonteCarlo: positive integer expected"));
  if (!field_real(*ext_carlo_edit, extinction) || extinction <= 0)
    return refuse(QStringLiteral("Extinction threshold MonteCarlo: positive number expected"));
  if (!field_real(*esc_carlo_edit, escape) || escape <= 0)
    return refuse(QStringLiteral("Escape threshold MonteCarlo: positive number expected"));
  // Equal thresholds are refused too: the escape threshold must lie strictly above the extinction
  // threshold.
  if (escape <= extinction) return refuse(QStringLiteral("Escape threshold <= extinction threshold"));
  // The settings of a run in progress stay as they are until it ends.
  if (main_.refuse_when_busy()) return false;

  // From here on nothing is refused, so the values are stored as one consistent set.
  engine& e = main_.eng();
  run_settings& rs = e.settings;
  rs.run_steps = steps;
  rs.sample_interval = interval;
  rs.carlo_steps = carlo_steps;
  rs.carlo_trajectories = trajectories;
  rs.ext_threshold = extinction;
  rs.esc_threshold = escape;
  // An unchanged seed skips the initialisation, so applying a new number of steps alone keeps the
  // present state of the models.
  if (seed != e.rng.base_seed - seed_offset) {
    // A typed 0 counts as 1 and gives base seed 1618; 5 gives 1622. The largest seed let through
    // above is 2147482030, whose base is exactly the int32_t maximum.
    e.rng.base_seed = seed == 0 ? seed_offset + 1 : seed + seed_offset;
    // Both seeds are in place before the models are initialised, so the initialisation already
    // runs under the new seed.
    e.rng.current_seed = e.rng.base_seed;
    main_.initialise_models();
  }
  return true;
}

}  // namespace kav
