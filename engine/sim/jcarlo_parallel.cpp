// Monte Carlo trajectories on worker threads, taken in order by the calling
// thread.
#include "jcarlo_parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jcarlo_trajectory.h"
#include "jrecorded_text.h"
#include "jengine.h"
#include "jeval_step.h"

namespace kav {

namespace {

// A waiting trajectory larger than this (its values at both ends and its
// samples) is not worth keeping: the run then stays on one thread.
constexpr size_t max_record_bytes = size_t{8} << 20;

// How often the calling thread, while it waits for a trajectory, asks the
// engine's stop check whether to go on (kav's break key, kavc's interrupt).
constexpr auto poll_period = std::chrono::milliseconds(5);

// ---- the values observers read -------------------------------------------------

// Values of every variable, vector entry and relation, and every model's
// population: what an observer reads at a trajectory's start and end.
int32_t snapshot_size(const store& s) {
  int32_t size = s.var_nb + s.rel_nb + s.model_nb;
  for (int32_t k = 1; k <= s.vec_nb; ++k) size += s.vecs[k].size;
  return size;
}

void save_values(const engine& e, std::vector<real>& into) {
  const store& s = e.st;
  for (int32_t v = 1; v <= s.var_nb; ++v) into.push_back(s.vars[v].value);
  for (int32_t k = 1; k <= s.vec_nb; ++k)
    into.insert(into.end(), s.vecs[k].value.begin() + 1, s.vecs[k].value.begin() + 1 + s.vecs[k].size);
  for (int32_t r = 1; r <= s.rel_nb; ++r) into.push_back(s.rels[r].value);
  for (int32_t m = 1; m <= s.model_nb; ++m) into.push_back(s.models[m].pop);
}

void load_values(engine& e, const real* from, int32_t step) {
  store& s = e.st;
  for (int32_t v = 1; v <= s.var_nb; ++v) s.vars[v].value = *from++;
  for (int32_t k = 1; k <= s.vec_nb; ++k)
    for (int32_t i = 1; i <= s.vecs[k].size; ++i) s.vecs[k].value[i] = *from++;
  for (int32_t r = 1; r <= s.rel_nb; ++r) s.rels[r].value = *from++;
  for (int32_t m = 1; m <= s.model_nb; ++m) s.models[m].pop = *from++;
  e.ev.step = step;
}

// ---- one trajectory, computed ahead ------------------------------------------

struct trajectory_record {
  trajectory_state start, end;
  std::vector<trajectory_samples> samples;  // by sampling observer
  std::vector<real> values;  // snapshots: time 0, the last step
  trajectory_course course;
  std::vector<recorded_text> texts;
  bool abandoned = false;             // the run was broken off meanwhile
  std::exception_ptr failure;         // anything else thrown by the worker
};

// A worker: its own engine, whose text is recorded. The worker thread makes
// the copy itself, so that the copies of a many-core machine are made side
// by side.
struct worker {
  recording_output out;
  std::unique_ptr<engine> e;
  void copy(const engine& original) {
    e = std::make_unique<engine>(original);
    e->out = &out;
    // Only the calling thread asks the program's stop check; a worker stops
    // when the pipeline says so.
    e->stop = nullptr;
  }
};

// What a worker needs of the run, copied so that workers never read the
// result the calling thread is adding to.
struct trajectory_plan {
  carlo_request request;
  int32_t interval = 1;
  std::vector<trajectory_samples> samplers;  // with no rows, copied into each record
};

void compute(worker& w, const trajectory_plan& plan, int32_t j,
             const std::atomic<bool>& stop, trajectory_record& r) {
  engine& e = *w.e;
  r.values.clear();
  r.texts.clear();
  r.abandoned = false;
  r.failure = nullptr;
  w.out.into = &r.texts;
  w.out.step = 0;
  if (r.samples.empty()) r.samples = plan.samplers;
  for (trajectory_samples& samples : r.samples) samples.start();
  try {
    start_trajectory(e, r.start, j);
    save_values(e, r.values);
    trajectory_state trajectory = r.start;
    for (loop_count step = 1; step <= plan.request.steps; ++step) {
      const auto i = static_cast<int32_t>(step);
      w.out.step = i;
      advance_step(e);
      check_fates(e, plan.request, trajectory, i);
      sample_course(e, trajectory, plan.interval, i, r.course);
      for (trajectory_samples& samples : r.samples) samples.record(e, trajectory, i);
      if (stop.load(std::memory_order_relaxed)) {
        r.abandoned = true;
        return;
      }
    }
    r.end = trajectory;
    save_values(e, r.values);
  } catch (const recorded_fatal&) {
    // The recorded fatal message is written when the trajectory is taken.
  } catch (...) {
    r.failure = std::current_exception();
  }
}

// ---- the hand-over between workers and the calling thread ------------------------

class pipeline {
 public:
  // Trajectories first..last, at most `window` computed ahead.
  pipeline(int32_t window, int32_t first, int32_t last)
      : window_(window), trajectories_(last), next_(first), taken_(first - 1) {
    for (int32_t k = 0; k < window; ++k) records_.push_back(std::make_unique<trajectory_record>());
    filled_.assign(static_cast<size_t>(window), 0);
  }

  std::atomic<bool> stop{false};

