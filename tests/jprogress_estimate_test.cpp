// The progress bar's estimate: when it is due, the share done and the time
// left, and when a report starts a new computation.
#include "jprogress_estimate.h"

#include <gtest/gtest.h>

namespace kav {
namespace {

using std::chrono::milliseconds;
using clock_point = progress_estimate::clock::time_point;

const clock_point t0{};

progress steps(int64_t done, int64_t total) { return progress{progress_unit::time_steps, done, total}; }

TEST(progress_estimate, shows_nothing_before_the_work_has_gone_on_a_while) {
  progress_estimate estimate(milliseconds(500), milliseconds(250));
  EXPECT_FALSE(estimate.report(steps(1, 1000), t0));
  EXPECT_FALSE(estimate.report(steps(100, 1000), t0 + milliseconds(499)));
  EXPECT_FALSE(estimate.shown());
  const auto view = estimate.report(steps(250, 1000), t0 + milliseconds(500));
  ASSERT_TRUE(view);
  EXPECT_TRUE(estimate.shown());
  EXPECT_EQ(view->percent, 25);
}

TEST(progress_estimate, updates_at_most_once_a_period) {
  progress_estimate estimate(milliseconds(0), milliseconds(250));
  EXPECT_TRUE(estimate.report(steps(1, 100), t0));
  EXPECT_FALSE(estimate.report(steps(2, 100), t0 + milliseconds(100)));
  EXPECT_FALSE(estimate.report(steps(3, 100), t0 + milliseconds(249)));
  EXPECT_TRUE(estimate.report(steps(4, 100), t0 + milliseconds(250)));
  EXPECT_FALSE(estimate.report(steps(5, 100), t0 + milliseconds(400)));
}

TEST(progress_estimate, time_left_is_the_rate_since_the_first_report) {
  progress_estimate estimate(milliseconds(0), milliseconds(0));
  // First seen at 1000 of 11000 units (the time before is unknown): 2000
  // units in 1 s since, 8000 left at that rate take 4 s.
  const auto first = estimate.report(steps(1000, 11000), t0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->percent, 9);
  EXPECT_EQ(first->remaining_ms, -1);  // no rate yet
  const auto view = estimate.report(steps(3000, 11000), t0 + milliseconds(1000));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->percent, 27);  // 3000 / 11000 = 27.3 %
  EXPECT_EQ(view->remaining_ms, 4000);
  const auto last = estimate.report(steps(11000, 11000), t0 + milliseconds(5000));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->percent, 100);
  EXPECT_EQ(last->remaining_ms, 0);
}

TEST(progress_estimate, a_total_not_known_gives_no_share_nor_time) {
  progress_estimate estimate(milliseconds(0), milliseconds(0));
  ASSERT_TRUE(estimate.report(steps(10, 0), t0));
  const auto view = estimate.report(steps(20, 0), t0 + milliseconds(10));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->percent, -1);
  EXPECT_EQ(view->remaining_ms, -1);
}

TEST(progress_estimate, a_report_that_goes_back_starts_a_new_computation) {
  progress_estimate estimate(milliseconds(500), milliseconds(0));
  ASSERT_FALSE(estimate.report(steps(1, 100), t0));
  ASSERT_TRUE(estimate.report(steps(50, 100), t0 + milliseconds(600)));
  // Fewer units done, another total, another unit: each starts anew and
  // waits before it shows.
  EXPECT_FALSE(estimate.report(steps(2, 100), t0 + milliseconds(700)));
  EXPECT_FALSE(estimate.shown());
  EXPECT_TRUE(estimate.report(steps(3, 100), t0 + milliseconds(1200)));
  EXPECT_FALSE(estimate.report(steps(4, 200), t0 + milliseconds(1300)));
  EXPECT_FALSE(estimate.report(progress{progress_unit::trajectories, 5, 200}, t0 + milliseconds(1900)));
  EXPECT_TRUE(estimate.report(progress{progress_unit::trajectories, 6, 200}, t0 + milliseconds(2400)));
  // After forget, the same figures start anew too.
  estimate.forget();
  EXPECT_FALSE(estimate.shown());
  EXPECT_FALSE(estimate.report(progress{progress_unit::trajectories, 7, 200}, t0 + milliseconds(2500)));
}

TEST(progress_estimate, done_beyond_the_total_counts_as_all) {
  progress_estimate estimate(milliseconds(0), milliseconds(0));
  const auto view = estimate.report(steps(120, 100), t0);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->percent, 100);
}

}  // namespace
}  // namespace kav
