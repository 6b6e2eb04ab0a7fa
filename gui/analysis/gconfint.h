// The two confidence-interval dialogs: "CONFIDENCE INTERVAL" takes a
// standard deviation for every entry of the current matrix (the editable
// grid stringgrid_sigma); "CONFIDENCE INTERVAL 2" takes standard deviations
// of up to 20 model variables (the editable grid stringgrid_dempar, read
// when "OK" is pressed). Both show lambda, sigma_lambda, the interval
// lambda -/+ z sigma_lambda and its confidence level (jmatrix_confint); z
// is typed in edit_z_alpha and the matrix in Edit_mat (Return). They
// recompute on activation and after every change; a computation that
// stops leaves the labels as they were. A text that is no number is
// refused with the field's message and the value held stays. Errors are
// boxes "Confidence Interval - " or "Confidence Interval 2 - " + message.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ganalysis.h"
#include "jmatrix_confint.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace kav {

// What both dialogs share: the current matrix, z, the result labels and
// the z and matrix edits.
class tform_confint_base : public tform_analysis {
  Q_OBJECT
 public:
  tform_confint_base(analysis_port& main, const QString& caption, const QRect& design,
                     std::string_view prefix);

  int32_t current_matrix() const { return matrix_; }
  real z() const { return z_; }

  // Activation: the grid filled from the dialog's state, then the
  // computation.
  virtual void run_confint() = 0;
  // Return in Edit_mat: the named matrix becomes current (another name is
  // refused and the current name shown again).
  void select_matrix();
  // Return in edit_z_alpha: z takes the typed number.
  void set_z();

 protected:
  void reset_state() override;
  void activated() override { run_confint(); }
  // The dialog's state for a newly selected matrix.
  virtual void matrix_selected() {}

  // The top row (Matrix, edit) and, below the caller's grid, the labels
  // and the z edit.
  void create_top(QBoxLayout& layout);
  void create_results(QBoxLayout& layout);
  void show_result(const confint_result& r);
  void show_z();
  void confint_error(std::string_view message);
  // False, with the "No matrix-type model" box and Edit_mat emptied, when
  // there is no current matrix.
  bool has_matrix();

  int32_t matrix_ = 0;
  real z_ = 1;
  std::string_view prefix_;

  QLineEdit* Edit_mat = nullptr;
  QLabel* label_lambda = nullptr;
  QLabel* label_sigma_lambda = nullptr;
  QLabel* label_lambda_plus = nullptr;
  QLabel* label_lambda_moins = nullptr;
  QLabel* label_confidence = nullptr;
  QLineEdit* edit_z_alpha = nullptr;

 private:
  void reset_captions();
};

class tform_confint final : public tform_confint_base {
  Q_OBJECT
 public:
  explicit tform_confint(analysis_port& main);

  // sigma(i, j), rows 1..n.
  const result_matrix& sigmas() const { return sigma_; }
  void run_confint() override;

 protected:
  void reset_state() override;
  void matrix_selected() override;

 private:
  void cell_edited(QTableWidgetItem* item);
  // Reads the cells back into sigma and computes.
  void compute();

  result_matrix sigma_;
  bool filling_ = false;  // the grid is being written by the dialog
  QTableWidget* stringgrid_sigma = nullptr;
};

class tform_confint2 final : public tform_confint_base {
  Q_OBJECT
 public:
  explicit tform_confint2(analysis_port& main);

  const std::vector<confint_parameter>& parameters() const { return parameters_; }
  void run_confint() override;
  // "OK": the parameters typed in the grid replace the list.
  void read_parameters();

 protected:
  void reset_state() override;

 private:
  void fill_grid();
  void compute();

  std::vector<confint_parameter> parameters_;
  QTableWidget* stringgrid_dempar = nullptr;
};

}  // namespace kav
