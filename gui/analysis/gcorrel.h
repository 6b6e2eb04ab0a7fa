// The correlation dialog (caption "CORRELATION"): two variables, the number
// of time steps T and the number of values L (the lags). Run checks the
// entries and draws the lagged covariance of the two variables over T
// steps in graph window 1, from the model's current state; Init
// initialises the models as the main window's Init does. Errors are boxes
// "Correlation - " + message, after which the edit shows its last valid
// value.
#pragma once

#include <cstdint>

#include "ganalysis.h"

class QLineEdit;
class QPushButton;

namespace kav {

class tform_correl final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_correl(analysis_port& main);

  int32_t first_variable() const { return x1_; }
  int32_t second_variable() const { return x2_; }
  int32_t steps() const { return steps_; }
  int32_t lags() const { return lags_; }
  void init_correl();
  bool check_param();
  void run_correl();
  void button_runClick();
  void button_initClick();

 protected:
  void reset_state() override;
  void activated() override { init_correl(); }

 private:
  void create_components();
  bool refuse(QLineEdit& edit, const QString& valid, const char* message);

  int32_t x1_ = 0;
  int32_t x2_ = 0;
  int32_t steps_ = 400;
  int32_t lags_ = 100;

  QLineEdit* edit_x1 = nullptr;
  QLineEdit* edit_x2 = nullptr;
  QLineEdit* edit_nb_cycle = nullptr;
  QLineEdit* edit_nb_val = nullptr;
  QPushButton* button_run = nullptr;
  QPushButton* button_init = nullptr;
};

}  // namespace kav
