// The Lyapunov dialog (caption "LYAPUNOV EXPONENT"): a model, the number of
// time steps and the time lag. Run estimates the largest Lyapunov exponent
// from the model's current state and adds a row (step, estimate) to the
// table every `lag` steps; Runs without Init continue the trajectory and
// append rows, Init initialises the models and empties the table. Errors
// are boxes "Lyapunov - " + message, after which the edit shows its last
// valid value.
#pragma once

#include <cstdint>

#include "ganalysis.h"
#include "jtypes.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kav {

class tform_lyap final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_lyap(analysis_port& main);

  int32_t model() const { return model_; }
  int32_t steps() const { return steps_; }
  int32_t lag() const { return lag_; }
  QTableWidget& table() { return *StringGrid1; }
  // The edits from the settings; the table back to its header row.
  void init_lyap();
  // Adds the row of one report.
  void maj_lyap(int32_t step, real lambda);
  bool check_param();
  void run_lyap();
  void button_runClick();
  void button_initClick();

 protected:
  void reset_state() override;

 private:
  void create_components();
  void show_settings();
  void clear_rows();
  bool refuse(QLineEdit& edit, const QString& valid, const char* message);

  int32_t model_ = 1;
  int32_t steps_ = 1000;
  int32_t lag_ = 100;

  QLineEdit* edit_modele = nullptr;
  QLineEdit* edit_nb_cyc = nullptr;
  QLineEdit* edit_tlag = nullptr;
  QPushButton* button_run = nullptr;
  QPushButton* button_init = nullptr;
  QTableWidget* StringGrid1 = nullptr;
};

}  // namespace kav
