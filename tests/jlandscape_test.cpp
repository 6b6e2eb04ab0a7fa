// The fitness landscape of 2x2 matrices [[x, 1], [c(y), 0]], whose dominant
// eigenvalue has the closed form (x + sqrt(x^2 + 4 c)) / 2: levels and point
// counts from tests/tools/landscape_reference.py (mpmath), every point
// checked against the closed form, and the state left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "jeval_step.h"
#include "jlandscape.h"
#include "jsymb.h"
#include "model_loader.h"
#include "test_stop.h"

namespace kav {
namespace {

using testing::engine_test;
using testing::load_model;

struct landscape_reference {
  long double lambda0, lambda_min, lambda_max;
  int32_t first_level, last_level;
  std::vector<long double> values;
  std::vector<int32_t> counts;
};

const landscape_reference rising = {2.0894211141129034471L, 1.3335939217536136014L, 2.7618382173580956311L, 0, 7, {2.0894211141129034471L, 1.4L, 1.6L, 1.8L, 2.0L, 2.2L, 2.4L, 2.6L}, {95, 10, 38, 63, 88, 81, 51, 22}};
const landscape_reference falling = {1.7908426398306956801L, 1.1164600963430767529L, 2.390105259825674917L, 0, 6, {1.7908426398306956801L, 1.2L, 1.4L, 1.6L, 1.8L, 2.0L, 2.2L}, {89, 14, 43, 70, 88, 60, 28}};

std::string two_by_two(const std::string& c, const std::string& x0, const std::string& y0) {
  return "defmod pop(2)\nmat: a\nvec: n\n\ndefmat a(2)\nx, 1\n" + c + ", 0\n\ndefvec n(2)\nn1, n2\n\n"
         "defvar x = " + x0 + "\n\ndefvar y = " + y0 + "\n\ndefvar n1 = 1\n\ndefvar n2 = 1\n";
}

class landscape_test : public engine_test {
 protected:
  int32_t var(const char* name) const { return resolve(e, name).index; }

  // The command's ranges: half to one and a half times the current values.
  landscape_request around_current() const {
    landscape_request q;
    q.matrix = 1;
    q.x_var = var("x");
    q.y_var = var("y");
    const real x0 = st.vars[q.x_var].value, y0 = st.vars[q.y_var].value;
    q.x_min = x0 / 2;
    q.x_max = 3 * x0 / 2;
    q.y_min = y0 / 2;
    q.y_max = 3 * y0 / 2;
    return q;
  }

  landscape_result run(const landscape_request& q) {
    return fitness_landscape(e, q);
  }

  void expect_reference(const landscape_result& r, const landscape_reference& ref, bool falling) {
    ASSERT_TRUE(r.drawn());
    EXPECT_NEAR(r.lambda0, ref.lambda0, 1e-15L);
    EXPECT_NEAR(r.lambda_min, ref.lambda_min, 1e-15L);
    EXPECT_NEAR(r.lambda_max, ref.lambda_max, 1e-15L);
    EXPECT_EQ(r.first_level, ref.first_level);
    EXPECT_EQ(r.last_level, ref.last_level);
    ASSERT_EQ(r.levels.size(), ref.values.size());
    size_t point = 0;
    for (size_t j = 0; j < r.levels.size(); ++j) {
      SCOPED_TRACE("level " + std::to_string(j));
      EXPECT_NEAR(r.levels[j].value, ref.values[j], 1e-15L);
      EXPECT_EQ(r.levels[j].points, ref.counts[j]);
      for (int32_t k = 0; k < r.levels[j].points; ++k, ++point) {
        const real x = r.x[point], y = r.y[point];
        const real c = falling ? 3 - y : y;
        EXPECT_LE(std::fabs((x + std::sqrt(x * x + 4 * c)) / 2 - r.levels[j].value), landscape_tolerance);
        if (k > 0) {
          EXPECT_GT(x, r.x[point - 1]);
        }
      }
    }
    EXPECT_EQ(point, r.x.size());
  }
};

TEST_F(landscape_test, LambdaRisingInY) {
  load_model(e, two_by_two("y", "1.07", "2.13"));
  expect_reference(run(around_current()), rising, false);
}

// Searched only when lambda at the bottom edge is below the level, such a
// landscape had no contour at all; every level now has its points.
TEST_F(landscape_test, LambdaFallingInY) {
  load_model(e, two_by_two("3-y", "0.97", "1.53"));
  expect_reference(run(around_current()), falling, true);
}

TEST_F(landscape_test, RestoresTheDefinitionsAndInitialises) {
  load_model(e, two_by_two("y", "1.07", "2.13"));
  const term x_def = st.vars[var("x")].def, y_def = st.vars[var("y")].def;
  for (int k = 0; k < 5; ++k) advance_step(e);
  const landscape_result r = run(around_current());
  EXPECT_TRUE(r.drawn());
  EXPECT_EQ(r.x0, 1.07L);
  EXPECT_EQ(r.y0, 2.13L);
  EXPECT_EQ(st.vars[var("x")].def.tag, x_def.tag);
  EXPECT_EQ(st.vars[var("x")].def.value, x_def.value);
  EXPECT_EQ(st.vars[var("y")].def.tag, y_def.tag);
  EXPECT_EQ(st.vars[var("y")].def.value, y_def.value);
  EXPECT_EQ(e.ev.step, 0);
  EXPECT_EQ(st.vars[var("x")].value, 1.07L);
  EXPECT_EQ(st.vars[var("n1")].value, 1);
}

TEST_F(landscape_test, BreakKeyRestoresAndDrawsNothing) {
  load_model(e, two_by_two("y", "1.07", "2.13"));
  const term x_def = st.vars[var("x")].def;
  for (int k = 0; k < 3; ++k) advance_step(e);
  testing::counting_stop stop;
  stop.stop_at = 5;
  const testing::scoped_stop on(e, stop);
  const landscape_result r = fitness_landscape(e, around_current());
  EXPECT_EQ(r.status, landscape_status::stopped);
  EXPECT_FALSE(r.drawn());
  EXPECT_EQ(st.vars[var("x")].def.tag, x_def.tag);
  EXPECT_EQ(st.vars[var("x")].def.value, x_def.value);
  EXPECT_EQ(e.ev.step, 0);
  EXPECT_EQ(st.vars[var("y")].value, 2.13L);
}

// The current point at a corner: lambda0 is lambda min, and the contour
// through it is left out.
TEST_F(landscape_test, CurrentPointAtACornerHasNoContourOfItsOwn) {
  load_model(e, two_by_two("y", "1.07", "2.13"));
  landscape_request q = around_current();
  q.x_min = 1.07L;
  q.y_min = 2.13L;
  const landscape_result r = run(q);
  ASSERT_TRUE(r.drawn());
  EXPECT_EQ(r.lambda0, r.lambda_min);
  EXPECT_EQ(r.first_level, 1);
  EXPECT_EQ(static_cast<int32_t>(r.levels.size()), r.last_level);
}

// Both variables the same: the second value wins, and both definitions are
// still restored.
TEST_F(landscape_test, SameVariableTwice) {
  load_model(e, two_by_two("y", "1.07", "2.13"));
  const term y_def = st.vars[var("y")].def;
  landscape_request q = around_current();
  q.x_var = q.y_var;
  q.x_min = q.y_min;
  q.x_max = q.y_max;
  run(q);
  EXPECT_EQ(st.vars[var("y")].def.tag, y_def.tag);
  EXPECT_EQ(st.vars[var("y")].def.value, y_def.value);
  EXPECT_EQ(st.vars[var("y")].value, 2.13L);
}

}  // namespace
}  // namespace kav
