// The text-settings dialog (caption "TEXT SETTINGS <n>") of one text
// window: its sampling interval Dt_text and its variables. The variable row
// has a column for the time variable (not editable) and one for each of the
// 18 variables a text window holds.
#pragma once

#include <array>

#include "gsettings.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kav {

class tform_text;

// Columns of the variable row: the time, then the variables.
inline constexpr int textset_columns = 19;

class tform_textset final : public settings_dialog {
  Q_OBJECT
 public:
  explicit tform_textset(tform_text& window);

  void fill() override;
  bool apply() override;
  QString stored_settings() const override;

  QLineEdit& interval_edit() { return *dt_text_edit; }
  QTableWidget& variable_row() { return *sg_vartext; }
  QString status_panel() const;

 private:
  tform_text& window_;
  QLineEdit* dt_text_edit = nullptr;
  QTableWidget* sg_vartext = nullptr;
  QLabel* StatusBar1 = nullptr;
};

}  // namespace kav
