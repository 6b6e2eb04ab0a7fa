// Monte Carlo trajectories on several threads with the results of one.
// Trajectory j depends only on its seed (base + j - 1), so worker threads
// compute trajectories ahead, each on its own copy of the engine, and the
// calling thread takes them in trajectory order: it shows each to the
// observers (their messages, the start, the values they sample, the end),
// adds it to the sums and writes its file lines, exactly as the loop on one
// thread does.
// Every figure, table row and file line is therefore the same for any
// number of threads. At most a few trajectories per worker wait to be
// taken, so memory does not grow with M.
#pragma once

#include <cstdint>

#include "jcarlo.h"

namespace kav {

struct engine;

// Upper bound of the threads of one run.
inline constexpr int32_t max_carlo_threads = 256;
// The default (one thread per core) is at most this: a machine of many
// cores need not give them all to one run.
inline constexpr int32_t max_default_carlo_threads = 16;

// The threads the run of `result` will use: the engine's setting (0: one
// per core, at most max_default_carlo_threads), at most one per trajectory; 1 when the values the observers
// sample would make each waiting trajectory too large to keep.
int32_t carlo_thread_count(const engine& e, const carlo_result& result, carlo_observers observers);

// Runs trajectories 1..M of `result` on `threads` worker threads, the
// calling thread showing and adding them in order. False when the engine's
// stop check broke the run off; the sums then hold the trajectories taken so far.
bool parallel_trajectories(engine& e, carlo_result& result, carlo_observers observers,
                           int32_t threads);

}  // namespace kav
