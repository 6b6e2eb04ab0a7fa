// The analysis dialogs of the main window: created once with the window,
// opened by their actions, reset after every successful compilation.
#include <QAction>

#include "gage.h"
#include "ganalysis.h"
#include "gconfint.h"
#include "gcorrel.h"
#include "ggraph.h"
#include "gkav.h"
#include "glandscape.h"
#include "glyap.h"
#include "gmulti.h"
#include "gprop.h"
#include "gsensib.h"
#include "gspectrum.h"
#include "gstocsensib.h"
#include "jengine.h"

namespace kav {

namespace {
// The dialog is a child window of the main window, which owns it.
template <typename Dialog>
void open_with(QAction* action, Dialog* dialog) {
  QObject::connect(action, &QAction::triggered, dialog, &tform_analysis::open_window);
}
}  // namespace

void tform_kav::create_dialogs() {
  open_with(properties, new tform_prop(*this));
  open_with(sensitivities, new tform_sensib(*this));
  open_with(stocsensib, new tform_stocsensib(*this));
  open_with(multisite, new tform_multi(*this));
  open_with(age, new tform_age(*this));
  open_with(confint, new tform_confint(*this));
  open_with(confint2, new tform_confint2(*this));
  open_with(landscape, new tform_landscape(*this));
  open_with(spectrum, new tform_spec(*this));
  open_with(correlation, new tform_correl(*this));
  open_with(lyapunov, new tform_lyap(*this));
}

// Graph window 1's first Y variable (0 when its Y slots are empty).
int32_t tform_kav::first_graph_variable() {
  const graph_data& g = graph_form(1).data();
  for (int32_t k = 1; k <= graph_y_slots; ++k)
    if (g.y_vars[k] != 0) return g.y_vars[k];
  return 0;
}

void tform_kav::add_analysis_dialog(tform_analysis& dialog) {
  analysis_dialogs_.push_back(&dialog);
}

bool tform_kav::begin_engine_work() {
  if (refuse_when_busy()) return false;
  ++busy_;
  return true;
}

void tform_kav::end_engine_work() { end_busy(); }

}  // namespace kav
