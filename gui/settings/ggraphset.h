// The graph-settings dialog (caption "GRAPHIC SETTINGS <n>") of one graph
// window: its X and Y variables with their colours, the distribution mode,
// the Monte Carlo spreads, the axes and the drawing flags. Apply stores
// them in the window and refreshes its status panels; the picture changes
// with the next one drawn, except for the log axes and the light theme
// (the View menu's settings, kept with the others here), which show on the
// last picture at once.
//
// Activating the dialog refills its fields only when the window's settings
// changed since they were last shown (a command, a compilation), so that
// returning from the colour dialog or an error box keeps what the user has
// typed and chosen. A bound shown rounded ("%1.2f") and left as shown keeps
// its exact stored value.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "gsettings.h"
#include "jgraph.h"

class QBoxLayout;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kav {

class tform_graph;
class window_port;

// What the dialog's fields show for a window's settings.
struct graphset_view {
  QStringList texts;                              // the edits, in dialog order
  QList<bool> checks;                             // the boxes, in dialog order
  std::array<QColor, graph_y_slots + 1> colours;  // slots 1..4; invalid: empty Y
  friend bool operator==(const graphset_view&, const graphset_view&) = default;
};

class tform_graphset final : public settings_dialog {
  Q_OBJECT
 public:
  // Asks for a colour starting from `initial`; an invalid colour cancels.
  using colour_chooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

  tform_graphset(window_port& main, tform_graph& window);

  void fill() override;
  bool apply() override;
  // Unused: activated() compares the whole view the fields show.
  QString stored_settings() const override { return {}; }

  // The colour dialog (QColorDialog unless replaced, e.g. by a test).
  void set_colour_chooser(colour_chooser chooser) { choose_colour_ = std::move(chooser); }
  // Colour button `slot` (1..4): asks for a colour and shows it.
  void color_buttonClick(int slot);
  // The colour button `slot` holds; invalid while it shows an empty Y.
  QColor button_colour(int slot) const { return colours_[static_cast<size_t>(slot)]; }
  tform_graph& window() { return window_; }

  QLineEdit* vargraph_x_edit = nullptr;
  std::array<QLineEdit*, graph_y_slots + 1> vargraph_y_edit{};  // slots 1..4
  std::array<QPushButton*, graph_y_slots + 1> color_y_button{};  // slots 1..4
  QCheckBox* distrib_check = nullptr;
  QCheckBox* distrib0_check = nullptr;
  QLineEdit* d_distrib_edit = nullptr;
  QCheckBox* minmax_check = nullptr;
  QCheckBox* sigma_check = nullptr;
  QCheckBox* scatter_check = nullptr;
  QCheckBox* regress_check = nullptr;
  QLineEdit* xmin_edit = nullptr;
  QLineEdit* xmax_edit = nullptr;
  QLineEdit* ymin_edit = nullptr;
  QLineEdit* ymax_edit = nullptr;
  QCheckBox* xscale_check = nullptr;
  QCheckBox* yscale_check = nullptr;
  QCheckBox* bordoff_check = nullptr;
  QCheckBox* lineoff_check = nullptr;
  QCheckBox* gplus_check = nullptr;
  QCheckBox* grid_check = nullptr;
  QCheckBox* black_and_white_check = nullptr;
  QCheckBox* white_and_black_check = nullptr;
  QCheckBox* xlog_check = nullptr;
  QCheckBox* ylog_check = nullptr;
  QCheckBox* light_check = nullptr;
  QLineEdit* skip_edit = nullptr;

 protected:
  void activated() override;

 private:
  void create_run_group(QBoxLayout& column);
  void create_distrib_group(QBoxLayout& column);
  void create_carlo_group(QBoxLayout& column);
  void create_axis_group(QBoxLayout& column);
  void create_general_group(QBoxLayout& column);
  QList<QLineEdit*> edits() const;
  QList<QCheckBox*> checks() const;
  graphset_view view_of(const graph_data& g) const;
  void show_view(const graphset_view& view);
  void show_colour(int slot, const QColor& colour);
  // A real field: its exact stored value while it still shows the text it
  // was filled with.
  bool read_real(const QLineEdit& edit, real stored, real& value) const;
  bool read_scale(const QCheckBox& fixed, const QLineEdit& min_edit, const QLineEdit& max_edit,
                  const graph_scale& stored, char axis, graph_scale& scale);

  window_port& main_;
  tform_graph& window_;
  colour_chooser choose_colour_;
  std::array<QColor, graph_y_slots + 1> colours_{};
  graphset_view shown_;  // what the fields were last filled with
};

}  // namespace kav
