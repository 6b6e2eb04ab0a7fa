// The stop check of a script's model. The engine asks it after every step,
// on the thread that called the model, with Python's lock released; it
// takes the lock again only every few tens of milliseconds, to let Python
// run its signal handlers (Ctrl-C raises KeyboardInterrupt there) and to
// call the progress callback a few times a second. An exception from
// either stops the computation and is raised again when the call returns.
#pragma once

#include <chrono>

#include <pybind11/pybind11.h>

#include "jstop.h"

namespace kav {

class script_stop final : public stop_check {
 public:
  // `progress` may be None.
  explicit script_stop(pybind11::object progress);
  ~script_stop() override;
  script_stop(const script_stop&) = delete;
  script_stop& operator=(const script_stop&) = delete;

  bool stop_requested(const progress& where) override;

  // Raises the exception that stopped the computation, if any (the lock held).
  void raise_pending();

 private:
  using clock = std::chrono::steady_clock;
  bool check_with_lock(const progress& where, clock::time_point now);

  pybind11::object progress_;
  clock::time_point next_signal_check_;
  clock::time_point next_progress_;
  bool stopped_ = false;
  PyObject* error_type_ = nullptr;
  PyObject* error_value_ = nullptr;
  PyObject* error_trace_ = nullptr;
};

}  // namespace kav
