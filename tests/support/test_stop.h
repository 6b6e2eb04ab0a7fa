// The stop check of the tests: counts the questions a computation asks,
// keeps their progress reports, and says stop from a chosen question on or
// when a test's condition holds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "jengine.h"
#include "jstop.h"

namespace kav::testing {

class counting_stop final : public stop_check {
 public:
  int64_t stop_at = 0;  // the first question answered "stop" (1..); 0: none
  std::function<bool(const progress&)> stop_when;  // stop whenever it holds
  std::vector<progress> reports;                   // every question, in order

  bool stop_requested(const progress& where) override {
    reports.push_back(where);
    if (stop_when && stop_when(where)) return true;
    return stop_at > 0 && static_cast<int64_t>(reports.size()) >= stop_at;
  }
  int64_t calls() const { return static_cast<int64_t>(reports.size()); }
};

// The engine's stop check for the life of this object; the previous one back
// after it.
class scoped_stop {
 public:
  scoped_stop(engine& e, stop_check& check) : e_(e), previous_(e.stop) { e.stop = &check; }
  ~scoped_stop() { e_.stop = previous_; }
  scoped_stop(const scoped_stop&) = delete;
  scoped_stop& operator=(const scoped_stop&) = delete;

 private:
  engine& e_;
  stop_check* previous_;
};

}  // namespace kav::testing
