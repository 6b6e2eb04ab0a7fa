// Populations that stop being ordinary numbers during a run. A population
// that becomes subnormal (below the smallest normal extended real it no
// longer shrinks as the model says: it loses its digits and sticks near
// 1e-4950), infinite or NaN makes every growth rate computed across it
// meaningless. A run watches each model's population after every step; the
// first such step is said once ("Model x -> pop became subnormal at
// [t = n]") and the run's growth rates end at the step before it. A run
// that starts from such a population has no sound rate to give at all.
#pragma once

#include <array>
#include <cstdint>

#include "jsymb.h"
#include "jtypes.h"

namespace kav {

struct engine;

// True for a value a growth rate can be computed from: zero or normal.
bool is_sound_population(real pop);

// What a population is, as far as growth rates go, and its word in the
// messages ("subnormal", "infinite", "NaN"; empty for a sound one).
enum class population_kind : uint8_t { sound, subnormal, infinite, nan };
population_kind kind_of_population(real pop);
const char* population_kind_text(population_kind kind);

// What a run saw of each model's population.
struct population_watch {
  std::array<real, max_models + 1> previous{};      // at the last step watched
  std::array<bool, max_models + 1> unsound_start{};  // unsound when the run began
  std::array<int32_t, max_models + 1> unsound_at{};  // first unsound time in the run, or -1
  std::array<real, max_models + 1> sound_pop{};      // the population at unsound_at - 1
};

// A watch in which every population stays sound: the growth rates as ever.
population_watch sound_population_watch();

// At the start of a run. A population unsound at time 0 is said then (at
// a later start it was said by the run in which it became so).
population_watch start_population_watch(engine& e);

// After a step: notes and says the models whose population has just become
// unsound; the watch moves on to this step.
void watch_populations(engine& e, population_watch& watch);

}  // namespace kav
