// The run-settings dialog (caption "RUN SETTINGS"): the time steps and
// sampling interval of a run, the random generator seed, and the time
// steps, trajectories and thresholds of a Monte Carlo run. A changed seed
// initialises the models, as «init seed» does.
#pragma once

#include "gsettings.h"

class QLineEdit;

namespace kav {

class window_port;

class tform_runset final : public settings_dialog {
  Q_OBJECT
 public:
  explicit tform_runset(window_port& main);

  void fill() override;
  bool apply() override;
  QString stored_settings() const override;

  QLineEdit* nb_cycle_edit = nullptr;
  QLineEdit* dt_texte_edit = nullptr;
  QLineEdit* graine_edit = nullptr;
  QLineEdit* nb_cycle_carlo_edit = nullptr;
  QLineEdit* nb_traj_carlo_edit = nullptr;
  QLineEdit* ext_carlo_edit = nullptr;
  QLineEdit* esc_carlo_edit = nullptr;

 private:
  window_port& main_;
};

}  // namespace kav
