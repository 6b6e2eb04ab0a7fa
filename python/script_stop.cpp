#include "script_stop.h"

namespace py = pybind11;

namespace kav {

namespace {

// Signals are looked at this often: Ctrl-C feels immediate, and a step of a
// few microseconds does not pay for the lock.
constexpr std::chrono::milliseconds signal_period{50};
// The progress callback is called at most this often.
constexpr std::chrono::milliseconds progress_period{250};

const char* unit_name(progress_unit unit) {
  switch (unit) {
    case progress_unit::trajectories: return "trajectories";
    case progress_unit::values: return "values";
    case progress_unit::time_steps: break;
  }
  return "time_steps";
}

}  // namespace

script_stop::script_stop(py::object progress) : progress_(std::move(progress)) {
  const clock::time_point now = clock::now();
  next_signal_check_ = now + signal_period;
  next_progress_ = now + progress_period;
}

script_stop::~script_stop() {
  // Called with the lock held (the model's call has ended).
  Py_XDECREF(error_type_);
  Py_XDECREF(error_value_);
  Py_XDECREF(error_trace_);
}

bool script_stop::stop_requested(const progress& where) {
  if (stopped_) return true;
  const clock::time_point now = clock::now();
  if (now < next_signal_check_) return false;
  next_signal_check_ = now + signal_period;
  const py::gil_scoped_acquire lock;
  stopped_ = check_with_lock(where, now);
  return stopped_;
}

bool script_stop::check_with_lock(const progress& where, clock::time_point now) {
  if (PyErr_CheckSignals() != 0) {
    PyErr_Fetch(&error_type_, &error_value_, &error_trace_);
    return true;
  }
  if (progress_.is_none() || now < next_progress_) return false;
  next_progress_ = now + progress_period;
  try {
    progress_(where.done, where.total, unit_name(where.unit));
  } catch (py::error_already_set& error) {
    error.restore();
    PyErr_Fetch(&error_type_, &error_value_, &error_trace_);
    return true;
  }
  return false;
}

void script_stop::raise_pending() {
  if (error_type_ == nullptr) return;
  PyErr_Restore(error_type_, error_value_, error_trace_);
  error_type_ = error_value_ = error_trace_ = nullptr;
  throw py::error_already_set();
}

}  // namespace kav
