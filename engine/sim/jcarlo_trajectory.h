// The pieces of one Monte Carlo trajectory, shared by the loop on one
// thread (jcarlo) and the loop on several (jcarlo_parallel), so that both
// compute and add up a trajectory alike.
#pragma once

#include <array>
#include <cstdint>

#include "jcarlo.h"

namespace kav {

// A model's population at one sample of the time course, and whether it
// was extinct by then.
struct course_point {
  real pop = 0;
  bool extinct = false;
};

// The time-course samples of one trajectory. They join the run's sums when
// the trajectory ends, so that every sum grows trajectory by trajectory in
// trajectory order and a run broken off holds whole trajectories only.
struct trajectory_course {
  std::array<std::array<course_point, max_models + 1>, max_course_samples + 1> points{};
};

// Every observer's carlo_continues (all are asked); false when one says stop.
bool all_continue(engine& e, carlo_observers observers);

// Seed base + j - 1, time 0, and trajectory j's state cleared.
void start_trajectory(engine& e, trajectory_state& trajectory, int32_t j);

// Extinction and escape of every model after step i.
void check_fates(const engine& e, const carlo_request& request, trajectory_state& trajectory,
                 int32_t i);

// The course sample of step i, when the interval divides i.
void sample_course(const engine& e, const trajectory_state& trajectory, int32_t interval,
                   int32_t i, trajectory_course& course);

// A finished trajectory, with the engine at its last step: its fates,
// course and final values into the sums, its line in every output file,
// then the observers' trajectory_end.
void finish_trajectory(engine& e, const trajectory_state& trajectory,
                       const trajectory_course& course, carlo_result& result,
                       carlo_observers observers);

}  // namespace kav
