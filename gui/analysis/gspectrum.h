// The spectrum dialog (caption "SPECTRUM"): a variable and the exponent e
// of the number of values m = 2^e (2 <= e <= 13). Run checks the entries
// and draws the power spectrum of the variable in graph window 1, from the
// model's current state (Run again continues the trajectory); Init
// initialises the models as the main window's Init does. Errors are boxes
// "Spectrum - " + message, after which the edit shows its last valid value.
#pragma once

#include <cstdint>

#include "ganalysis.h"

class QLineEdit;
class QPushButton;

namespace kav {

class tform_spec final : public tform_analysis {
  Q_OBJECT
 public:
  explicit tform_spec(analysis_port& main);

  int32_t variable() const { return variable_; }
  int32_t exponent() const { return exponent_; }
  // The edits from the settings.
  void init_spectrum();
  // Reads the edits in order; false (after the box, the edit restored) at
  // the first refused entry.
  bool check_param();
  void run_spectrum();
  void button_runClick();
  void button_initClick();

 protected:
  void reset_state() override;
  void activated() override { init_spectrum(); }

 private:
  void create_components();

  int32_t variable_ = 0;
  int32_t exponent_ = 10;

  QLineEdit* edit_var = nullptr;
  QLineEdit* edit_expo = nullptr;
  QLineEdit* edit_nb_val = nullptr;
  QPushButton* button_run = nullptr;
  QPushButton* button_init = nullptr;
};

}  // namespace kav
