// A stop check for tests: counts the questions and says stop at the
// `limit`-th (never for a limit of 0); it records the last progress it was
// shown. Install it on an engine for the scope of a test with `installed`.
#pragma once

#include <cstdint>

#include "jengine.h"
#include "jstop.h"

namespace kav::testing {

class stop_after final : public stop_check {
 public:
  explicit stop_after(int64_t limit = 0) : limit_(limit) {}
  bool stop_requested(const progress& where) override {
    last = where;
    return ++asked == limit_;
  }
  int64_t asked = 0;
  progress last;

 private:
  int64_t limit_;
};

// Puts a stop check on the engine and takes it off again.
class installed {
 public:
  installed(engine& e, stop_check& stop) : e_(e), saved_(e.stop) { e_.stop = &stop; }
  ~installed() { e_.stop = saved_; }
  installed(const installed&) = delete;
  installed& operator=(const installed&) = delete;

 private:
  engine& e_;
  stop_check* saved_;
};

}  // namespace kav::testing
