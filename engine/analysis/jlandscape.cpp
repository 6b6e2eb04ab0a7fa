#include "jlandscape.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "jengine.h"
#include "jeval_step.h"
#include "jmath_eigen.h"
#include "jmath_scale.h"
#include "jmatrix_eigen.h"

namespace kav {

namespace {

// While the landscape runs, X and Y are constants whose values sit in the
// two working entries of the real pool; their own definitions are kept
// here. No cell or real is allocated until they are restored, so no
// collection can reclaim the saved definitions meanwhile.
class parameter_pair {
 public:
  parameter_pair(engine& e, int32_t x, int32_t y)
      : e_(e), x_(x), y_(y), x_def_(e.st.vars[x].def), y_def_(e.st.vars[y].def) {
    e_.st.vars[x_].def = {tag_real, real_landscape};
    e_.st.vars[y_].def = {tag_real, real_param};
  }
  ~parameter_pair() {
    e_.st.vars[y_].def = y_def_;
    e_.st.vars[x_].def = x_def_;
  }
  parameter_pair(const parameter_pair&) = delete;
  parameter_pair& operator=(const parameter_pair&) = delete;

  void set(real x, real y) {
    e_.st.reals[real_landscape].value = x;
    e_.st.reals[real_param].value = y;
  }

 private:
  engine& e_;
  int32_t x_, y_;
  term x_def_, y_def_;
};

// The real dominant eigenvalue of the current numeric matrix; none when an
// entry is not finite, after an eigenvalue failure (flag cleared) or for a
// complex first eigenvalue.
std::optional<real> dominant_lambda(engine& e, int32_t m) {
  eigen_list values;
  const matrix_record& mat = e.st.mats[m];
  if (!is_finite_matrix(mat.size, mat.value)) return std::nullopt;
  if (!analysis_eigenvalues(e, mat.size, mat.value, values) || values.values[1].im != 0) return std::nullopt;
  return values.values[1].re;
}

class landscape_run {
 public:
  landscape_run(engine& e, const landscape_request& q, landscape_result& r)
      : e_(e), q_(q), r_(r), pair_(e, q.x_var, q.y_var) {}

  // Corners, levels, then the search; stops at the first failure.
  void compute() {
    if (!corners()) {
      r_.status = landscape_status::corner_failed;
      return;
    }
    choose_levels();
    for (int32_t j = r_.first_level; j <= r_.last_level; ++j) {
      if (!search_level(level_value(j))) {
        r_.status = landscape_status::stopped;
        return;
      }
    }
    r_.status = landscape_status::done;
  }

 private:
  std::optional<real> lambda_at(real x, real y) {
    ++r_.evaluations;
    pair_.set(x, y);
    initialise(e_);
    evaluate_matrix(e_, q_.matrix);
    return dominant_lambda(e_, q_.matrix);
  }

  // The extremes over the four corners. Taking all four (rather than the
  // bottom corners for the minimum and the top ones for the maximum) keeps
  // the range the right way round when lambda falls with Y; where lambda
  // rises with Y the two agree.
  bool corners() {
    const real xs[4] = {q_.x_min, q_.x_max, q_.x_max, q_.x_min};
    const real ys[4] = {q_.y_min, q_.y_min, q_.y_max, q_.y_max};
    for (int k = 0; k < 4; ++k) {
      const std::optional<real> l = lambda_at(xs[k], ys[k]);
      if (!l) return false;
      r_.lambda_min = k == 0 ? *l : std::min(r_.lambda_min, *l);
      r_.lambda_max = k == 0 ? *l : std::max(r_.lambda_max, *l);
    }
    return true;
  }

  // Levels 1..J at the ticks of [lambda min, lambda max]; level 0, through
  // the current point, only when lambda0 lies strictly inside.
  void choose_levels() {
    ticks_ = calcul_echelle(r_.lambda_max, r_.lambda_min);
    const real span = std::trunc((r_.lambda_max - r_.lambda_min) / ticks_.step);
    r_.last_level = std::isfinite(span) && span > 0 ? static_cast<int32_t>(std::min<real>(span, 1000)) : 0;
    r_.first_level = r_.lambda_min < r_.lambda0 && r_.lambda0 < r_.lambda_max ? 0 : 1;
  }

  real level_value(int32_t j) const { return j == 0 ? r_.lambda0 : ticks_.first + j * ticks_.step; }

  // The points of one level, x rising; false when the stop check ends the
  // search.
  bool search_level(real level) {
    const size_t before = r_.x.size();
    for (int32_t k = 0; k <= landscape_x_steps; ++k) {
      const real x = q_.x_min + k * (q_.x_max - q_.x_min) / landscape_x_steps;
      bisect(x, level);
      if (stop_requested(e_, {progress_unit::values, ++x_values_, 0})) return false;
    }
    r_.levels.push_back({level, static_cast<int32_t>(r_.x.size() - before)});
    return true;
  }

  // Bisection on y at x, when the level lies strictly between the values at
  // the two edges; the end whose value lies on the same side as the
  // midpoint's moves to it.
  void bisect(real x, real level) {
    const std::optional<real> bottom = lambda_at(x, q_.y_min);
    if (!bottom) return;
    const std::optional<real> top = lambda_at(x, q_.y_max);
    if (!top || !(std::min(*bottom, *top) < level && level < std::max(*bottom, *top))) return;
    const bool rising = *bottom < *top;
    real low = q_.y_min, high = q_.y_max;
    for (int32_t step = 1; step <= landscape_bisections; ++step) {
      const real y = (low + high) / 2;
      const std::optional<real> l = lambda_at(x, y);
      if (!l) return;
      if ((*l > level) == rising) high = y;
      else low = y;
      if (std::fabs(*l - level) <= landscape_tolerance) {
        r_.x.push_back(x);
        r_.y.push_back(y);
        return;
      }
    }
  }

  engine& e_;
  const landscape_request& q_;
  int64_t x_values_ = 0;  // searched so far, over all levels
  landscape_result& r_;
  parameter_pair pair_;
  axis_ticks ticks_;
};

}  // namespace

landscape_result fitness_landscape(engine& e, const landscape_request& request) {
  landscape_result r;
  r.x0 = e.st.vars[request.x_var].value;
  r.y0 = e.st.vars[request.y_var].value;
  const std::optional<real> start = dominant_lambda(e, request.matrix);
  if (!start) return r;
  r.lambda0 = *start;
  {
    landscape_run run(e, request, r);
    run.compute();
  }  // X and Y get their definitions back here
  initialise(e);
  return r;
}

}  // namespace kav
