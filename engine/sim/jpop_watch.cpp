// Populations that become subnormal, infinite or NaN during a run.
#include "jpop_watch.h"

#include <cmath>
#include <string>

#include "jengine.h"
#include "jrun.h"

namespace kav {

namespace {

void say_unsound(engine& e, int32_t m, int32_t t) {
  const model_record& model = e.st.models[m];
  const char* label = e.program == program_kind::kavc ? "Model " : "MODEL ";
  const char* kind = population_kind_text(kind_of_population(model.pop));
  e.out->write_line(label + name_text(e, model.name) + " -> pop became " + kind + " at [t = " +
                    std::to_string(t) + "]");
}

}  // namespace

bool is_sound_population(real pop) {
  // Zero passes because the growth-rate code counts its logarithm as 0; a negative normal value
  // passes too.
  const int kind = std::fpclassify(pop);
  return kind == FP_ZERO || kind == FP_NORMAL;
}

population_kind kind_of_population(real pop) {
  if (is_sound_population(pop)) return population_kind::sound;
  // Zero and normal values have already returned, so once NaN and infinity are ruled out only
  // subnormal is left.
  if (std::isnan(pop)) return population_kind::nan;
  if (std::isinf(pop)) return population_kind::infinite;
  return population_kind::subnormal;
}

const char* population_kind_text(population_kind kind) {
  switch (kind) {
    case population_kind::subnormal: return "subnormal";
    case population_kind::infinite: return "infinite";
    case population_kind::nan: return "NaN";
    case population_kind::sound: break;
  }
  return "";
}

population_watch sound_population_watch() {
  population_watch watch;
  // Times start at 0, so -1 marks "not yet"; the zeros of a fresh array would read as unsound at
  // time 0 and blank the growth rates.
  watch.unsound_at.fill(-1);
  return watch;
}

population_watch start_population_watch(engine& e) {
  population_watch watch = sound_population_watch();
  const int32_t t = current_time(e);
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const real pop = e.st.models[m].pop;
    watch.previous[m] = pop;
    if (is_sound_population(pop)) continue;
    // This flag lasts the whole run: watch_populations then skips the model, even if its
    // population becomes sound again.
    watch.unsound_start[m] = true;
    if (t == 0) say_unsound(e, m, t);
  }
  return watch;
}

void watch_populations(engine& e, population_watch& watch) {
  for (int32_t m = 1; m <= e.st.model_nb; ++m) {
    const real pop = e.st.models[m].pop;
    // Only the first unsound step counts. If a population is normal at t = 7 and infinite at t =
    // 8, unsound_at becomes 8 and sound_pop keeps the value of t = 7.
    if (!watch.unsound_start[m] && watch.unsound_at[m] < 0 && !is_sound_population(pop)) {
      watch.unsound_at[m] = current_time(e);
      watch.sound_pop[m] = watch.previous[m];
      say_unsound(e, m, current_time(e));
    }
    // Comes after the test, which still needs the value of the step before.
    watch.previous[m] = pop;
  }
}

}  // namespace kav
