// The properties dialog (caption "MATRIX PROPERTIES"): the classification
// of the current matrix in the "Matrix properties" labels, its eigenvalues
// and stable vectors in two grids with lambda, and the growth rate, damping
// ratio, period and demographic quantities in the "Demographic quantities"
// labels. It shows the results of the same engine steps that the property
// command writes (jmatrix, jmatrix_eigen, jmatrix_prop), recomputed on
// every activation and after a matrix is named in Edit_matrix (Return).
// Errors are boxes "Properties - " + message.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "ganalysis.h"
#include "jmatrix_prop.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kav {

// The dialog is the sink of the properties driver: each result fills its
// part of the window as it comes.
class tform_prop final : public tform_analysis, private properties_sink {
  Q_OBJECT
 public:
  explicit tform_prop(analysis_port& main);

  // The matrix the dialog analyses, 0 for none.
  int32_t current_matrix() const { return matrix_; }
  // The whole analysis of the current matrix, shown in the dialog.
  void run_properties();
  // Return in Edit_matrix: the named matrix becomes current and is
  // analysed; another name is refused and the current name shown again.
  void select_matrix();

 protected:
  void reset_state() override;
  void activated() override { run_properties(); }

 private:
  void create_components();
  void classified(const classification& c) override;
  void eigenvalues(const dominant_eigen& d) override;
  void vectors(const stable_vectors& sv) override;
  void demography_found(const demography& d) override;
  void show_classification(const classification& c);
  void show_general_demography(const demography& d);
  void reset_captions();

  int32_t matrix_ = 0;

  QLineEdit* Edit_matrix = nullptr;
  QLineEdit* edit_lambda = nullptr;
  QTableWidget* StringGrid_eigenval = nullptr;
  QTableWidget* StringGrid_eigenvec = nullptr;
  // The report's order: time dependent .. multisite.
  std::array<QLabel*, 11> class_labels{};
  // label_growth_rate, label_r, label_rho, label_p.
  std::array<QLabel*, 4> growth_labels{};
  // label_r0, label_t0, label_tc, label_tb, label_s, label_e, label_h,
  // label_phi, label_sigma2, label_gamma.
  std::array<QLabel*, 10> dem_labels{};
};

}  // namespace kav
