// Populations that become subnormal, infinite or NaN during a run.
#include "jpop_watch.h"

#include <cmath>
#include <string>

#include "jengine.h"
#include "jrun.h"

namespace kav {

namespace {

const char* unsound_kind(real pop) {
  if (std::isnan(pop)) return "NaN";
  if (std::isinf(pop)) return "infinite";
  return "subnormal";
}

// Notes model m unsound at time t, with the population of the step before,
// and says so once.
void note_unsound(engine& e, int32_t m, int32_t t, real before) {
  model_record& model = e.st.models[m];
  model.unsound_at = t;
  model.sound_pop = before;
  const char* label = e.program == program_kind::kavc ? "Model " : "MODEL ";
  e.out->write_line(label + name_text(e, model.name) + " -> pop became " + unsound_kind(model.pop) +
                    " at [t = " + std::to_string(t) + "]");
}

}  // namespace

bool is_sound_population(real pop) {
  const int kind = std::fpclassify(pop);
  return kind == FP_ZERO || kind == FP_NORMAL;
}

population_watch start_population_watch(engine& e) {
  population_watch watch;
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const model_record& model = e.st.models[m];
    watch.previous[m] = model.pop;
    if (model.unsound_at < 0 && !is_sound_population(model.pop))
      note_unsound(e, m, current_time(e), model.pop);
  }
  return watch;
}

void watch_populations(engine& e, population_watch& watch) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const model_record& model = e.st.models[m];
    if (model.unsound_at < 0 && !is_sound_population(model.pop))
      note_unsound(e, m, current_time(e), watch.previous[m]);
    watch.previous[m] = model.pop;
  }
}

}  // namespace kav
