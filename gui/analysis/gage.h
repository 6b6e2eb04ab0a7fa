// The age-from-stage dialog (caption "AGE"): for a Leslie, extended Leslie
// or size-classified matrix, the means and variances of six durations per
// stage (jmatrix_age) in one grid, under six panels that head its column
// pairs. The current matrix is named in edit_mat (Return); the dialog
// recomputes on activation. A figure that does not exist (a stay that
// never ends) shows "undefined". Errors are boxes "Age - " + message;
// after an error the grid keeps its rows.
#pragma once

#include <array>
#include <cstdint>

#include "ganalysis.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kav {

class tform_age final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_age(analysis_port& main);

  int32_t current_matrix() const { return matrix_; }
  // The analysis of the current matrix, shown in the grid.
  void run_age();
  // Return in edit_mat: the named matrix becomes current and is analysed;
  // another name is refused and the current name shown again.
  void select_matrix();

 protected:
  void reset_state() override;
  void activated() override { run_age(); }

 private:
  void create_components();
  void fit_grid();

  int32_t matrix_ = 0;

  QLineEdit* edit_mat = nullptr;
  QLineEdit* edit_lambda = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QWidget* stage_head = nullptr;            // above the stage column
  std::array<QLabel*, 6> panel_labels{};  // panel_x .. panel_l
};

}  // namespace kav
