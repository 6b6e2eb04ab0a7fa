// The stochastic sensitivities dialog (caption "STOCHASTIC SENSITIVITIES"):
// the model is run forward for a number of time steps and the
// sensitivities and elasticities of each step's dominant eigenvalue are
// averaged, to every entry or to one variable. Unlike the other analysis
// dialogs its edits are read only when "Run" is pressed; "Init"
// initialises the model as the Init action does. A run moves the model;
// it handles the window events and the break key after every step, like
// every run of kav. Errors are boxes "Stochastic sensitivities - " +
// message.
#pragma once

#include <cstdint>

#include "ganalysis.h"
#include "jmatrix_sens.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kav {

struct stochastic_result;

// The sink of the stochastic sensitivities' driver: the means fill the
// edits and grids.
class tform_stocsensib final : public tform_analysis, private stochastic_sink {
  Q_OBJECT
 public:
  explicit tform_stocsensib(analysis_port& main);

  int32_t current_matrix() const { return matrix_; }
  int32_t current_variable() const { return variable_; }
  int32_t time_steps() const { return steps_; }

  // "Run": the edits are checked, then the run goes with the dialog's
  // matrix, variable and number of time steps.
  void button_runClick();
  // "Init": the model back at time 0, and the eigenvector routines' start
  // vectors restarted.
  void button_initClick();

 protected:
  void reset_state() override;
  void activated() override;

 private:
  void create_components();
  // The edits from the dialog's state.
  void show_state();
  // Takes each valid edit into the dialog's state; false at the first
  // refused one (its previous value shown again).
  bool check_edits();
  void stochastic(const stochastic_result& r) override;

  int32_t matrix_ = 0;
  int32_t variable_ = 0;
  int32_t steps_ = 100;

  QLineEdit* Edit_mat = nullptr;
  QLineEdit* Edit_sens_x = nullptr;
  QLineEdit* Edit_lambda_moy = nullptr;
  QLineEdit* Edit_sens_x_tot = nullptr;
  QLineEdit* Edit_elas_x_tot = nullptr;
  QLineEdit* edit_nb_cyc = nullptr;
  QTableWidget* StringGrid_sens = nullptr;
  QTableWidget* StringGrid_elas = nullptr;
  QPushButton* button_run = nullptr;
  QPushButton* button_init = nullptr;
};

}  // namespace kav