  // Next trajectory for a worker, 0 when there is none left; waits while the
  // calling thread is a whole window behind.
  int32_t claim() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stop || next_ > trajectories_ || next_ <= taken_ + window_; });
    if (stop || next_ > trajectories_) return 0;
    return static_cast<int32_t>(next_++);
  }
  trajectory_record& record(int32_t j) { return *records_[slot(j)]; }
  void done(int32_t j) {
    {
      std::lock_guard lock(mutex_);
      filled_[slot(j)] = 1;
    }
    ready_.notify_all();
  }

  // Trajectory j once computed; asks should_stop at every poll period while
  // it waits, and gives null when that says stop.
  template <typename Ask>
  trajectory_record* wait(int32_t j, Ask should_stop) {
    std::unique_lock lock(mutex_);
    while (!ready_.wait_for(lock, poll_period, [&] { return filled_[slot(j)] != 0; })) {
      lock.unlock();
      const bool stop_now = should_stop();
      lock.lock();
      if (stop_now) return nullptr;
    }
    return records_[slot(j)].get();
  }
  void taken(int32_t j) {
    {
      std::lock_guard lock(mutex_);
      filled_[slot(j)] = 0;
      taken_ = j;
    }
    room_.notify_all();
  }
  void halt() {
    {
      std::lock_guard lock(mutex_);
      stop = true;
    }
    room_.notify_all();
  }

 private:
  size_t slot(int32_t j) const { return static_cast<size_t>(j % window_); }
  const int32_t window_;
  const int32_t trajectories_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  // 64 bits: with 2^31 - 1 trajectories the last claim and the window's
  // bound go past the 32-bit range.
  loop_count next_;
  loop_count taken_;
  std::vector<std::unique_ptr<trajectory_record>> records_;
  std::vector<char> filled_;
};

// Stops and joins the workers however the calling thread leaves (a break,
// a fatal error, an exception thrown by an observer).
class worker_threads {
 public:
  explicit worker_threads(pipeline& p) : pipeline_(p) {}
  worker_threads(const worker_threads&) = delete;
  worker_threads& operator=(const worker_threads&) = delete;
  ~worker_threads() {
    pipeline_.halt();
    for (std::thread& t : threads_) t.join();
  }
  template <typename Work>
  void start(Work work) { threads_.emplace_back(work); }

 private:
  pipeline& pipeline_;
  std::vector<std::thread> threads_;
};

// Where a run stands while trajectory j goes, for the stop check.
progress trajectory_progress(const carlo_result& result, int32_t j) {
  return {progress_unit::trajectories, j, result.request.trajectories};
}

// Shows trajectory r to the observers as the loop on one thread would have,
// then adds it.
void take(engine& e, trajectory_record& r, carlo_result& result, carlo_observers observers, int32_t size) {
  const int32_t j = r.start.number;
  size_t next_text = 0;
  const auto write_texts_until = [&](int32_t step) {
    while (next_text < r.texts.size() && r.texts[next_text].step <= step) write_recorded(e, r.texts[next_text++]);
  };
  write_texts_until(0);
  if (r.failure) std::rethrow_exception(r.failure);
  const real* values = r.values.data();
  load_values(e, values, 0);
  for (carlo_observer* o : observers) o->trajectory_start(e, r.start);
  for (trajectory_samples& samples : r.samples) samples.hand_over(e, result, j, result.request.steps, true);
  write_texts_until(std::numeric_limits<int32_t>::max());
  load_values(e, values + size, result.request.steps);
  finish_trajectory(e, r.end, r.course, result, observers);
}

}  // namespace

int32_t carlo_thread_count(const engine& e, const carlo_result& result, carlo_observers observers) {
  int32_t threads = e.settings.carlo_threads;
  if (threads <= 0)
    threads = std::min(static_cast<int32_t>(std::thread::hardware_concurrency()), max_default_carlo_threads);
  if (threads > max_carlo_threads) threads = max_carlo_threads;
  const int32_t share = result.share.last - result.share.first + 1;
  if (threads > share) threads = share;
  if (threads <= 1) return 1;
  size_t record_bytes = 2 * static_cast<size_t>(snapshot_size(e.st)) * sizeof(real);
  for (const trajectory_samples& samples : samplers_of(result, observers))
    record_bytes += samples.bytes(result.request.steps);
  if (record_bytes > max_record_bytes) return 1;
  return threads;
}

bool parallel_trajectories(engine& e, carlo_result& result, carlo_observers observers,
                           int32_t threads) {
  const trajectory_plan plan{result.request, result.interval, samplers_of(result, observers)};
  const int32_t size = snapshot_size(e.st);
  const int32_t first = result.share.first;
  const int32_t last = result.share.last;
  pipeline p(2 * threads + 2, first, last);
  std::vector<std::unique_ptr<worker>> workers;
  for (int32_t k = 0; k < threads; ++k) workers.push_back(std::make_unique<worker>());
  // The calling thread changes the engine only once every worker holds its
  // copy.
  std::latch copied(threads);
  worker_threads running(p);
  for (auto& w : workers)
    running.start([&p, &plan, &e, &copied, w = w.get()] {
      w->copy(e);
      copied.count_down();
      for (int32_t j = p.claim(); j != 0; j = p.claim()) {
        compute(*w, plan, j, p.stop, p.record(j));
        p.done(j);
      }
    });
  copied.wait();
  for (loop_count next = first; next <= last; ++next) {
    const auto j = static_cast<int32_t>(next);
    trajectory_record* r = p.wait(j, [&] { return stop_requested(e, trajectory_progress(result, j)); });
    if (r == nullptr || r->abandoned) return false;
    take(e, *r, result, observers, size);
    p.taken(j);
    // Between two trajectories: the calling thread asks while it waits and
    // after each trajectory it shows.
    if (j < last && stop_requested(e, trajectory_progress(result, j))) return false;
  }
  return true;
}

}  // namespace kav
