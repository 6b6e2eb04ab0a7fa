// Populations that stop being ordinary numbers during a run. A population
// that becomes subnormal (below the smallest normal extended real it no
// longer shrinks as the model says: it loses its digits and sticks near
// 1e-4950), infinite or NaN makes every growth rate computed across it
// meaningless. A run watches each model's population after every step; the
// first such time since the last initialisation is kept on the model with
// the population of the step before, said once ("Model x -> pop became
// subnormal at [t = n]"), and the growth rates end at the step before it.
#pragma once

#include <array>
#include <cstdint>

#include "jsymb.h"
#include "jtypes.h"

namespace kav {

struct engine;

// True for a value a growth rate can be computed from: zero or normal.
bool is_sound_population(real pop);

// Each model's population at the last step watched.
struct population_watch {
  std::array<real, max_models + 1> previous{};
};

// At the start of a run: a population already unsound and not yet noted is
// noted at the current time.
population_watch start_population_watch(engine& e);

// After a step: notes and says the models whose population has just become
// unsound; the watch moves on to this step.
void watch_populations(engine& e, population_watch& watch);

}  // namespace kav
