// The fitness-landscape dialog (caption "FITNESS LANDSCAPE"): a matrix, its
// dominant eigenvalue, two variables X and Y with their ranges. Exec draws
// the contour lines of lambda over the rectangle in graph window 1, and
// shows the smallest and largest lambda at its corners. Empty range edits
// take the command's range around the variable's current value.
//
// Activation shows lambda and checks the matrix; a matrix that changes
// from step to step (time-dependent, vector-dependent, random) or has a
// negative entry is refused by Exec as by the sens command, since a
// landscape of it would mean nothing. Errors are boxes "Landscape - " +
// message; a name or a number that is refused brings back the last valid
// entry, and nothing runs.
#pragma once

#include <cstdint>

#include "ganalysis.h"
#include "jlandscape.h"

class QLineEdit;
class QPushButton;

namespace kav {

class tform_landscape final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_landscape(analysis_port& main);

  const landscape_request& request() const { return request_; }
  // Lambda and the checks of the current matrix; false after the first
  // error box.
  bool check_matrix();
  void button_execClick();

 protected:
  void reset_state() override;
  void activated() override { check_matrix(); }

 private:
  void create_components();
  void show_ranges();
  bool read_names();
  bool read_ranges();
  bool read_bound(QLineEdit& edit, const char* message, real& bound);

  landscape_request request_;

  QLineEdit* edit_mat = nullptr;
  QLineEdit* edit_lambda = nullptr;
  QLineEdit* edit_x = nullptr;
  QLineEdit* edit_xmin = nullptr;
  QLineEdit* edit_xmax = nullptr;
  QLineEdit* edit_y = nullptr;
  QLineEdit* edit_ymin = nullptr;
  QLineEdit* edit_ymax = nullptr;
  QLineEdit* edit_lambdamin = nullptr;
  QLineEdit* edit_lambdamax = nullptr;
  QPushButton* button_exec = nullptr;
};

}  // namespace kav
