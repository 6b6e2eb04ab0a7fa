// The windows the main window owns besides the editor: the six text
// windows, the run-settings dialog, the variables grid, the objects tree,
// the calculator and the About box, with the actions that open them.
#include <QAction>

#include "gabout.h"
#include "gcalc.h"
#include "gkav.h"
#include "grunset.h"
#include "gtext.h"
#include "gviewall.h"
#include "gviewvar.h"
#include "jeval_step.h"

namespace kav {

// Windows are numbered from 1 and stored from 0, here and in text_window. All are made at once, so
// text_window(n) needs no null check afterwards, and each is registered with front_ twice, as a
// run view and as a carlo view.
void tform_kav::create_text_windows() {
  for (int n = 1; n <= text_window_count; ++n) {
    auto& window = text_windows_[static_cast<std::size_t>(n - 1)];
    window = std::make_unique<tform_text>(n, *engine_, [this] { return refuse_when_busy(); }, this);
    front_.add_run_view(*window);
    front_.add_carlo_view(*window);
  }
}

void tform_kav::connect_window_actions() {
  connect(text_new, &QAction::triggered, this, &tform_kav::text_newExecute);
  connect(text_settings, &QAction::triggered, this, &tform_kav::text_settingsExecute);
  connect(run_settings, &QAction::triggered, this, &tform_kav::run_settingsExecute);
  // Both settings actions open the one dialog.
  connect(montecarlo_settings, &QAction::triggered, this, &tform_kav::run_settingsExecute);
  connect(view_variables, &QAction::triggered, this, &tform_kav::view_variablesExecute);
  connect(view_all, &QAction::triggered, this, &tform_kav::view_allExecute);
  connect(view_calculator, &QAction::triggered, this, &tform_kav::view_calculatorExecute);
  connect(helpabout, &QAction::triggered, this, &tform_kav::helpaboutExecute);
}

// The variables grid is filled only while visible, because view_variablesExecute fills it at each
// opening. The objects tree is brought up to date even when hidden, because view_allExecute fills
// it only when it is made.
void tform_kav::prepare_windows() {
  for (auto& window : text_windows_) window->init_text();
  if (view_all_) view_all_->init_viewall();
  if (view_variables_ && view_variables_->isVisible()) view_variables_->fill();
}

void tform_kav::objects_changed() {
  if (view_all_) view_all_->init_viewall();
}

tform_text& tform_kav::text_window(int n) { return *text_windows_[static_cast<std::size_t>(n - 1)]; }

int tform_kav::text_windows_shown() const {
  int shown = 0;
  for (const auto& window : text_windows_) shown += window->shown() ? 1 : 0;
  return shown;
}

// Takes the lowest-numbered window not shown, so a closed window is used again before a higher
// one. With all of them in use the user gets an error.
void tform_kav::text_newExecute() {
  for (auto& window : text_windows_) {
    if (window->shown()) continue;
    window->show_window();
    return;
  }
  commands_error(QStringLiteral("no more than %1 text windows").arg(text_window_count));
}

void tform_kav::text_settingsExecute() { text_window(1).text_settingsExecute(); }

void tform_kav::run_settingsExecute() {
  // Made at the first request and kept, as are the viewers and the calculator below.
  if (!runset_) runset_ = std::make_unique<tform_runset>(*this);
  runset_->open_dialog();
}

void tform_kav::view_variablesExecute() {
  if (!view_variables_) view_variables_ = std::make_unique<tform_view_variables>(*this);
  view_variables_->fill();
  view_variables_->show();
  view_variables_->raise();
  view_variables_->activateWindow();
}

void tform_kav::view_allExecute() {
  if (!view_all_) {
    view_all_ = std::make_unique<tform_view_all>(*this);
    view_all_->init_viewall();
  }
  view_all_->show();
  view_all_->raise();
  view_all_->activateWindow();
}

void tform_kav::view_calculatorExecute() {
  if (!calc_) calc_ = std::make_unique<tform_calc>(*this);
  calc_->show();
  calc_->raise();
  calc_->activateWindow();
}

void tform_kav::helpaboutExecute() {
  // A local object: exec() returns when the box is closed, and nothing is kept.
  tform_about about(this);
  about.exec();
}

void tform_kav::initialise_models() {
  // busy_ goes up before the engine changes and end_busy comes last, so the Init line is still
  // written inside the busy stretch.
  ++busy_;
  initialise(*engine_);
  front_.init_line(*engine_);
  end_busy();
}

}  // namespace kav
