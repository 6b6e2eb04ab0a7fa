// The variables grid (caption "VARIABLES"): every variable with its initial
// value, current value and expression, in evaluation order or in
// alphabetic order (a click on status panel 2 switches). An Expression cell
// can be edited; the edit is held as the pending change until Return
// applies it with change_variable (any other key drops it).
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace kav {

struct engine;
class window_port;

// The variables in evaluation order: the time variable; the parameters
// (a number constant, not computed by a relation, not a vector entry) in
// table order; each model's variables in model order; the variables of the
// relations outside models; the other computed variables in update order;
// any variable still missing, in table order.
std::vector<int32_t> variables_in_evaluation_order(const engine& e);
// The variables sorted by name (ascending bytes).
std::vector<int32_t> variables_in_alphabetic_order(const engine& e);

class tform_view_variables final : public QWidget {
  Q_OBJECT
 public:
  explicit tform_view_variables(window_port& main);

  // Rows := the variables in the chosen order, then the status panels.
  void fill();
  // Switches between evaluation and alphabetic order and refreshes.
  void switch_order();
  bool alphabetic() const { return alphabetic_; }
  // Gives the variable the expression of the text; after a syntax error
  // (reported by the reader) nothing changes. True when it changed.
  bool change_variable(int32_t var, const std::string& text);
  // Return in the grid: the pending change, if any, is applied.
  void apply_pending();

  QTableWidget& grid() { return *StringGrid1; }
  QString status_panel(int panel) const;
  int32_t pending_variable() const { return pending_var_; }
  const std::string& pending_text() const { return pending_text_; }

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void expression_edited(QTableWidgetItem* item);
  void clear_pending();
  void status();

  window_port& main_;
  QTableWidget* StringGrid1 = nullptr;
  std::array<QLabel*, 4> StatusBar1{};
  std::vector<int32_t> rows_;  // the variable of each row
  bool alphabetic_ = false;
  bool filling_ = false;
  int32_t pending_var_ = 0;
  std::string pending_text_;
};

}  // namespace kav
