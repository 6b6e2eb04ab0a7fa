// The sensitivities dialog (caption "SENSITIVITIES"): lambda of the current
// matrix, and the sensitivities and elasticities of lambda either to every
// entry or, when a variable is named, the contributions of every entry to
// the sensitivity to that variable with its totals. It shows the engine's
// sensitivity_result, the same the sensitivity command writes, recomputed
// on every activation and after Return in Edit_mat (a matrix) or
// Edit_sens_x (a variable; empty for the entries). Errors are boxes
// "Sensitivities - " + message.
#pragma once

#include <cstdint>

#include "ganalysis.h"
#include "jmatrix_sens.h"

class QGridLayout;
class QLineEdit;
class QTableWidget;

namespace kav {

// The upper part that the sensitivities and the stochastic sensitivities
// dialogs share: matrix and lambda edits, the variable with its totals, and
// the two grids, in rows 0 to 3 of a grid layout.
struct sensitivity_components {
  QGridLayout* layout = nullptr;
  QLineEdit* Edit_mat = nullptr;
  QLineEdit* Edit_lambda = nullptr;  // "Lambda", or "Mean Lambda"
  QLineEdit* Edit_sens_x = nullptr;
  QLineEdit* Edit_sens_x_tot = nullptr;
  QLineEdit* Edit_elas_x_tot = nullptr;
  QTableWidget* StringGrid_sens = nullptr;
  QTableWidget* StringGrid_elas = nullptr;
};

// Lays those components out on the dialog; the lambda edit and its label
// take the names and caption given.
sensitivity_components make_sensitivity_components(QWidget* dialog, const char* lambda_label,
                                                   const char* lambda_caption,
                                                   const char* lambda_edit);

// The sink of the sensitivity driver: the result fills the edits and grids.
class tform_sensib final : public tform_analysis, private sensitivity_sink {
  Q_OBJECT
 public:
  explicit tform_sensib(analysis_port& main);

  int32_t current_matrix() const { return matrix_; }
  int32_t current_variable() const { return variable_; }
  // Computes and shows the sensitivities of the current matrix to its
  // entries or to the current variable.
  void run_sensitivities();
  void select_matrix();
  void select_variable();

 protected:
  void reset_state() override;
  void activated() override { run_sensitivities(); }

 private:
  void create_components();
  void sensitivities(const sensitivity_result& r) override;

  int32_t matrix_ = 0;
  int32_t variable_ = 0;

  QLineEdit* Edit_mat = nullptr;
  QLineEdit* Edit_lambda = nullptr;
  QLineEdit* Edit_sens_x = nullptr;
  QLineEdit* Edit_sens_x_tot = nullptr;
  QLineEdit* Edit_elas_x_tot = nullptr;
  QTableWidget* StringGrid_sens = nullptr;
  QTableWidget* StringGrid_elas = nullptr;
};

}  // namespace kav
